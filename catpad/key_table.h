// The keys of the walk, one row each: the key's code, its name, what it does as the help
// says it, and its action. take_key() dispatches from this table; the help window (F1),
// `catpad --help` and the key lists of catpad(1) and the README are made from it or
// checked against it by the tests, so that a new key is one row here.
#pragma once

#include <span>
#include <string>
#include <vector>

struct editor_state;

// What a key does at a data line.
using key_action = void (*)(editor_state& ed);

struct walk_key {
    int code;           // the key as con_read_key hands it over: 0-255, or key_ext(scan)
    const char* name;   // the key's name in the help ("Shift-F3")
    const char* help;   // what it does, as the help says it
    key_action action;  // null for a key taken before the walk sees it (Ctrl-C, F12, Ctrl-Z)
    bool keeps_message = false;  // row 24's message stays (the key puts the screen back as it was)
};

// The rows, in the order the help lists them.
std::span<const walk_key> walk_keys();

// The row of a key code; null for a key the table does not know.
const walk_key* find_walk_key(int code);

// The key list as plain text, one key a line ("  PgDn        next data line ..."), for
// the program's help text.
std::string catpad_key_list();
// The same lines without the indent, for the help window.
std::vector<std::string> key_help_lines();
