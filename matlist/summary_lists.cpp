// The material summary as CSV and as a printable HTML page.
#include "summary.h"

#include "length_inches.h"
#include "length_mark_text.h"
#include "people_html.h"
#include "people_text.h"
#include "people_totals.h"
#include "report_csv.h"

#include <string>

/* ---- Cells ---- */

// Room in a row for what is not a text of the table: separators, tags, counts, marks,
// lengths.
constexpr std::size_t row_room = 256;

// The texts of the lines in one output form, made once per distinct text.
struct line_forms {
    text_forms size, description, rating, material, measure;
    std::vector<char> room;  // one row, with room to spare

    line_forms(const parts_job& job, void (*make)(std::string&, std::string_view),
               void (*make_measure)(std::string&, std::string_view))
        : size(make_text_forms(job, f_text_a, make)),
          description(make_text_forms(job, f_description, make)),
          rating(make_text_forms(job, f_text_b, make)),
          material(make_text_forms(job, f_text_c, make)),
          measure(make_text_forms(job, f_measure, make_measure)),
          room(size.longest + description.longest + rating.longest + material.longest + measure.longest + row_room +
               5 * form_slack) {}
};

// The cells of a line from item to drawings, each after separator (the first too); in
// CSV also the pieces, and a length that begins like a formula (a negative one) kept text.
static char* put_line_cells(char* at, const closed_line_facts& line, line_numbers& numbers, const line_forms& forms,
                            std::string_view separator, bool csv) {
    const part_row& row = *line.row;
    const std::uint32_t number = next_line_number(numbers, line);
    at = put(at, separator);
    at = line.letters ? put(at, mark_letters(number)) : put_count(at, number);
    at = put(at, separator);
    at = put_count(at, line_quantity(line, 'T'));
    if (csv) at = put_count(put(at, separator), line.parts);  // the pieces, as the drawing list's CSV counts them
    at = put_form(put(at, separator), forms.size, row.text[f_text_a]);
    at = put_form(put(at, separator), forms.description, row.text[f_description]);
    at = put(at, separator);
    std::int64_t sixteenths;
    if (!line.length_line) {
        at = put(put_form(at, forms.measure, row.text[f_measure]), separator);
    } else if (line_sixteenths(line, sixteenths)) {
        char length[longest_length_text];  // no comma, quote or markup can stand in it
        const std::string_view text(length, std::size_t(put_length_text(length, sixteenths) - length));
        at = csv ? put_report_csv_plain(at, text) : put(at, text);
        at = put_inches(put(at, separator), sixteenths);
    } else {
        at = put(put(at, "(-)"), separator);
    }
    at = put_form(put(at, separator), forms.rating, row.text[f_text_b]);
    at = put_form(put(at, separator), forms.material, row.text[f_text_c]);
    return put_count(put(at, separator), line.drawings);
}

/* ---- CSV ---- */

static std::string_view csv_section(char section) {
    return section == 'S' ? "SHOP" : section == 'F' ? "FIELD" : "";
}

void write_summary_csv(list_sink& out, const parts_job& job, const summary_lines& lines) {
    line_forms forms(job, make_report_csv_text, make_report_csv_measure);
    char* const row_start = forms.room.data();
    std::string& b = out.buffer;
    b.reserve(people_piece + forms.room.size());
    b += report_byte_order_mark;
    b += "section,item,quantity,pieces,size,description,length,inches,rating,material,drawings\r\n";
    line_numbers numbers;
    closed_line_reader reader{job, lines.rows};
    for (std::size_t k = 0; k < lines.rows.closed.size(); ++k) {
        const closed_line_facts line = next_closed_line(reader);
        char* at = put(row_start, csv_section(line.section));
        at = put_line_cells(at, line, numbers, forms, ",", true);
        at = put(at, "\r\n");
        b.append(row_start, std::size_t(at - row_start));
        flush_people_piece(out);
    }
}

/* ---- HTML ---- */

// The summary's own rule of style: the numbers to the right.
static const char* const summary_style = "td:nth-child(2), td:nth-child(6), td:nth-child(9) { text-align: right; }\n";
static const char* const summary_columns =
    "<tr><th>Item<th>Qty<th>Size<th>Description<th>Length<th>Inches<th>Rating<th>Material<th>Drawings\n"
    "</thead>\n<tbody>\n";

void write_summary_html(list_sink& out, const parts_job& job, const summary_lines& lines, const std::string& title,
                        const std::string& made, std::size_t drawing_count) {
    line_forms forms(job, make_html_text, make_html_measure);
    char* const row_start = forms.room.data();
    std::string& b = out.buffer;
    b.reserve(people_piece + forms.room.size());
    append_page_head(b, title, "material summary", made);
    b += summary_style;
    b += page_head_end;
    b += "<h1>";
    append_html_text(b, title);
    b += "</h1>\n<p>";
    b += std::to_string(drawing_count);
    b += drawing_count == 1 ? " drawing" : " drawings";
    b += " &middot; matlist T (lengths added up) &middot; ";
    append_html_text(b, made);
    b += "</p>\n";
    if (lines.rows.closed.empty()) b += "<p>The summary has no material lines.</p>\n";

    char section = 1;  // no section yet
    line_numbers numbers;
    closed_line_reader reader{job, lines.rows};
    for (std::size_t k = 0; k < lines.rows.closed.size(); ++k) {
        const closed_line_facts line = next_closed_line(reader);
        if (line.section != section) {
            if (section != 1) b += "</tbody>\n</table>\n";
            section = line.section;
            b += "<table>\n<thead>\n<tr><th colspan=\"9\">";
            b += section_heading(section);
            b += '\n';
            b += summary_columns;
        }
        char* at = put_line_cells(put(row_start, "<tr>"), line, numbers, forms, "<td>", false);
        *at++ = '\n';
        b.append(row_start, std::size_t(at - row_start));
        flush_people_piece(out);
    }
    if (section != 1) b += "</tbody>\n</table>\n";
    b += "</body>\n</html>\n";
}
