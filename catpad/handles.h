// Handles that close what the file services opened when they go, on every way out: a
// return, a failure, a break that ends the program from inside a read (the tests'
// console ends it by an exception), or memory that runs short.
#pragma once

#include "dosfs.h"

// A file open for reading.
struct reader_handle {
    dos_reader reader;
    reader_handle() = default;
    reader_handle(const reader_handle&) = delete;
    reader_handle& operator=(const reader_handle&) = delete;
    ~reader_handle() { dos_close_read(reader); }
};

// A file being written in place of another: abandoned (its temporary removed) when the
// handle goes, unless it was committed.
struct replace_handle {
    dos_replace out;
    replace_handle() = default;
    replace_handle(const replace_handle&) = delete;
    replace_handle& operator=(const replace_handle&) = delete;
    ~replace_handle() { dos_replace_abandon(out); }
};
