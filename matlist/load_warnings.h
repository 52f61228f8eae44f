// What the loader finds wrong in parts.txt, and the messages that tell it: one line
// per finding in the form compilers use ("parts.txt:12: ..."), and a last line that
// counts the records that did not match.
#pragma once

#include "parts_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

enum class load_problem : std::uint8_t {
    text_cut,        // a text longer than its field's capacity was cut to it
    stops_matching,  // a number was due and none stood there: the record ends there
    cut_short,       // the text ended before the record's category; told where the record starts
};

struct load_warning {
    std::uint64_t offset;    // where in the file, counted in its bytes as they stand
    std::uint64_t line;      // the line that holds offset, from 1; 0 until numbered
    load_problem problem;
    text_field field;        // for text_cut: the field that was cut
    bool operator==(const load_warning&) const = default;
};

// In the order of their places in the file.
using load_warnings = std::vector<load_warning>;

// The line feeds in text.
std::size_t line_feeds(std::string_view text);

// Numbers the lines of a text read piece by piece from its start: each piece is handed
// to number_lines in turn, and every warning whose place lies in it gets its line. Only
// a job with warnings is read for this, so a file without them costs nothing.
struct line_numbering {
    std::uint64_t at = 0;    // the text's offset counted up to
    std::uint64_t line = 1;  // the line that holds that offset
    std::size_t next = 0;    // the first warning not yet numbered
};
// piece is the text from offset numbering.at on. Pre: the warnings are in file order.
void number_lines(load_warnings& warnings, line_numbering& numbering, std::string_view piece);
// After the last piece: the warnings at the very end of the text.
void number_last_lines(load_warnings& warnings, const line_numbering& numbering);

// Writes a line for each warning, naming the file as file_name, and where records did
// not match, a last line that says how many and where the first one is; in large
// pieces, since a damaged file can give a line for every part.
void write_load_messages(const load_warnings& warnings, std::string_view file_name, std::FILE* stream);
