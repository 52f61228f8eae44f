// Changing the file from the table view: Enter gives the cursor's cell a new value by the
// walk's rules, F4 replaces a value in the cursor's column on every line that holds it (one
// step of the history for all of them), Ctrl-U and Ctrl-R undo and redo a step, and F2
// saves as the walk does. Every change goes into the history and the recovery file as the
// walk's edits do.
#pragma once

struct editor_state;
struct table_view;

void edit_cell_key(editor_state& ed, table_view& tv);
void replace_column_key(editor_state& ed, table_view& tv);
void table_undo_key(editor_state& ed, table_view& tv);
void table_redo_key(editor_state& ed, table_view& tv);
void table_save_key(editor_state& ed, table_view& tv);
