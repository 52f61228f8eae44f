// The keys of the table view, one row each: the key's code, its name, what it does as the
// help says it, and its action. The view dispatches from this table; `catpad --help`, the
// manual page and the README list its rows (a test checks them against it).
#pragma once

#include <span>
#include <string>

struct editor_state;
struct table_view;

using table_action = void (*)(editor_state& ed, table_view& tv);

struct table_key {
    int code;             // the key as con_read_key hands it over
    const char* name;     // the key's name in the help ("Shift-F8")
    const char* help;     // what it does
    table_action action;
};

// F5 at a data line: shows the table view until F5 or Esc, then the walk goes on at the
// line and the field of the cursor. Pre: the walk is at a data line.
void table_view_key(editor_state& ed);

// The rows, in the order the help lists them.
std::span<const table_key> table_keys();
// The row of a key code; null for a key the table does not know.
const table_key* find_table_key(int code);
// The key list as plain text, one key a line, indented as the walk's key list is.
std::string table_key_list();
