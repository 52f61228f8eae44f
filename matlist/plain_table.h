// Tables for a terminal: rows of cells, lined up in columns, in UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

using plain_row = std::vector<std::string>;

// A text of the parts table as a cell: code page 437 as UTF-8 (the control codes as
// their glyphs), a tab or a line break as a space, so that a row stays one line.
std::string cell_text(std::string_view cp437);

// The characters a UTF-8 text shows.
std::size_t shown_width(std::string_view utf8);

// Writes the rows, each cell padded to its column's widest and two spaces between
// columns; the columns whose flag in right is set stand to the right. No row ends in a
// space. Pre: every row has right.size() cells.
void write_plain_rows(std::string& out, const std::vector<plain_row>& rows, const std::vector<bool>& right);
