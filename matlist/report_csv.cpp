// Cells of the CSV reports.
#include "report_csv.h"

#include "people_text.h"

// Makes CSV fields, testing a text's first character for a formula once its line breaks are CR LF,
// so a text that begins with a line break gets the apostrophe too.
bool formula_start(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

void make_report_csv_text(std::string& out, std::string_view cp437) {
    std::string utf8, lines;
    append_cp437_as_utf8(utf8, cp437);
    for (char c : utf8) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    if (!lines.empty() && formula_start(lines[0])) lines.insert(lines.begin(), '\'');
    append_csv_field(out, lines);
}

void make_report_csv_measure(std::string& out, std::string_view cp437) {
    if (cp437 != "(-)") make_report_csv_text(out, cp437);
}

char* put_report_csv_plain(char* at, std::string_view text) {
    // Needs one character of room beyond the text: "-5" goes out as "'-5".
    if (!text.empty() && formula_start(text[0])) *at++ = '\'';
    return put(at, text);
}
