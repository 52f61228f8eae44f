// Loading parts.txt into the parts table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Reads "parts.txt" of the current directory into the table. False, with the
// system's reason, when the file cannot be read; the table is then empty.
bool load_parts(std::string& error);

// The same for any file, read piece_size bytes at a time (at least 4): the file is
// never held whole, only the records not yet read. With two_threads, a second thread
// reads the second half of the file, from the first line after its middle, while this
// one reads the first (the table and the messages are the same either way).
bool load_parts_file(const std::string& name, std::size_t piece_size, bool two_threads, std::string& error);
// The same with the second half from the first line after byte split_from of the file;
// *joined (when given) tells whether the second half's reading was used.
bool load_parts_file(const std::string& name, std::size_t piece_size, bool two_threads, std::uint64_t split_from,
                     std::string& error, bool* joined = nullptr);

// Loads the table from text already translated from DOS line ends. Text longer than
// a field's capacity is cut to it, and a record that stops part of the way keeps what
// it read; each is told on the standard error stream (here with offsets in the text;
// the file loaders give offsets in the file as it stands on the disk).
void load_parts_from_text(std::string_view text);
