// Writing quant.in and mark.in so that neither is ever left half written.
#pragma once

#include <string>

struct people_writing;

// Writes both files of the current directory through write_lists. Each is written
// under a temporary name beside it and renamed into place only when both are whole;
// on failure both temporaries are removed, the old files stay as they were, and
// error holds one line for the standard error stream. With people, the walk also
// gathers the lines for the lists for people, which start to be written once both
// files are written and before they are renamed (people_files.h).
bool write_list_files(std::string& error, people_writing* people = nullptr);
