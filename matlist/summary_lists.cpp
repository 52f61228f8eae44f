// The material summary as CSV and as a printable HTML page.
#include "summary.h"

#include "length_inches.h"
#include "length_mark_text.h"
#include "people_text.h"
#include "people_totals.h"

#include <string>

/* ---- Cells ---- */

// A text as one CSV field; a line break inside it goes out as CR LF, like the line ends.
static void make_csv_text(std::string& out, std::string_view cp437) {
    std::string utf8, lines;
    append_cp437_as_utf8(utf8, cp437);
    for (char c : utf8) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    append_csv_field(out, lines);
}

static void make_html_text(std::string& out, std::string_view cp437) {
    std::string utf8;
    append_cp437_as_utf8(utf8, cp437);
    append_html_text(out, utf8);
}

// The cells of a line that are the same in both forms but for how a text is made.
struct line_cells {
    std::string item, quantity, size, description, length, inches, rating, material, drawings;
};

// A measure as it stands on a line that is no length line; "(-)" is no value.
static line_cells cells_of(const parts_job& job, const listed_line& line, std::uint32_t drawings,
                           void (*make)(std::string& out, std::string_view cp437)) {
    const part_row& row = job.parts[line.row];
    line_cells cells;
    cells.item = line.letters ? std::string(mark_letters(line.number)) : std::to_string(line.number);
    cells.quantity = std::to_string(line.quantity);
    make(cells.size, text_of(job, row, f_text_a));
    make(cells.description, text_of(job, row, f_description));
    std::int64_t sixteenths;
    if (!line.length_line) {
        if (text_of(job, row, f_measure) != "(-)") make(cells.length, text_of(job, row, f_measure));
    } else if (line_sixteenths(line, sixteenths)) {
        cells.length = length_text_of(sixteenths);  // no comma, quote or markup can stand in it
        cells.inches = inches_of(sixteenths);
    } else {
        cells.length = "(-)";
    }
    make(cells.rating, text_of(job, row, f_text_b));
    make(cells.material, text_of(job, row, f_text_c));
    cells.drawings = std::to_string(drawings);
    return cells;
}

/* ---- CSV ---- */

static std::string_view csv_section(char section) {
    return section == 'S' ? "SHOP" : section == 'F' ? "FIELD" : "";
}

void write_summary_csv(list_sink& out, const parts_job& job, const summary_lines& lines) {
    std::string& b = out.buffer;
    b += "section,item,quantity,size,description,length,inches,rating,material,drawings\r\n";
    for (std::size_t k = 0; k < lines.rows.lines.size(); ++k) {
        const listed_line& line = lines.rows.lines[k];
        const line_cells c = cells_of(job, line, lines.drawings[k], make_csv_text);
        b += csv_section(line.section);
        for (const std::string* cell : {&c.item, &c.quantity, &c.size, &c.description, &c.length, &c.inches,
                                        &c.rating, &c.material, &c.drawings}) {
            b += ',';
            b += *cell;
        }
        b += "\r\n";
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
static const char* const page_head_2 =
    "</title>\n"
    "<style>\n"
    "@page { margin: 12mm 10mm; }\n"
    "html { font: 9pt/1.3 sans-serif; color: #000; background: #fff; }\n"
    "body { margin: 0 auto; max-width: 200mm; }\n"
    "h1 { font-size: 14pt; margin: 0 0 2pt; }\n"
    "p { margin: 0 0 8pt; }\n"
    "table { border-collapse: collapse; width: 100%; margin: 0 0 10pt; }\n"
    "thead { display: table-header-group; }\n"
    "tr { break-inside: avoid; page-break-inside: avoid; }\n"
    "th, td { border: 0.5pt solid #777; padding: 1pt 3pt; text-align: left; vertical-align: top;"
    " overflow-wrap: anywhere; }\n"
    "th { background: #e6e6e6; print-color-adjust: exact; }\n"
    "th[colspan] { background: none; border: none; padding: 4pt 0 2pt; font-size: 11pt; }\n"
    "td:nth-child(2), td:nth-child(6), td:nth-child(9) { text-align: right; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n";
static const char* const summary_columns =
    "<tr><th>Item<th>Qty<th>Size<th>Description<th>Length<th>Inches<th>Rating<th>Material<th>Drawings\n"
    "</thead>\n<tbody>\n";

static const char* html_section(char section) {
    return section == 'S' ? "SHOP MATERIAL" : section == 'F' ? "FIELD MATERIAL" : "MATERIAL";
}

void write_summary_html(list_sink& out, const parts_job& job, const summary_lines& lines, const std::string& title,
                        std::size_t drawing_count) {
    std::string& b = out.buffer;
    b += page_head_1;
    append_html_text(b, title);
    b += page_head_2;
    b += "<h1>";
    append_html_text(b, title);
    b += "</h1>\n<p>";
    b += std::to_string(drawing_count);
    b += drawing_count == 1 ? " drawing" : " drawings";
    b += " &middot; matlist T (lengths added up)</p>\n";
    if (lines.rows.lines.empty()) b += "<p>The summary has no material lines.</p>\n";

    char section = 1;  // no section yet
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
        const line_cells c = cells_of(job, line, lines.drawings[k], make_html_text);
        b += "<tr>";
        for (const std::string* cell : {&c.item, &c.quantity, &c.size, &c.description, &c.length, &c.inches,
                                        &c.rating, &c.material, &c.drawings}) {
            b += "<td>";
            b += *cell;
        }
        b += '\n';
        flush_people_piece(out);
    }
    if (section != 1) b += "</tbody>\n</table>\n";
    b += "</body>\n</html>\n";
}
