// The moves of the current line.
#include "editor.h"

int field_count(const editor_state& ed) {
    int words = static_cast<int>(ed.words.size());
    // Five words give 3 fields; no words give 0, not -2.
    return words > 2 ? words - 2 : 0;
}

void set_current_line(editor_state& ed, int n) {
    ed.file.buf_pos = n;
    // Follows buf_pos, as field_edit stores this copy back at that line.
    ed.line = buffer_line(ed.file, n);
}

void go_to_line(editor_state& ed, int n) {
    set_current_line(ed, n);
    ed.split_anew = true;
}
