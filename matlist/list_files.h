// Writing quant.in and mark.in so that neither is ever left half written.
#pragma once

#include "parts_table.h"

#include <string>

struct people_writing;

// Writes both files of the current directory from the job, through write_lists. Each is written
// under a temporary name beside it and renamed into place only when both are whole and
// on the disk, and both names can be replaced; on failure both temporaries are removed,
// the old files stay as they were, and error holds one line for the standard error
// stream. A link standing under either name is replaced by the file. With people, the
// walk also gathers the lines for the lists for people, which start to be written once
// both files are written and before they are renamed (people_files.h).
bool write_list_files(const parts_job& job, std::string& error, people_writing* people = nullptr);

// The same, with each file written by a walk of its own in a thread of its own when
// two_threads (the files are the same either way).
bool write_list_files(const parts_job& job, bool two_threads, std::string& error, people_writing* people = nullptr);
