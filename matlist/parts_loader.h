// Loading parts.txt into the parts table.
#pragma once

#include <string>

struct file_offset_map;

// Reads "parts.txt" of the current directory into the table. False, with the
// system's reason, when the file cannot be read; the table is then empty.
bool load_parts(std::string& error);

// Loads the table from text already translated from DOS line ends. Text longer than
// a field's capacity is cut to it, and a record that stops part of the way keeps what
// it read; each is told on the standard error stream, with offsets in the file through
// map (or as offsets in the text when map is null).
void load_parts_from_text(std::string text, file_offset_map* map);
