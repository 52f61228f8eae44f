// For the tests, fuzz targets and benchmarks alone (built into matlist_testing, which no
// program links): parts.txt loaded from text in memory, and the warnings as text.
#pragma once

#include "load_warnings.h"
#include "parts_table.h"

#include <string>
#include <string_view>

// Loads job from text already translated from DOS line ends, as the file loader loads
// the file: the same table, flags and warnings, their places and lines counted in the
// text. Pre: job is new.
void load_parts_from_text(parts_job& job, std::string_view text, load_warnings& warnings);

// The lines that write_load_messages writes for the warnings, naming the file parts.txt.
std::string load_messages(const load_warnings& warnings);
