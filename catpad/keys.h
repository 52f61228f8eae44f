// The keys of the walk beyond moving and editing: find (F3, Shift-F3), go to a data line
// (Ctrl-G, Ctrl-Home, Ctrl-End), undo and redo (Ctrl-U, Ctrl-R), saving now (F2) and
// leaving the file without saving (Ctrl-Q, and Ctrl-C with unsaved changes). Each is a
// key's action at a data line.
#pragma once

struct editor_state;

// Asks on row 24 for a text (the last one offered) and goes to the next data line that
// holds it, after the current one (F3) or before it (Shift-F3), going round; the field
// cursor goes to the first field that holds it. Not found: a red message and the bell.
void find_forward_key(editor_state& ed);
void find_backward_key(editor_state& ed);
// Asks on row 24 for a data line's number or first word and goes there.
void go_to_key(editor_state& ed);
// The first and the last data line.
void first_line_key(editor_state& ed);
void last_line_key(editor_state& ed);
// Takes back the last field edit, or does again the last one taken back; the bell when
// there is none.
void undo_key(editor_state& ed);
void redo_key(editor_state& ed);
// Saves the file now, by the rules of the save at the end of the walk, and stays at the
// line.
void save_now_key(editor_state& ed);
// Asks on row 24 whether to leave the file without saving; sets leave_unsaved on Y.
void leave_key(editor_state& ed);
// The question itself: "Leave NAME without saving (Y/N)?" on row 24; true for Y. Row 24,
// the cursor and the colours are put back as they were.
bool ask_leave(const editor_state& ed);
