// A buffered writer for one output file of DOS text: every line break goes out as
// CR LF. Without a file it keeps everything in memory.
#pragma once

#include "dosfs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct list_sink {
    std::string buffer;            // without a file: everything written; with one, text a
                                   // writer makes itself, handed over by flush_sink
    dos_replace* file = nullptr;   // where the staged bytes go; null keeps them in buffer
    bool failed = false;           // a write to the file failed; later writes are dropped
    bool discard = false;          // nothing is kept: the walk writes only the other file
    // With a file: the bytes not yet handed to it, staged where a line goes in with one
    // copy of a known size, or is made in place.
    std::unique_ptr<char[]> stage;
    std::size_t staged = 0;
};

// Writes text and a line break; a line break inside text goes out as CR LF too.
void put_line(list_sink& sink, std::string_view text);
// The same for a text known to hold no line feed.
void put_plain_line(list_sink& sink, std::string_view text);
// Writes a number and a line break, as "%d\n" would.
void put_number_line(list_sink& sink, std::int64_t value);
// Writes a 32-bit real and a line break, as "%f\n" would.
void put_real_line(list_sink& sink, float value);
// Hands the staged bytes to the file; false when a write failed, now or before.
bool flush_sink(list_sink& sink);
