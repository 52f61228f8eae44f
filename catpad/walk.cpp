// The walk over a file's lines.
#include "walk.h"

#include "buffer.h"
#include "console.h"
#include "editor.h"
#include "fields.h"
#include "key_table.h"
#include "screen.h"
#include "search.h"

#include <algorithm>

// Screen places of the walk.
constexpr int current_line_row = 23;
constexpr int current_line_col = 5;
// The current line may take rows 23 and 24; more would run into the prompt line.
constexpr std::size_t current_line_room = (screen_width - current_line_col + 1) + screen_width;

// The note for row 24 now, with its colour: the walk's message, else the file's warning.
static walk_message row_note(const editor_state& ed) {
    if (!ed.message.text.empty()) return ed.message;
    return {ed.file_note, error_color};
}

void walk_step(editor_state& ed) {
    ed.data_line = false;
    // The current line takes row 23 and, when long, row 24; its line end is not written.
    // A note on row 24 leaves the line row 23 alone.
    const walk_message note = row_note(ed);
    std::size_t room = note.text.empty() ? current_line_room : screen_width - current_line_col + 1;
    con_goto(1, message_row);
    con_clear_eol();
    con_goto(current_line_col, current_line_row);
    con_clear_eol();
    con_put_text(ed.line.substr(0, std::min(line_end(ed.line), room)));
    if (!note.text.empty()) show_note(note.text, note.color);
    ed.parm = first_word(ed.line);
    ed.data_line = is_data_text(ed.line);
    if (ed.data_line) {
        if (ed.split_anew) {
            if (ed.first_data_line == 0) ed.first_data_line = ed.file.buf_pos;
            split_current_line(ed);
            show_field_rows(ed);
        }
        take_key(ed);
        return;
    }
    if (starts_with_ignoring_case(ed.parm, "PARM") && ed.line.find('=') != std::string::npos) list_parameter(ed);
    set_current_line(ed, ed.file.buf_pos + 1);
}

void take_key(editor_state& ed) {
    std::string prompt_line = "PgUp: Previous Line   PgDn: Next Line    ";
    prompt_line += '\x18';
    prompt_line += '\x19';
    prompt_line += " :Change Field    Esc: Edit";
    prompt(prompt_line);
    if (field_count(ed) >= 1)
        highlight_field(ed);
    else
        con_goto(field_col, row_of_field(ed, 1));
    const walk_key* key = find_walk_key(con_read_key());
    // A message lasts until the next key, but for one that puts the screen back as it was.
    walk_message note = std::move(ed.message);
    ed.message = {};
    if (key && key->keeps_message) ed.message = note;
    if (key && key->action) key->action(ed);
    prompt("");
}
