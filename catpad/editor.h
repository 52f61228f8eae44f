// The state of one run of the editor, and the moves of the current line that every part
// of the walk makes.
//
// catpad_main owns one editor_state for the whole run and passes it to whatever reads or
// changes it; a new run is a new state. Each field says what it holds and who changes it.
#pragma once

#include "buffer.h"
#include "history.h"
#include "lock.h"
#include "words.h"

#include <string>
#include <vector>

// The header texts of the loaded file, trimmed and shortened to their fields on the screen.
struct header_texts {
    std::string lay_name;    // the layer name; empty for a file without a layer line
    std::string short_desc;  // the short description
    std::string long_desc;   // the long description
    std::string units;       // the units text
    std::string catalog;     // the catalog name
};

// A message for row 24 that lasts until the next key of the walk.
struct walk_message {
    std::string text;  // empty when there is none
    int color = 0;     // its text colour
};

struct editor_state {
    /* ---- The file ---- */
    catalog_file file;     // the file being edited: lines, current line (buf_pos), name; buffer.h
    edit_history history;  // the field edits of this file, for undo and redo; new for each file
    catalog_lock lock;     // the lock that tells other editors this catalog is open here; lock.h
    bool locked_out = false;    // another editor holds the catalog's lock: saves under its name are refused
    std::string recovery_file;  // the recovery file this run wrote (or restored) and has not removed; recovery.h
    bool recovery_untaken = false;  // a recovery file of an earlier run stands that this run could not read or hold; recovery.h

    /* ---- The current line (the walk, the moves) ---- */
    std::string line;             // the working copy of the current line: what is shown, split, edited
    std::string parm;             // the first word of the current line
    bool data_line = false;       // the current line is a data line
    bool split_anew = false;      // the current line must be split and its fields shown before the next key
    int first_data_line = 0;      // the first data line of the file; 0 until the walk reaches one
    std::vector<line_word> words; // the words of the current data line as shown (words[0] the first word)

    /* ---- The fields (the walk, the field moves, field_edit) ---- */
    std::vector<std::string> parm_names;  // the parameter names listed so far, shortened as shown
    int field = 1;                // the field cursor (from 1): kept across lines and files, never past the last field
    int first_shown = 0;          // fields scrolled away above row 10 (only lines of more than 13 fields scroll)
    int labels_first = 0;         // the parameter names the rows show are those after labels_first; fields.cpp
    bool mark_above = false;      // row 10 shows the mark of fields above it; fields.cpp
    bool mark_below = false;      // row 22 shows the mark of fields below it; fields.cpp
    std::string typed_value;      // the value typed for a field

    /* ---- Messages and questions of the walk ---- */
    walk_message message;         // shown on row 24 until the next key (a find that found nothing, a save)
    std::string file_note;        // red on row 24 for as long as the file is walked (a file that cannot be saved)
    bool leave_unsaved = false;   // the user chose to leave the file without saving: the walk ends
    std::string last_find;        // the text of the last find, offered at the next

    /* ---- The file prompt and the header (screen.cpp) ---- */
    std::string last_name;        // the name accepted last, offered again at the next prompt
    std::string first_input;      // the name given on the command line, taken as the prompt's first input
    bool has_first_input = false; // first_input is still to be taken
    std::string prompt_note;      // why the file named last could not be opened, for the next prompt
    header_texts header;          // the header of the loaded file
};

// The number of fields of the current data line: its words but the first and the last.
int field_count(const editor_state& ed);

// Makes line n the current line, to be split and shown anew at the walk's next step.
void go_to_line(editor_state& ed, int n);
// Makes line n the current line as the walk passes it (the fields shown stay as they are).
void set_current_line(editor_state& ed, int n);
