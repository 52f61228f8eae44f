// Writing the lists for people (--csv, --html) beside quant.in and mark.in.
#pragma once

#include "list_options.h"
#include "people_lists.h"

#include <string>

// False, with one line for the standard error stream, when an option's file is one of
// the files the run reads or writes (parts.txt, quant.in, mark.in) or both options
// name the same file. Touches nothing. Pre: called before anything is written.
bool people_names_apart(const list_options& options, std::string& error);

// Writes each file that the options name, each under a temporary name beside it and
// renamed into place only when whole. A file that cannot be written is left as it
// was, the other is still written, and error holds one line per failure (the CSV
// list's first). With both lists and two processors the page is written by a second
// thread; the platform's fault hook then counts the writes of both files at once.
// Pre: rows as write_lists left them; quant.in and mark.in are written.
bool write_people_files(const list_options& options, const people_rows& rows, std::string& error);
