// The moves of the walk at a data line: PgUp and PgDn to the previous and next data line,
// the arrows to the previous and next field.
#pragma once

struct editor_state;

// Back to the data line before, past the other lines between; nothing at the first.
void previous_line_key(editor_state& ed);
// On to the next line; the walk passes the lines that are not data lines, and past the
// last data line it ends.
void next_line_key(editor_state& ed);
// The field before and after the cursor's; nothing at the first and the last.
void previous_field_key(editor_state& ed);
void next_field_key(editor_state& ed);
