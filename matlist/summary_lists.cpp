// The material summary as CSV and as a printable HTML page.
#include "summary.h"

#include "length_inches.h"
#include "length_mark_text.h"
#include "people_text.h"
#include "people_totals.h"
#include "report_csv.h"

#include <string>

/* ---- Cells ---- */

static void make_html_text(std::string& out, std::string_view cp437) {
    std::string utf8;
    append_cp437_as_utf8(utf8, cp437);
    append_html_text(out, utf8);
}

// A measure as it stands on a line that is no length line; "(-)" is no value.
static void make_html_measure(std::string& out, std::string_view cp437) {
    if (cp437 != "(-)") make_html_text(out, cp437);
}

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
static char* put_line_cells(char* at, const parts_job& job, const summary_lines& lines, std::size_t k,
                            line_numbers& numbers, const line_forms& forms, std::string_view separator, bool csv) {
    const listed_line& line = lines.rows.lines[k];
    const part_row& row = row_of_line(job, lines.rows, k);
    const std::uint32_t drawings = lines.drawings[k];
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
    return put_count(put(at, separator), drawings);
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
    for (std::size_t k = 0; k < lines.rows.lines.size(); ++k) {
        const listed_line& line = lines.rows.lines[k];
        char* at = put(row_start, csv_section(line.section));
        at = put_line_cells(at, job, lines, k, numbers, forms, ",", true);
        at = put(at, "\r\n");
        b.append(row_start, std::size_t(at - row_start));
        flush_people_piece(out);
    }
}

/* ---- HTML ---- */

static const char* const page_head_1 =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>";
// The printed sheets' margins: the title and the date at the top, the page's number at
// the bottom (the texts between the parts are filled in for the run).
static const char* const page_head_2 =
    "</title>\n"
    "<style>\n"
    "@page { margin: 14mm 10mm;\n"
    "  @top-left { content: \"";
static const char* const page_margin_2 =
    "\"; font: 8pt sans-serif; }\n"
    "  @top-right { content: \"";
static const char* const page_head_3 =
    "\"; font: 8pt sans-serif; }\n"
    "  @bottom-right { content: \"Page \" counter(page) \" of \" counter(pages); font: 8pt sans-serif; }\n"
    "}\n"
    "html { font: 9pt/1.3 sans-serif; color: #000; background: #fff; }\n"
    "body { margin: 0 auto; max-width: 200mm; }\n"
    "h1 { font-size: 14pt; margin: 0 0 2pt; }\n"
    "p { margin: 0 0 8pt; }\n"
    "table { border-collapse: collapse; width: 100%; margin: 0 0 10pt; }\n"
    "thead { display: table-header-group; }\n"
    "tr { break-inside: avoid; page-break-inside: avoid; }\n"
    "th, td { border: 0.5pt solid #777; padding: 1pt 3pt; text-align: left; vertical-align: top;"
    " overflow-wrap: anywhere; }\n"
    "th { background: #e6e6e6; print-color-adjust: exact; white-space: nowrap; overflow-wrap: normal; }\n"
    "th[colspan] { background: none; border: none; padding: 4pt 0 2pt; font-size: 11pt; }\n"
    "td:nth-child(2), td:nth-child(6), td:nth-child(9) { text-align: right; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n";
static const char* const summary_columns =
    "<tr><th>Item<th>Qty<th>Size<th>Description<th>Length<th>Inches<th>Rating<th>Material<th>Drawings\n"
    "</thead>\n<tbody>\n";

// A UTF-8 text inside a quoted string of the style sheet: a quote, a backslash, a
// character that could end the style element, and every control code as an escape.
static void append_css_string(std::string& out, std::string_view utf8) {
    static const char digits[] = "0123456789abcdef";
    for (char c : utf8) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || c == '<' || c == '>' || c == '&' || u < 0x20 || u == 0x7f) {
            out += '\\';
            out += digits[u >> 4];
            out += digits[u & 15];
            out += ' ';
        } else {
            out += c;
        }
    }
}

static const char* html_section(char section) {
    return section == 'S' ? "SHOP MATERIAL" : section == 'F' ? "FIELD MATERIAL" : "MATERIAL";
}

void write_summary_html(list_sink& out, const parts_job& job, const summary_lines& lines, const std::string& title,
                        const std::string& made, std::size_t drawing_count) {
    line_forms forms(job, make_html_text, make_html_measure);
    char* const row_start = forms.room.data();
    std::string& b = out.buffer;
    b.reserve(people_piece + forms.room.size());
    b += page_head_1;
    append_html_text(b, title);
    b += " &middot; material summary, ";
    append_html_text(b, made);
    b += page_head_2;
    append_css_string(b, title);
    b += page_margin_2;
    append_css_string(b, made);
    b += page_head_3;
    b += "<h1>";
    append_html_text(b, title);
    b += "</h1>\n<p>";
    b += std::to_string(drawing_count);
    b += drawing_count == 1 ? " drawing" : " drawings";
    b += " &middot; matlist T (lengths added up) &middot; ";
    append_html_text(b, made);
    b += "</p>\n";
    if (lines.rows.lines.empty()) b += "<p>The summary has no material lines.</p>\n";

    char section = 1;  // no section yet
    line_numbers numbers;
    for (std::size_t k = 0; k < lines.rows.lines.size(); ++k) {
        const listed_line& line = lines.rows.lines[k];
        if (line.section != section) {
            if (section != 1) b += "</tbody>\n</table>\n";
            section = line.section;
            b += "<table>\n<thead>\n<tr><th colspan=\"9\">";
            b += html_section(section);
            b += '\n';
            b += summary_columns;
        }
        char* at = put_line_cells(put(row_start, "<tr>"), job, lines, k, numbers, forms, "<td>", false);
        *at++ = '\n';
        b.append(row_start, std::size_t(at - row_start));
        flush_people_piece(out);
    }
    if (section != 1) b += "</tbody>\n</table>\n";
    b += "</body>\n</html>\n";
}
