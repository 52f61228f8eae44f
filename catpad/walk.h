// The walk over a file's body lines: a parameter name line lists its name, a data line
// shows its fields and waits for a key (take_key), the other lines are passed.
#pragma once

struct editor_state;

// One step of the walk at line buf_pos. Pre: buf_pos < buf_index.
void walk_step(editor_state& ed);
// Handles one key at the current data line: the key's action from the key table; a key
// the table does not know does nothing.
void take_key(editor_state& ed);
