// Tables for a terminal.
#include "plain_table.h"

#include "people_text.h"

#include <algorithm>

// Turns texts into cells and lines them up by characters, not bytes, in two passes: the first
// finds each column's widest cell, the second pads to it, so all rows must be in hand before one
// is written.
std::string cell_text(std::string_view cp437) {
    std::string utf8;
    append_cp437_as_utf8(utf8, cp437);
    for (char& c : utf8)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return utf8;
}

std::size_t shown_width(std::string_view utf8) {
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx only continue a character: C3 A9 counts as 1.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void write_plain_rows(std::string& out, const std::vector<plain_row>& rows, const std::vector<bool>& right) {
    std::vector<std::size_t> width(right.size(), 0);
    for (const plain_row& row : rows)
        for (std::size_t c = 0; c < right.size(); ++c) width[c] = std::max(width[c], shown_width(row[c]));
    std::string line;
    for (const plain_row& row : rows) {
        line.clear();
        for (std::size_t c = 0; c < right.size(); ++c) {
            // Cannot wrap below zero, since width[c] is the maximum over these same rows.
            const std::size_t pad = width[c] - shown_width(row[c]);
            if (c > 0) line += "  ";
            if (right[c]) line.append(pad, ' ');
            line += row[c];
            if (!right[c]) line.append(pad, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line;
        out += '\n';
    }
}
