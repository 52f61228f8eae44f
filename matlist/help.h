// The texts of matlist's --help and --version, and the second line of its usage error.
#pragma once

// The usage text for --help, ending with a line end.
extern const char* const matlist_help_text;

// "matlist " and the version, with a line end.
const char* matlist_version_text();

// The line written after "Error: mode switch required" on the standard error stream.
extern const char* const matlist_modes_line;
