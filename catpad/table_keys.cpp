// The keys of the table view: moving the cursor, reaching the findings, leaving.
#include "table_keys.h"

#include "console.h"
#include "screen.h"
#include "table_edit.h"
#include "table_view.h"

// Turns key codes into actions on the table view and runs the loop that shows it. Each pass of the
// loop draws the view, waits for a key, clears the old note and calls the action of the key's row
// in one table, from which the help text is built too. The actions share the state in the table
// view: moves go through put_cursor, which holds the cursor inside the grid and drops the finding
// reached, and leaving only sets a flag that the loop tests. On the way out the cursor's column
// and file line are handed back to the editor state.
constexpr int key_ctrl_r = 18;
// A control key's code is its letter's place in the alphabet: R is the 18th letter, U the 21st.
constexpr int key_ctrl_u = 21;
constexpr int scan_f2 = scan_f1 + 1;
constexpr int scan_f4 = scan_f1 + 3;
constexpr int scan_f5 = scan_f1 + 4;
constexpr int scan_f8 = scan_f1 + 7;
constexpr int scan_shift_f8 = scan_shift_f1 + 7;

/* ---- Moves ---- */

static int last_row(const table_view& tv) { return static_cast<int>(tv.grid.rows.size()) - 1; }

// The moves pass on row or column unchecked: at row 0 this asks for row -1 and put_cursor makes it
// 0.
static void up_key(editor_state&, table_view& tv) { put_cursor(tv, tv.row - 1, tv.column); }
static void down_key(editor_state&, table_view& tv) { put_cursor(tv, tv.row + 1, tv.column); }
static void left_key(editor_state&, table_view& tv) { put_cursor(tv, tv.row, tv.column - 1); }
static void right_key(editor_state&, table_view& tv) { put_cursor(tv, tv.row, tv.column + 1); }
// A page moves the rows shown by as many rows as the screen holds, and the cursor with them.
static void page_up_key(editor_state&, table_view& tv) {
    // The top may leave the grid here, even below 0; keep_cursor_in_view clamps it at the next
    // drawing.
    tv.top -= table_page_rows();
    put_cursor(tv, tv.row - table_page_rows(), tv.column);
}
static void page_down_key(editor_state&, table_view& tv) {
    tv.top += table_page_rows();
    put_cursor(tv, tv.row + table_page_rows(), tv.column);
}
static void home_key(editor_state&, table_view& tv) { put_cursor(tv, tv.row, 1); }
static void end_key(editor_state&, table_view& tv) { put_cursor(tv, tv.row, tv.grid.columns); }
static void first_row_key(editor_state&, table_view& tv) { put_cursor(tv, 0, 1); }
// With no rows last_row gives -1, which put_cursor turns into 0.
static void last_row_key(editor_state&, table_view& tv) { put_cursor(tv, last_row(tv), tv.column); }

/* ---- Findings ---- */

// Puts the cursor on a finding: its cell, or for a finding about the key or the whole
// line the row, the column staying.
static void reach_finding(table_view& tv, int i) {
    if (i < 0) {
        tv.note = {"No findings", error_color};
        beep();
        return;
    }
    const table_finding& f = tv.grid.findings[i];
    put_cursor(tv, f.row, f.column >= 1 ? f.column : tv.column);
    // Must follow put_cursor, which resets the finding to -1. The index lets the next F8 go on
    // from this finding even when several share a cell.
    tv.finding = i;
}

static void next_finding_key(editor_state&, table_view& tv) {
    const int count = static_cast<int>(tv.grid.findings.size());
    // From a finding already reached the step wraps: with 3 findings, index 2 goes to (2 + 1) % 3
    // = 0. Otherwise the search starts at the cursor's cell.
    reach_finding(tv, tv.finding >= 0 ? (tv.finding + 1) % count : next_finding(tv.grid, tv.row, tv.column));
}

static void previous_finding_key(editor_state&, table_view& tv) {
    const int count = static_cast<int>(tv.grid.findings.size());
    // Adding count first keeps the remainder from going negative: with 3 findings, index 0 goes to
    // (0 + 3 - 1) % 3 = 2.
    reach_finding(tv, tv.finding >= 0 ? (tv.finding + count - 1) % count : previous_finding(tv.grid, tv.row, tv.column));
}

/* ---- Leaving, and a new size ---- */

static void leave_key(editor_state&, table_view& tv) { tv.leave = true; }
// The screen has the terminal's new size: the next drawing fills it.
static void resized_key(editor_state&, table_view&) {}

// The order is that of the help, and codes must differ, since the search stops at the first match.
static const table_key keys[] = {
    {key_ext(scan_up), "Up", "the row above", up_key},
    {key_ext(scan_down), "Down", "the row below", down_key},
    {key_ext(scan_left), "Left", "the column to the left", left_key},
    {key_ext(scan_right), "Right", "the column to the right", right_key},
    {key_ext(scan_pgup), "PgUp", "a screen of rows up", page_up_key},
    {key_ext(scan_pgdn), "PgDn", "a screen of rows down", page_down_key},
    {key_ext(scan_home), "Home", "the first column", home_key},
    {key_ext(scan_end), "End", "the last column", end_key},
    {key_ext(scan_ctrl_home), "Ctrl-Home", "the first row and column", first_row_key},
    {key_ext(scan_ctrl_end), "Ctrl-End", "the last row", last_row_key},
    {key_ext(scan_f8), "F8", "the next finding of the check", next_finding_key},
    {key_ext(scan_shift_f8), "Shift-F8", "the previous finding", previous_finding_key},
    {key_return, "Enter", "type a new value for the cell (Esc cancels)", edit_cell_key},
    {key_ext(scan_f4), "F4", "replace a value in the column on every line", replace_column_key},
    {key_ctrl_u, "Ctrl-U", "undo the last edit or replace", table_undo_key},
    {key_ctrl_r, "Ctrl-R", "redo the step undone", table_redo_key},
    {key_ext(scan_f2), "F2", "save the file now", table_save_key},
    {key_ext(scan_f5), "F5", "back to the walk at the cursor's line", leave_key},
    {key_esc, "Esc", "back to the walk, as F5", leave_key},
};

// Kept out of the array so that the help gets no nameless line.
static const table_key resized = {key_resized, "", "", resized_key};

std::span<const table_key> table_keys() { return keys; }

const table_key* find_table_key(int code) {
    if (code == key_resized) return &resized;
    for (const table_key& key : keys)
        if (key.code == code) return &key;
    return nullptr;
}

// The column where a key's text begins, as in the walk's list.
constexpr std::size_t key_column_width = 12;

std::string table_key_list() {
    std::string text;
    for (const table_key& key : keys) {
        std::string name = key.name;
        // Pads the name to the column: "Shift-F8" gets 4 blanks. A name over 12 characters would
        // be cut.
        name.resize(key_column_width, ' ');
        text += "  " + name + key.help + "\n";
    }
    return text;
}

/* ---- The key loop ---- */

void table_view_key(editor_state& ed) {
    table_view tv;
    // Set before rebuild_grid, which keeps the view's column; the grid being empty still, it takes
    // the row from buf_pos.
    tv.column = ed.field;
    rebuild_grid(ed, tv);
    put_cursor(tv, row_of_line(tv.grid, ed.file.buf_pos), ed.field);
    con_begin_whole_terminal();
    while (!tv.leave) {
        draw_table(ed, tv);
        const int key = con_read_key();
        // Cleared only once a key has come, so the message stays readable during the wait, and
        // before the action, which may set a new one.
        tv.note = {};
        const table_key* entry = find_table_key(key);
        if (entry) entry->action(ed, tv);
    }
    con_end_whole_terminal();
    ed.field = tv.column;
    // The row is an index into the grid; its entry there is the line's index in the file buffer.
    // This needs at least one row.
    go_to_line(ed, tv.grid.rows[tv.row]);
}
