// The keys of the walk.
#include "key_table.h"

#include "console.h"
#include "field_edit.h"
#include "help.h"
#include "keys.h"
#include "moves.h"
#include "table_keys.h"

// The control keys of the walk.
constexpr int key_ctrl_c = 3;
// Ctrl with a letter gives the letter's place in the alphabet: G is the 7th letter, so Ctrl-G
// arrives as 7, below the printable characters.
constexpr int key_ctrl_g = 7;
constexpr int key_ctrl_q = 17;
constexpr int key_ctrl_r = 18;
constexpr int key_ctrl_u = 21;
constexpr int key_ctrl_z = 26;
// The scan codes of F1 to F10 run without a gap, so F2, F3 and F5 are counted from F1; F12 lies
// outside that run and has its own constant.
constexpr int scan_f2 = scan_f1 + 1;
constexpr int scan_f3 = scan_f1 + 2;
constexpr int scan_f5 = scan_f1 + 4;

// Declared ahead because the F1 row of the table takes its address.
static void help_key(editor_state& ed);

// F4, F8 and Shift-F8 are the table view's (table_keys.h).
static const walk_key keys[] = {
    {key_ext(scan_pgdn), "PgDn", "next data line; past the last one the file is saved", next_line_key},
    {key_ext(scan_pgup), "PgUp", "previous data line", previous_line_key},
    {key_ext(scan_up), "Up", "previous field", previous_field_key},
    {key_ext(scan_down), "Down", "next field", next_field_key},
    {key_esc, "Esc", "type a new value for the field (Esc again cancels)", field_edit},
    {key_ext(scan_f1), "F1", "this help", help_key, true},
    {key_ext(scan_f2), "F2", "save the file now and stay at the line", save_now_key},
    {key_ext(scan_f3), "F3", "find a text in the data lines, forwards", find_forward_key},
    {key_ext(scan_shift_f3), "Shift-F3", "find a text in the data lines, backwards", find_backward_key},
    {key_ext(scan_f5), "F5", "table view of every data line (F5 or Esc back)", table_view_key},
    {key_ctrl_g, "Ctrl-G", "go to a data line by its number or first word", go_to_key},
    {key_ext(scan_ctrl_home), "Ctrl-Home", "first data line", first_line_key},
    {key_ext(scan_ctrl_end), "Ctrl-End", "last data line", last_line_key},
    {key_ctrl_u, "Ctrl-U", "undo the last field edit", undo_key},
    {key_ctrl_r, "Ctrl-R", "redo the field edit undone", redo_key},
    {key_ctrl_q, "Ctrl-Q", "leave the file without saving", leave_key},
    {key_ctrl_c, "Ctrl-C", "end the program (asks first if edits are unsaved)", nullptr},
    {key_ext(scan_f12), "F12", "next disk of a drive's set of disks", nullptr},
    {key_ctrl_z, "Ctrl-Z", "suspend the program (fg brings it back)", nullptr},
};

// The span views the static table itself, so it stays valid for the whole run.
std::span<const walk_key> walk_keys() { return keys; }

// Compares row by row and returns the first match, so a code entered twice would only reach its
// earlier row. A row found may still have a null action, as Ctrl-C has: test it before calling.
const walk_key* find_walk_key(int code) {
    for (const walk_key& key : keys)
        if (key.code == code) return &key;
    return nullptr;
}

// The column where a key's text begins, counted from the key's.
constexpr std::size_t key_column_width = 12;

std::vector<std::string> key_help_lines() {
    std::vector<std::string> lines;
    for (const walk_key& key : keys) {
        std::string name = key.name;
        // Pads the name to 12 characters, so "PgDn" gets 8 blanks; a name of 12 or more would
        // touch its text or be cut.
        name.resize(key_column_width, ' ');
        lines.push_back(name + key.help);
    }
    return lines;
}

std::string catpad_key_list() {
    std::string text;
    for (const std::string& line : key_help_lines()) text += "  " + line + "\n";
    return text;
}

// Builds the lines from the table at each press, so the window shows every row.
static void help_key(editor_state& ed) { show_help(ed, key_help_lines()); }
