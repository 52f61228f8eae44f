// Writing quant.in and mark.in so that neither is ever left half written.
#pragma once

#include <string>

// Writes both files of the current directory through write_lists. Each is written
// under a temporary name beside it, and neither is renamed into place until both are
// whole and flushed; when that fails, both temporaries are removed and the old files
// stay as they were. The two renames come one after the other: when the second fails,
// quant.in is already the new one and mark.in the old. On failure error holds one line
// for the standard error stream.
bool write_list_files(std::string& error);
