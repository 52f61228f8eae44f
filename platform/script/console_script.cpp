// The scripted back end: keys from a list, and inspection of the screen model.
#include "console_script.h"

#include "console_internal.h"
#include "cp437.h"

#include <cstdio>
#include <map>
#include <stdexcept>

// The keys of the current session and how many have been handed out; the hook to call
// before each; the size of the terminal the session stands for. Set by con_use_script,
// advanced by script_wait_key, the size changed by con_script_resize.
static std::vector<int> script_keys;
static std::size_t script_used = 0;
static key_wait_hook script_hook;
static int script_columns = screen_width;
static int script_rows = screen_height;

/* ---- Key scripts ---- */

// The function keys with Shift, Ctrl and Alt: {ShiftF1}..{ShiftF10}, {CtrlF1}.., {AltF1}..
static void add_modified_function_keys(std::map<std::string, int>& names) {
    for (int n = 1; n <= 10; ++n) {
        names["ShiftF" + std::to_string(n)] = script_ext(scan_shift_f1 + n - 1);
        names["CtrlF" + std::to_string(n)] = script_ext(scan_ctrl_f1 + n - 1);
        names["AltF" + std::to_string(n)] = script_ext(scan_alt_f1 + n - 1);
    }
}

static std::map<std::string, int> make_key_names() {
    std::map<std::string, int> names = {
        {"Enter", key_return},         {"Esc", key_esc},
        {"Tab", 9},                    {"Bksp", key_backspace},
        {"CtrlJ", key_line_feed},      {"Up", script_ext(scan_up)},
        {"Down", script_ext(scan_down)}, {"Left", script_ext(scan_left)},
        {"Right", script_ext(scan_right)}, {"PgUp", script_ext(scan_pgup)},
        {"PgDn", script_ext(scan_pgdn)}, {"Home", script_ext(scan_home)},
        {"End", script_ext(scan_end)},   {"Ins", script_ext(scan_ins)},
        {"Del", script_ext(scan_del)},   {"F1", script_ext(scan_f1)},
        {"F2", script_ext(scan_f1 + 1)}, {"F3", script_ext(scan_f1 + 2)},
        {"F4", script_ext(scan_f1 + 3)}, {"F5", script_ext(scan_f1 + 4)},
        {"F6", script_ext(scan_f1 + 5)}, {"F7", script_ext(scan_f1 + 6)},
        {"F8", script_ext(scan_f1 + 7)}, {"F9", script_ext(scan_f1 + 8)},
        {"F10", script_ext(scan_f1 + 9)}, {"Break", script_break},
        {"F11", script_ext(scan_f11)},   {"F12", script_ext(scan_f12)},
        {"ShiftF3", script_ext(scan_shift_f3)}, {"CtrlHome", script_ext(scan_ctrl_home)}, {"CtrlEnd", script_ext(scan_ctrl_end)},
        {"CtrlLeft", script_ext(scan_ctrl_left)}, {"CtrlRight", script_ext(scan_ctrl_right)},
        {"CtrlPgUp", script_ext(scan_ctrl_pgup)}, {"CtrlPgDn", script_ext(scan_ctrl_pgdn)},
        {"ShiftTab", script_ext(scan_back_tab)},
    };
    add_modified_function_keys(names);
    // {CtrlA} to {CtrlZ}: the control codes 1 to 26.
    for (char c = 'A'; c <= 'Z'; ++c) names[std::string("Ctrl") + c] = c - 'A' + 1;
    return names;
}

static const std::map<std::string, int>& key_names() {
    static const std::map<std::string, int> names = make_key_names();
    return names;
}

// The length of a well-formed UTF-8 sequence of two or more bytes at text[at], and its
// code point; 0 where the bytes are no such sequence.
static std::size_t utf8_sequence(const std::string& text, std::size_t at, char32_t& cp) {
    unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (lead >= 0xF5) length = 0;
    if (length == 0 || at + length > text.size()) return 0;
    cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (next & 0x3F);
    }
    return length;
}

std::vector<int> con_keys(const std::string& text) {
    std::vector<int> keys;
    for (std::size_t at = 0; at < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[at]);
        if (c == '{') {
            if (at + 1 < text.size() && text[at + 1] == '{') {
                keys.push_back('{');
                at += 2;
                continue;
            }
            std::size_t close = text.find('}', at);
            if (close == std::string::npos) throw std::invalid_argument("key script: unclosed { in " + text);
            std::string name = text.substr(at + 1, close - at - 1);
            auto found = key_names().find(name);
            if (found == key_names().end()) throw std::invalid_argument("key script: no key named {" + name + "}");
            keys.push_back(found->second);
            at = close + 1;
            continue;
        }
        // A character typed as UTF-8 stands for its code page 437 byte, so that a test
        // can write "é"; any other byte stands for itself.
        char32_t cp = 0;
        std::size_t length = c >= 0x80 ? utf8_sequence(text, at, cp) : 0;
        int code = length ? cp437_from_unicode(cp) : -1;
        if (length && code >= 0) {
            keys.push_back(code);
            at += length;
        } else {
            keys.push_back(c);
            ++at;
        }
    }
    return keys;
}

/* ---- The session ---- */

static int script_wait_key();

[[noreturn]] static void script_end(int code) { throw program_ended{code}; }

static void script_terminal_size(int& columns, int& rows) {
    columns = script_columns;
    rows = script_rows;
}

// Keys from the list; the screen is the model alone, and bells are only counted.
static const console_backend script_backend = {
    script_wait_key, nullptr, nullptr, nullptr, nullptr, nullptr, script_end, nullptr, script_terminal_size,
};

void con_use_script(const std::vector<int>& keys, key_wait_hook hook, int columns, int rows) {
    con_choose_backend(&script_backend);
    con_reset_state();
    script_keys = keys;
    script_used = 0;
    script_hook = std::move(hook);
    script_columns = columns;
    script_rows = rows;
}

void con_script_resize(int columns, int rows) {
    script_columns = columns;
    script_rows = rows;
    con_terminal_resized(columns, rows);
}

script_state con_script_state() { return {script_used, script_keys.size()}; }

// A key wait is where the terminal would draw: the view shown then is kept, as the
// terminal keeps it.
static int script_wait_key() {
    for (;;) {
        con_check_break();
        con_view_shown(con_view_of(script_columns, script_rows));
        if (script_hook) script_hook(script_used);
        con_check_break();  // the hook may have raised one
        if (con_ending_pending()) {  // or asked for the end
            if (con_ending_taken()) return key_ended;
            con_end_as_asked();
        }
        if (con_take_resize()) return key_resized;  // the hook may have resized the terminal
        if (script_used >= script_keys.size()) throw keys_exhausted{};
        int entry = script_keys[script_used++];
        if (entry == script_break) {
            con_raise_break();
            continue;
        }
        if (entry >= script_ext_base) return script_ext_base + ((entry - script_ext_base) & 0xFF);
        return entry & 0xFF;
    }
}

/* ---- Inspection ---- */

static void check_cell(int col, int row) {
    if (col < 1 || col > con_model.width || row < 1 || row > con_model.height)
        throw std::out_of_range("no screen cell (" + std::to_string(col) + ", " + std::to_string(row) + ")");
}

screen_cell con_cell(int col, int row) {
    check_cell(col, row);
    const std::size_t at = con_model.at(col, row);
    return {con_model.ch[at], con_model.attr[at]};
}

std::string con_row_text(int row, int from_col, int to_col) {
    check_cell(from_col, row);
    check_cell(to_col, row);
    std::string text;
    for (int col = from_col; col <= to_col; ++col) text += static_cast<char>(con_model.ch[con_model.at(col, row)]);
    return text;
}

std::string con_row_text(int row) { return con_row_text(row, 1, con_model.width); }

int con_cursor_col() { return con_model.cursor_col(); }
int con_cursor_row() { return con_model.cursor_row(); }

/* ---- The terminal's view ---- */

script_view con_script_view() {
    const console_view view = con_view_of(script_columns, script_rows);
    script_view shown;
    shown.shown = view.shown;
    if (!view.shown) return shown;
    shown.first_row = view.first_row;
    shown.mark_above = view.mark_above;
    shown.mark_below = view.mark_below;
    for (int row = 1; row <= view.rows; ++row) {
        std::string text;
        for (int col = 1; col <= con_model.width; ++col) {
            unsigned char ch, attr;
            view.cell(col, row, ch, attr);
            text += static_cast<char>(ch);
        }
        shown.rows.push_back(text);
    }
    shown.cursor_row = con_model.cursor_row() - view.first_row + 1;
    return shown;
}
int con_bell_count() { return con_model.bell_count; }
std::string con_title() { return con_current_title(); }

// Rows as their glyphs between bars; below a row whose attributes are not all the normal
// one, its runs of equal attribute as "from-to:attribute" in hexadecimal.
std::string con_dump() {
    std::string out;
    char buf[128];
    std::snprintf(buf, sizeof buf, "window (%d,%d)-(%d,%d) cursor (%d,%d) attribute %02X\n", con_model.win_left,
                  con_model.win_top, con_model.win_right, con_model.win_bottom, con_cursor_col(), con_cursor_row(),
                  con_model.attribute);
    out += buf;
    const console_model& m = con_model;
    for (int row = 1; row <= m.height; ++row) {
        std::snprintf(buf, sizeof buf, "%2d|", row);
        out += buf;
        bool plain = true;
        for (int col = 1; col <= m.width; ++col) {
            out += cp437_utf8(m.ch[m.at(col, row)]);
            if (m.attr[m.at(col, row)] != normal_attribute) plain = false;
        }
        out += "|\n";
        if (plain) continue;
        out += "   attr";
        for (int col = 1; col <= m.width;) {
            int end = col;
            while (end < m.width && m.attr[m.at(end + 1, row)] == m.attr[m.at(col, row)]) ++end;
            std::snprintf(buf, sizeof buf, " %d-%d:%02X", col, end, m.attr[m.at(col, row)]);
            out += buf;
            col = end + 1;
        }
        out += "\n";
    }
    return out;
}
