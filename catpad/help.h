// The help window (F1).
#pragma once

#include <string>
#include <vector>

struct editor_state;

// Shows the help window over the screen: the file's name, the current line's number
// among the data lines, whether the file has unsaved changes, and the lines of the keys
// given. Waits for any key, then puts the screen, the cursor and the colours back exactly
// as they were. Pre: the walk is at a data line.
void show_help(const editor_state& ed, const std::vector<std::string>& key_lines);
