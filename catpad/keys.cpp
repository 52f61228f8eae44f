// Find, go to, undo and redo, and leaving without saving.
#include "keys.h"

#include "buffer.h"
#include "console.h"
#include "history.h"
#include "screen.h"
#include "search.h"
#include "walk.h"

#include <vector>

// The longest text typed for a find or a go-to.
constexpr std::size_t max_search_length = 39;

// The text of the last find, offered at the next.
static std::string last_find;

void keys_reset() { last_find.clear(); }

// Asks on row 24, after the label, for a text, offering one: Enter alone takes the one
// offered. False when Esc abandoned the question or nothing was given.
static bool ask_on_message_row(const std::string& label, const std::string& offered, std::string& answer) {
    intensevideo();
    con_goto(1, message_row);
    con_clear_eol();
    con_goto(2, message_row);
    con_put_text(label);
    int col = 2 + static_cast<int>(label.size());
    con_put_text(offered);
    con_goto(col, message_row);
    bool taken = con_read_line_cancel(max_search_length, answer);
    regularvideo();
    if (!taken) return false;
    if (answer.empty()) answer = offered;
    return !answer.empty();
}

static void not_found(const std::string& message) {
    walk_note = message;
    beep();
}

void find_key(int direction) {
    std::string text;
    if (!ask_on_message_row("Find: ", last_find, text)) return;
    last_find = text;
    int n = find_data_line(text, buf_pos, direction);
    if (n < 0) {
        not_found("Not found: " + text);
        return;
    }
    int f = first_field_holding(buffer[n], text);
    if (f > 0) field = f;
    go_to_line(n);
}

static bool all_digits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The most digits a line number is read with; more are no line of any file.
constexpr std::size_t max_number_digits = 9;

void go_to_key() {
    std::string text;
    if (!ask_on_message_row("Go to line number or first word: ", "", text)) return;
    int n;
    if (all_digits(text))
        n = text.size() <= max_number_digits ? nth_data_line(std::stoi(text)) : -1;
    else
        n = data_line_with_word(text, buf_pos);
    if (n < 0) {
        not_found("No data line " + text);
        return;
    }
    go_to_line(n);
}

void first_line_key() {
    if (first_data_line != buf_pos) go_to_line(first_data_line);
}

void last_line_key() {
    int n = last_data_line();
    if (n >= 0 && n != buf_pos) go_to_line(n);
}

// Puts one side of a change into the file and shows its line with the field cursor on
// the field that was edited.
static void apply_change(const field_change& step, const std::string& text) {
    buffer_set_line(step.line_no, text);
    field = step.field_no;
    go_to_line(step.line_no);
}

void undo_key() {
    field_change step;
    if (!history_undo(step)) {
        beep();
        return;
    }
    apply_change(step, step.before);
}

void redo_key() {
    field_change step;
    if (!history_redo(step)) {
        beep();
        return;
    }
    apply_change(step, step.after);
}

bool ask_leave() {
    text_info before = con_text_info();
    std::vector<unsigned char> saved;
    con_save_rect(1, message_row, screen_width, message_row, saved);
    intensevideo();
    con_goto(1, message_row);
    con_clear_eol();
    con_goto(2, message_row);
    con_put_text("Leave " + filename + " without saving (Y/N)?");
    int key = con_get_key();
    if (key == 0) con_get_key();
    con_restore_rect(1, message_row, screen_width, message_row, saved);
    con_goto(before.curx, before.cury);
    con_set_attr(before.attribute);
    return key == 'y' || key == 'Y';
}

void leave_key() {
    if (ask_leave()) leave_unsaved = true;
}
