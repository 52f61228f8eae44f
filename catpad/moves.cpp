// The moves of the walk at a data line.
#include "moves.h"

#include "editor.h"
#include "fields.h"
#include "search.h"

void previous_line_key(editor_state& ed) {
    const int buf_pos = ed.file.buf_pos;
    // At or above the first data line the search is skipped, and -1 means no move.
    int before = buf_pos > ed.first_data_line ? previous_data_line(ed, buf_pos) : -1;
    if (before >= 0) go_to_line(ed, before);
}

// No upper bound is tested here: walk_file loops only while buf_pos is below buf_index.
void next_line_key(editor_state& ed) { go_to_line(ed, ed.file.buf_pos + 1); }

void previous_field_key(editor_state& ed) {
    // Fields count from 1, so from field 2 the move still has a target.
    if (field_count(ed) >= 1 && ed.field > 1) move_field(ed, -1);
}

void next_field_key(editor_state& ed) {
    if (ed.field < field_count(ed)) move_field(ed, 1);
}
