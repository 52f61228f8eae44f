// Whether the terminal can show the screen at all, looked at before anything is sent.
#include "terminal.h"

// After the console's headers: term.h defines a macro for every capability name.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

static bool has_string(const char* name) {
    char* text = tigetstr(name);
    return text && text != reinterpret_cast<char*>(-1) && *text;
}

std::string terminal_unfit() {
    const char* term = std::getenv("TERM");
    if (!term || !*term) return "cannot use the terminal: TERM is not set";
    std::string name = std::string("\"") + term + "\"";
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return "cannot use the terminal type " + name;
    std::string missing;
    if (!has_string("cup")) missing = "cursor addressing (cup)";
    if (!has_string("clear")) missing += std::string(missing.empty() ? "" : " and no ") + "clearing (clear)";
    del_curterm(cur_term);
    if (missing.empty()) return "";
    return "cannot use the terminal type " + name + ": it has no " + missing;
}
