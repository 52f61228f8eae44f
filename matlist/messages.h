// Lines for the standard error stream, gathered and written in large pieces, since a
// damaged parts.txt can give one line per part.
#pragma once

#include <string>
#include <string_view>

// Adds one line ("matlist: ..." without the line break).
void warn(std::string_view line);
// Writes what is gathered. Called before the program ends and before any message
// that must follow the gathered ones.
void flush_warnings();
