// The table of screen model cases that both back ends must pass: the scripted console
// (test_console_model.cpp) and the terminal (test_console_terminal.cpp, through the
// console_probe program, which runs one case and shows its screen).
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

// What one case must leave on the screen: texts (code page 437 bytes) from a column of a
// row, attributes of single cells, and the cursor (screen coordinates).
struct expected_row {
    int row;
    int from_col;
    std::string text;
};
struct expected_attr {
    int col, row;
    int attr;
};
struct screen_case {
    const char* name;
    std::function<void()> act;  // Pre: a fresh console (blank screen, whole window)
    std::vector<expected_row> rows;
    int cursor_col, cursor_row;
    std::vector<expected_attr> attrs = {};
};

const std::vector<screen_case>& console_screen_cases();

// A case shows as its name in test messages.
inline void PrintTo(const screen_case& c, std::ostream* os) { *os << c.name; }
