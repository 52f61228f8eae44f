// The material list as one printable HTML5 page.
#include "people_html.h"

#include "length_inches.h"
#include "length_mark_text.h"
#include "people_text.h"

#include <string>

// Room in a row for what is not a text of the table: tags, counts, marks, lengths.
constexpr std::size_t html_row_room = 256;

// Cells close by themselves at the next cell or row, as HTML allows, which keeps a
// long list small; the style sheet aligns the numeric columns by their place.
static const char* const page_head_1 =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>";
// Ends the title and opens the style element, which then stays open until page_head_end.
static const char* const page_head_2 =
    "</title>\n"
    "<style>\n";
// The printed sheets' margins: the title and the date at the top, the page's number
// at the bottom (the texts between the parts are filled in for the run).
static const char* const page_margin_1 =
    "@page { margin: 14mm 10mm;\n"
    "  @top-left { content: \"";
// The leading quote ends the string that page_margin_1 opened, and the last line opens the next
// one; what is put between these parts therefore has to go through append_css_string.
static const char* const page_margin_2 =
    "\"; font: 8pt sans-serif; }\n"
    "  @top-right { content: \"";
static const char* const page_margin_3 =
    "\"; font: 8pt sans-serif; }\n"
    "  @bottom-right { content: \"Page \" counter(page) \" of \" counter(pages); font: 8pt sans-serif; }\n"
    "}\n";
// The rules of style every page of matlist keeps.
static const char* const page_style =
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
    "th[colspan] { background: none; border: none; padding: 4pt 0 2pt; font-size: 11pt; }\n";
// The drawing list's own rules: its columns' widths, and the numbers to the right.
static const char* const list_style =
    "table.list td:nth-child(2), table.list td:nth-child(6) { text-align: right; }\n"
    "table.list tr + tr th:nth-child(1), table.list tr + tr th:nth-child(2) { width: 5%; }\n"
    "table.list tr + tr th:nth-child(3), table.list tr + tr th:nth-child(6) { width: 8%; }\n"
    "table.list tr + tr th:nth-child(4) { width: 34%; }\n"
    "table.list tr + tr th:nth-child(5), table.list tr + tr th:nth-child(7) { width: 11%; }\n"
    "table.list tr + tr th:nth-child(8) { width: 18%; }\n"
    "table.sections td:nth-child(n+2), table.lengths td:nth-child(n+4) { text-align: right; }\n";
// Ends the style element that append_page_head leaves open, so a page's own rules have to be added
// before this.
const char* const page_head_end =
    "</style>\n"
    "</head>\n"
    "<body>\n";
// The second row of the table's head: begin_table has opened the head and written the heading row,
// and this closes the head and opens the body. The eight columns match the colspan given for a
// "list" table, and the "tr + tr" rules of list_style find their widths by this row's order.
static const char* const list_columns =
    "<tr><th>Item<th>Qty<th>Size<th>Description<th>Length<th>Inches<th>Rating<th>Material\n"
    "</thead>\n<tbody>\n";

// A UTF-8 text inside a quoted string of the style sheet: a quote, a backslash, a
// character that could end the style element, and every control code as an escape.
static void append_css_string(std::string& out, std::string_view utf8) {
    static const char digits[] = "0123456789abcdef";
    for (char c : utf8) {
        // Compared unsigned, the bytes from 0x80 up do not count as control codes and pass
        // unchanged, so characters of several bytes stay whole.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || c == '<' || c == '>' || c == '&' || u < 0x20 || u == 0x7f) {
            out += '\\';
            out += digits[u >> 4];
            out += digits[u & 15];
            // The space ends the escape and is not shown. A quote before the letter a becomes "\22
            // a"; without the space, "\22a" would be read as one escape of another character.
            out += ' ';
        } else {
            out += c;
        }
    }
}

// Appends the page from its start into the still open style element; the caller adds its own
// rules, then page_head_end. The title and the time stand both in the markup and in strings of the
// style sheet, and each place has its own escaping. The text in what is put in as it is, so it has
// to be valid markup already.
void append_page_head(std::string& out, const std::string& title, std::string_view what, const std::string& made) {
    out += page_head_1;
    append_html_text(out, title);
    out += " &middot; ";
    out += what;
    out += ", ";
    append_html_text(out, made);
    out += page_head_2;
    out += page_margin_1;
    append_css_string(out, title);
    out += page_margin_2;
    append_css_string(out, made);
    out += page_margin_3;
    out += page_style;
}

// Table texts are in code page 437 while the page declares UTF-8, so the text is converted first
// and the result escaped. This has the shape make_text_forms takes, as has make_html_measure.
void make_html_text(std::string& out, std::string_view cp437) {
    std::string utf8;
    append_cp437_as_utf8(utf8, cp437);
    append_html_text(out, utf8);
}

// A measure of "(-)" appends nothing, which leaves its cell empty. It is compared before the
// conversion, as the bytes stand in the table.
void make_html_measure(std::string& out, std::string_view cp437) {
    if (cp437 != "(-)") make_html_text(out, cp437);
}

// Any section other than 'S' and 'F' gets the plain heading.
const char* section_heading(char section) {
    return section == 'S' ? "SHOP MATERIAL" : section == 'F' ? "FIELD MATERIAL" : "MATERIAL";
}

// The name in the totals table; where the CSV leaves the cell empty for a section that is neither
// 'S' nor 'F', the page shows "(all)".
static std::string_view section_name(char section) {
    return section == 'S' ? "SHOP" : section == 'F' ? "FIELD" : "(all)";
}

// Ends the row that the pieces' row began, at at.
static void end_row(list_pieces& out, char* at) {
    *at++ = '\n';
    end_list_row(out, at);
}

// Writes the table's start and its heading row but leaves the head open: the caller goes on with
// the row of column names, then closes the head and opens the body. The value of columns has to
// equal the number of names in that row, so that the heading spans the table. The heading is not
// escaped, so it has to be valid markup.
static void begin_table(list_pieces& out, const char* kind, int columns, const char* heading) {
    std::string b = "<table class=\"";
    b += kind;
    b += "\">\n<thead>\n<tr><th colspan=\"";
    b += std::to_string(columns);
    b += "\">";
    b += heading;
    b += '\n';
    put_list_text(out, b);
}

// The page up to its first table.
static std::string page_head(const people_rows& rows, const html_page_facts& facts) {
    std::string b;
    append_page_head(b, facts.title, "material list", facts.made);
    // The style element is still open here, so the list's rules go in before page_head_end closes
    // it.
    b += list_style;
    b += page_head_end;
    b += "<h1>";
    append_html_text(b, facts.title);
    b += "</h1>\n<p>Material list of ";
    append_html_text(b, facts.source);
    b += " &middot; matlist ";
    b += facts.mode;
    // Any mode but 'T' is described as one line per length.
    b += facts.mode == 'T' ? " (lengths added up)" : " (one line per length)";
    b += " &middot; ";
    append_html_text(b, facts.made);
    b += "</p>\n";
    // Without lines write_html_list opens no list table, so this sentence stands in its place.
    if (rows.lines.empty()) b += "<p>The list has no material lines.</p>\n";
    return b;
}

// Writes the head, one table for each run of lines of the same section, then the two tables of
// totals, each left out when it has no rows. All rows are built in place at out.at and closed by
// end_row.
void write_html_list(list_sink& sink, const parts_job& job, const people_rows& rows, const people_totals& totals,
                     const html_page_facts& facts) {
    const text_forms size = make_text_forms(job, f_text_a, make_html_text);
    const text_forms description = make_text_forms(job, f_description, make_html_text);
    const text_forms rating = make_text_forms(job, f_text_b, make_html_text);
    const text_forms material = make_text_forms(job, f_text_c, make_html_text);
    const text_forms measure = make_text_forms(job, f_measure, make_html_measure);
    list_pieces out;
    // Room for the longest list row, as the rows are written without a check of their own. A row
    // of the totals tables uses at most three of these five texts, so the same room serves there
    // too; a longer row or a new text column has to be counted in here.
    begin_list_pieces(out, sink,
                      size.longest + description.longest + rating.longest + material.longest + measure.longest +
                          html_row_room + form_slack);

    put_list_text(out, page_head(rows, facts));
    // A part's category can be '\0', so 0 is not used as the mark for "none".
    char section = 1;  // no section yet
    line_numbers numbers;
    for (const listed_line& line : rows.lines) {
        // A table starts wherever the section differs from that of the line before. The lines
        // therefore have to come grouped by section: S, S, F gives two tables, but S, F, S would
        // give three.
        if (line.section != section) {
            if (section != 1) put_list_text(out, "</tbody>\n</table>\n");
            section = line.section;
            begin_table(out, "list", 8, section_heading(section));
            put_list_text(out, list_columns);
        }
        char* at = put(out.at, "<tr><td>");
        // Called once for each line, in list order, because numbers keeps the count between calls;
        // it is declared outside the loop and is not renewed when a new table begins.
        const std::uint32_t number = next_line_number(numbers, line);
        at = line.letters ? put(at, mark_letters(number)) : put_count(at, number);
        at = put(at, "<td>");
        at = put_count(at, line_quantity(line, job.mode));
        at = put(at, "<td>");
        at = put_form(at, size, line.text[l_size]);
        at = put(at, "<td>");
        at = put_form(at, description, line.text[l_description]);
        at = put(at, "<td>");
        std::int64_t sixteenths;
        // Each case fills the length cell and opens the inches cell; the "<td>" after the branches
        // opens the rating. The cell count has to stay the same in all three, since the style
        // sheet aligns the second and sixth cells by their place. A measure text and an unknown
        // length leave the inches cell empty.
        if (!line.length_line) {
            at = put_form(at, measure, line.text[l_measure]);
            at = put(at, "<td>");
        } else if (line_sixteenths(line, sixteenths)) {
            // A negative length needs no apostrophe here, unlike in the CSV.
            at = put_length_text(at, sixteenths);  // nothing in it needs escaping
            at = put(at, "<td>");
            at = put_inches(at, sixteenths);
        } else {
            at = put(at, "(-)<td>");
        }
        at = put(at, "<td>");
        at = put_form(at, rating, line.text[l_rating]);
        at = put(at, "<td>");
        at = put_form(at, material, line.text[l_material]);
        end_row(out, at);
    }
    // Closes the last section's table; if there were no lines, section is still 1 and no table is
    // open.
    if (section != 1) put_list_text(out, "</tbody>\n</table>\n");

    if (!totals.sections.empty()) {
        // The three columns match the names in the next row; list_style sets all but the first to
        // the right.
        begin_table(out, "sections", 3, "TOTALS BY SECTION");
        put_list_text(out, "<tr><th>Section<th>Lines<th>Parts\n</thead>\n<tbody>\n");
        for (const section_total& s : totals.sections) {
            char* at = put(out.at, "<tr><td>");
            at = put(at, section_name(s.section));
            at = put(at, "<td>");
            at = put_count(at, s.lines);
            at = put(at, "<td>");
            at = put_count(at, s.parts);
            end_row(out, at);
        }
        put_list_text(out, "</tbody>\n</table>\n");
    }
    if (!totals.length_items.empty()) {
        // Seven columns, of which list_style sets those from the fourth on (the counts and
        // lengths) to the right.
        begin_table(out, "lengths", 7, "TOTAL LENGTHS");
        put_list_text(out,
                      "<tr><th>Size<th>Description<th>Material<th>Lines<th>Pieces<th>Length<th>Inches\n</thead>\n"
                      "<tbody>\n");
        for (const length_item_total& item : totals.length_items) {
            char* at = put(out.at, "<tr><td>");
            // An item's texts are put from the same forms as the list rows, so nothing is
            // converted or escaped again.
            at = put_form(at, size, item.size);
            at = put(at, "<td>");
            at = put_form(at, description, item.description);
            at = put(at, "<td>");
            at = put_form(at, material, item.material);
            at = put(at, "<td>");
            at = put_count(at, item.lines);
            at = put(at, "<td>");
            at = put_count(at, item.pieces);
            at = put(at, "<td>");
            // As in the list, an unknown total shows "(-)" and an empty inches cell, so the row
            // still has seven cells.
            if (item.known) {
                at = put_length_text(at, item.sixteenths);
                at = put(at, "<td>");
                at = put_inches(at, item.sixteenths);
            } else {
                at = put(at, "(-)<td>");
            }
            end_row(out, at);
        }
        put_list_text(out, "</tbody>\n</table>\n");
    }
    put_list_text(out, "</body>\n</html>\n");
    // Hands on what out may still hold, so it has to come after the page's last text.
    hand_list_piece(out);
}
