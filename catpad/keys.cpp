// Find, go to, undo and redo, saving now, and leaving without saving.
#include "keys.h"

#include "buffer.h"
#include "console.h"
#include "editor.h"
#include "history.h"
#include "save.h"
#include "screen.h"
#include "search.h"

#include <vector>

// The longest text typed for a find or a go-to.
constexpr std::size_t max_search_length = 39;

// Asks on row 24, after the label, for a text, offering one: Enter alone takes the one
// offered. False when Esc abandoned the question or nothing was given.
static bool ask_on_message_row(const std::string& label, const std::string& offered, std::string& answer) {
    intense_video();
    con_goto(1, message_row);
    con_clear_eol();
    con_goto(2, message_row);
    con_put_text(label);
    int col = 2 + static_cast<int>(label.size());
    con_put_text(offered);
    con_goto(col, message_row);
    bool taken = con_read_line_cancel(max_search_length, answer);
    regular_video();
    if (!taken) return false;
    if (answer.empty()) answer = offered;
    return !answer.empty();
}

static void not_found(editor_state& ed, const std::string& message) {
    ed.message = {message, error_color};
    beep();
}

static void find_key(editor_state& ed, search_direction direction) {
    std::string text;
    if (!ask_on_message_row("Find: ", ed.last_find, text)) return;
    ed.last_find = text;
    int n = find_data_line(ed, text, ed.file.buf_pos, direction);
    if (n < 0) {
        not_found(ed, "Not found: " + text);
        return;
    }
    int holding = first_field_holding(ed.file.buffer[n], text);
    if (holding > 0) ed.field = holding;
    go_to_line(ed, n);
}

void find_forward_key(editor_state& ed) { find_key(ed, search_direction::forward); }
void find_backward_key(editor_state& ed) { find_key(ed, search_direction::backward); }

static bool all_digits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The most digits a line number is read with; more are no line of any file.
constexpr std::size_t max_number_digits = 9;

void go_to_key(editor_state& ed) {
    std::string text;
    if (!ask_on_message_row("Go to line number or first word: ", "", text)) return;
    int n;
    if (all_digits(text))
        n = text.size() <= max_number_digits ? nth_data_line(ed, std::stoi(text)) : -1;
    else
        n = data_line_with_word(ed, text, ed.file.buf_pos);
    if (n < 0) {
        not_found(ed, "No data line " + text);
        return;
    }
    go_to_line(ed, n);
}

void first_line_key(editor_state& ed) {
    if (ed.first_data_line != ed.file.buf_pos) go_to_line(ed, ed.first_data_line);
}

void last_line_key(editor_state& ed) {
    int n = last_data_line(ed);
    if (n >= 0 && n != ed.file.buf_pos) go_to_line(ed, n);
}

// Puts one side of a step's changes into the file and shows the line of its last change
// with the field cursor on the field that was edited; the bell when there is no step.
static void apply_step(editor_state& ed, const std::vector<field_change>& step, bool undo) {
    if (step.empty()) {
        beep();
        return;
    }
    for (const field_change& change : step) buffer_set_line(ed.file, change.line_no, undo ? change.before : change.after);
    ed.field = step.back().field_no;
    go_to_line(ed, step.back().line_no);
}

void undo_key(editor_state& ed) { apply_step(ed, history_undo_step(ed.history), true); }

void redo_key(editor_state& ed) { apply_step(ed, history_redo_step(ed.history), false); }

void save_now_key(editor_state& ed) { save_now(ed); }

bool ask_leave(const editor_state& ed) {
    text_info before = con_text_info();
    std::vector<unsigned char> saved;
    con_save_rect(1, message_row, screen_width, message_row, saved);
    intense_video();
    con_goto(1, message_row);
    con_clear_eol();
    con_goto(2, message_row);
    con_put_text("Leave " + ed.file.filename + " without saving (Y/N)?");
    int key = con_read_key();
    con_restore_rect(1, message_row, screen_width, message_row, saved);
    con_goto(before.curx, before.cury);
    con_set_attr(before.attribute);
    return key == 'y' || key == 'Y';
}

void leave_key(editor_state& ed) {
    if (ask_leave(ed)) ed.leave_unsaved = true;
}
