// The keys of the editor, as the help window (F1) and the program's help text list them,
// and the help window itself.
#pragma once

#include <string>

// One key and what it does.
struct key_help {
    const char* key;
    const char* what;
};

// The keys of the walk, in the order they are listed; ends with an entry of null texts.
extern const key_help catpad_keys[];

// The key list as plain text, one key a line ("  PgDn        next data line ..."), for
// the program's help text.
std::string catpad_key_list();

// Shows the help window over the screen: the keys, the file's name, the current line's
// number among the data lines and whether the file has unsaved changes. Waits for any
// key, then puts the screen, the cursor and the colours back exactly as they were.
void show_help();
