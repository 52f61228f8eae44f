// Changing the file from the table view.
#include "table_edit.h"

#include "buffer.h"
#include "check_words.h"
#include "console.h"
#include "editor.h"
#include "field_edit.h"
#include "history.h"
#include "save.h"
#include "screen.h"
#include "table_view.h"
#include "words.h"

#include <string_view>
#include <vector>

/* ---- Questions on the bottom row ---- */

// Shows the label on the bottom row in the intense colours and the text offered after it,
// and reads a value there: Enter takes it (Enter alone the text offered), Esc abandons it
// (false), Backspace takes back a character, the first character typed replaces the text
// offered. At max_value_length characters each one more gives the bell and the row above
// says so until Backspace makes room, as the walk's value input does.
static bool ask_value(const std::string& label, const std::string& offered, std::string& value) {
    int bottom = 0, width = 0, start = 0;
    bool full_said = false;
    std::vector<unsigned char> row_above;
    value.clear();
    // The label and what is typed (or the text offered before anything is), the cursor
    // after it; again at the new bottom row after a resize.
    auto show = [&] {
        bottom = table_bottom_row();
        width = con_screen_size().columns;
        con_goto(1, bottom);
        con_set_attr(intense_color);
        con_clear_eol();
        con_goto(2, bottom);
        con_put_text(label.substr(0, width / 2));
        start = con_text_info().curx;
        const std::string& text = value.empty() ? offered : value;
        con_put_text(text.substr(0, width - start - 1));
        con_goto(value.empty() ? start : start + static_cast<int>(std::min<std::size_t>(value.size(), width - start - 1)),
                 bottom);
    };
    show();
    for (;;) {
        const int key = con_read_key();
        if (key == key_resized) {
            full_said = false;
            show();
            continue;
        }
        if (key == key_return || key == key_line_feed) {
            if (value.empty()) value = offered;
            return true;
        }
        if (key == key_esc) return false;
        if (key == key_backspace) {
            if (!value.empty()) value.pop_back();
            if (full_said) {
                con_restore_rect(1, bottom - 1, width, bottom - 1, row_above);
                full_said = false;
            }
            show();
            continue;
        }
        if (key >= key_ext_base || key < ' ' || key == 127) continue;
        if (value.size() >= max_value_length) {
            beep();
            if (!full_said) {
                con_save_rect(1, bottom - 1, width, bottom - 1, row_above);
                con_goto(1, bottom - 1);
                con_set_attr(error_color);
                con_clear_eol();
                con_goto(2, bottom - 1);
                con_put_text(value_full_message);
                full_said = true;
                show();
            }
            continue;
        }
        value += static_cast<char>(key);
        show();
    }
}

// Asks a question of one key on the bottom row; true for Y.
static bool ask_yes(const std::string& question) {
    const int bottom = table_bottom_row();
    con_goto(1, bottom);
    con_set_attr(intense_color);
    con_clear_eol();
    con_goto(2, bottom);
    con_put_text(question.substr(0, con_screen_size().columns - 2));
    int key;
    while ((key = con_read_key()) == key_resized) {
        // The question goes to the new bottom row.
        con_goto(1, table_bottom_row());
        con_clear_eol();
        con_goto(2, table_bottom_row());
        con_put_text(question.substr(0, con_screen_size().columns - 2));
    }
    return key == 'y' || key == 'Y';
}

/* ---- Changes ---- */

// Puts the changes into the file and on the grid: each change is followed as it is
// made, so that the grid costs about the lines changed.
static void put_changes(editor_state& ed, table_view& tv, const std::vector<field_change>& changes, bool undo) {
    grid_step step;
    for (const field_change& change : changes) {
        const std::string before = ed.file.buffer[change.line_no];
        buffer_set_line(ed.file, change.line_no, undo ? change.before : change.after);
        follow_grid_change(ed.file, tv.grid, change.line_no, before, step);
    }
    finish_step(ed, tv, step);
}

static void refuse(table_view& tv, const std::string& why) {
    if (!why.empty()) tv.note = {why, error_color};
    beep();
}

// The split words of the line of a row.
static std::vector<line_word> row_words(const editor_state& ed, const table_view& tv, int row) {
    return split_line(ed.file.buffer[tv.grid.rows[row]]);
}

static bool row_has_field(const editor_state& ed, const table_view& tv, int row, int column) {
    return column >= 1 && static_cast<int>(row_words(ed, tv, row).size()) - 2 >= column;
}

void edit_cell_key(editor_state& ed, table_view& tv) {
    if (!row_has_field(ed, tv, tv.row, tv.column)) {
        beep();
        return;
    }
    const int line_no = tv.grid.rows[tv.row];
    const std::string& line = ed.file.buffer[line_no];
    const std::string key = cell_text(row_words(ed, tv, tv.row), key_column);
    std::string typed;
    if (!ask_value(column_header(tv.grid, tv.column) + " of " + key + ": ", "", typed)) return;
    // Enter alone offers nothing here: it is the empty value, as in the walk.
    std::string edited, refusal;
    if (!edit_field_text(line, tv.column, typed, edited, refusal)) {
        refuse(tv, refusal);
        return;
    }
    if (edited == line) return;
    const field_change change{line_no, tv.column, line, edited};
    history_record(ed.history, change);
    put_changes(ed, tv, {change}, false);
}

void replace_column_key(editor_state& ed, table_view& tv) {
    if (tv.grid.columns < 1) {
        beep();
        return;
    }
    const int column = tv.column;
    const std::string header = column_header(tv.grid, column);
    std::string old_value, new_value;
    const std::string offered = cell_text(row_words(ed, tv, tv.row), column);
    if (!ask_value("Replace in " + header + ": ", offered, old_value)) return;
    if (!ask_value("Replace " + old_value + " in " + header + " with: ", "", new_value)) return;
    std::vector<field_change> changes;
    int held = 0, refused = 0;
    std::string refusal;
    // Each row's words only up to the column's field and the word after it (without
    // which the line has no such field), as spans: the search reads every row.
    std::vector<word_span> words;
    for (int line_no : tv.grid.rows) {
        const std::string& line = ed.file.buffer[line_no];
        // A field that holds the value holds its text: a line without it is passed over.
        if (std::string_view(line).find(old_value) == std::string_view::npos) continue;
        check_word_spans(line, words, column + 2);
        if (static_cast<int>(words.size()) - 2 < column ||
            std::string_view(line).substr(words[column].start, words[column].end - words[column].start) != old_value)
            continue;
        ++held;
        std::string edited, why;
        if (!edit_field_text(line, column, new_value, edited, why)) {
            if (refused++ == 0) refusal = why.empty() ? "the value does not fit the line" : why;
            continue;
        }
        if (edited != line) changes.push_back({line_no, column, line, edited, !changes.empty()});
    }
    if (changes.empty()) {
        if (held == 0)
            refuse(tv, "No line holds " + old_value + " in " + header);
        else if (refused > 0)
            refuse(tv, "No line can take it: " + refusal);
        else
            tv.note = {"Nothing changes", intense_color};
        return;
    }
    const std::string count = std::to_string(changes.size()) + (changes.size() == 1 ? " line changes" : " lines change");
    std::string question = count;
    if (refused > 0) question += " (" + std::to_string(refused) + " cannot: " + refusal + ")";
    if (!ask_yes(question + ". Y: Replace  other key: Cancel")) return;
    history_record(ed.history, changes.front());
    for (std::size_t i = 1; i < changes.size(); ++i) history_record(ed.history, changes[i]);
    put_changes(ed, tv, changes, false);
    tv.note = {"Replaced in " + count.substr(0, count.find(' ')) + (changes.size() == 1 ? " line" : " lines"),
               intense_color};
}

// Shows the line and field of a step's last change.
static void take_step(editor_state& ed, table_view& tv, const std::vector<field_change>& step, bool undo) {
    if (step.empty()) {
        beep();
        return;
    }
    put_changes(ed, tv, step, undo);
    put_cursor(tv, row_of_line(tv.grid, step.back().line_no), step.back().field_no);
}

void table_undo_key(editor_state& ed, table_view& tv) { take_step(ed, tv, history_undo_step(ed.history), true); }
void table_redo_key(editor_state& ed, table_view& tv) { take_step(ed, tv, history_redo_step(ed.history), false); }

void table_save_key(editor_state& ed, table_view& tv) {
    // The save asks its questions (a failed save) on the walk's screen, as in the walk.
    con_end_whole_terminal();
    save_now(ed);
    con_begin_whole_terminal();
    tv.note = ed.message;
    ed.message = {};
}
