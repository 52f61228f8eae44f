// The keys of the walk beyond moving and editing: find (F3, Shift-F3), go to a data line
// (Ctrl-G, Ctrl-Home, Ctrl-End), undo and redo (Ctrl-U, Ctrl-R), and leaving the file
// without saving (Ctrl-Q, and Ctrl-C with unsaved changes). Each is called by the walk's
// command at a data line.
#pragma once

// Forgets the text of the last find (a new run).
void keys_reset();

// Asks on row 24 for a text (the last one offered) and goes to the next data line that
// holds it, after the current one (direction 1) or before it (-1), going round; the field
// cursor goes to the first field that holds it. Not found: a red message and the bell.
void find_key(int direction);
// Asks on row 24 for a data line's number or first word and goes there.
void go_to_key();
// The first and the last data line.
void first_line_key();
void last_line_key();
// Takes back the last field edit, or does again the last one taken back; the bell when
// there is none.
void undo_key();
void redo_key();
// Asks on row 24 whether to leave the file without saving; sets leave_unsaved on Y.
void leave_key();
// The question itself: "Leave NAME without saving (Y/N)?" on row 24; true for Y. Row 24,
// the cursor and the colours are put back as they were.
bool ask_leave();
