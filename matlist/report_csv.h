// Cells of matlist's CSV lists (the drawing's list and totals, the project summary, the
// compare): UTF-8 after a byte-order mark, CR LF line ends, and no cell that a
// spreadsheet would run as a formula.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What a report's file begins with, so that spreadsheets read it as UTF-8.
constexpr std::string_view report_byte_order_mark = "\xEF\xBB\xBF";

// Whether a spreadsheet would take a cell that begins with c for a formula.
bool formula_start(char c);

// A code page 437 text as one CSV field: in UTF-8, a line break inside it as CR LF, quoted
// where it must be, and kept text by a leading apostrophe where it would be a formula.
void make_report_csv_text(std::string& out, std::string_view cp437);
// The same for a measure on a line that is no length line: "(-)" is no value.
void make_report_csv_measure(std::string& out, std::string_view cp437);

// Writes a text that holds no comma, quote or line break (a length's text) as a field,
// kept text by a leading apostrophe where it would be a formula; returns its end.
char* put_report_csv_plain(char* at, std::string_view text);
