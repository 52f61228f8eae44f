// Offsets in parts.txt as it stands on the disk, for the messages about a record: the
// text the reader works on has lost the carriage returns of the CR LF pairs.
#pragma once

#include <cstdint>
#include <string>

#include "dosfs.h"

// Walks the file forward once; the offsets asked for must not go down.
struct file_offset_map {
    std::string name;
    dos_reader reader;
    bool tried = false;   // the file has been opened (or the attempt failed)
    bool usable = false;  // reading works; otherwise offsets are given as in the text
    std::string chunk;    // raw bytes read but not yet walked
    std::size_t chunk_pos = 0;
    std::uint64_t raw_pos = 0;   // file offset of chunk[chunk_pos]
    std::uint64_t text_pos = 0;  // text offset that raw_pos stands for
};

void offset_map_begin(file_offset_map& map, const std::string& name);
// The file offset of the character at text offset text_pos (or of the end).
std::uint64_t file_offset_of(file_offset_map& map, std::uint64_t text_pos);
void offset_map_end(file_offset_map& map);
