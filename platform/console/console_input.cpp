// Keys and line input, over whichever back end gives the keys.
#include "console_internal.h"

#include <cstdio>

// The scan code of an extended key whose 0 was handed out and whose second code was not
// read yet; -1 when there is none. Set and cleared by con_get_key.
static int pending_scan = -1;

// The program's key filter; null when every key goes to the program.
static key_filter current_filter = nullptr;

void con_reset_input() {
    pending_scan = -1;
    current_filter = nullptr;
}

void con_set_key_filter(key_filter filter) { current_filter = filter; }
key_filter con_key_filter() { return current_filter; }

int con_wait_key() {
    if (con_backend) {
        for (;;) {
            // An end asked for while the program worked is handed out at once.
            const int key = con_ending_pending() && con_ending_taken() ? key_ended : con_backend->wait_key();
            const int passed = current_filter ? current_filter(key) : key;
            if (passed >= 0) return passed;
        }
    }
    // No back end chosen: there is nobody to type.
    std::fputs("console: a key was awaited before a screen was chosen\n", stderr);
    platform_exit(1);
}

int con_get_key() {
    con_enter(true);
    if (pending_scan >= 0) {
        int scan = pending_scan;
        pending_scan = -1;
        return scan;
    }
    int key = con_wait_key();
    while (key == key_resized) key = con_wait_key();  // no DOS pair stands for it
    if (key == key_ended) return key;  // nor for this one: it comes whole
    if (key >= key_ext_base) {
        pending_scan = key - key_ext_base;
        return 0;
    }
    return key;
}

int con_read_key() {
    con_enter(true);
    if (pending_scan >= 0) {  // a caller of con_get_key left the second code unread
        int scan = pending_scan;
        pending_scan = -1;
        return key_ext(scan);
    }
    return con_wait_key();
}

int con_read_key_echo() {
    int key = con_read_key();
    if (key < key_ext_base) con_put_char(key);
    return key;
}

int con_get_key_echo() {
    bool second_code = pending_scan >= 0;
    int key = con_get_key();
    if (!second_code && key != 0) con_put_char(key);
    return key;
}

// Takes back the character before the cursor: one position back in reading order (to the
// end of the row above from column 1, where a wrapped line goes on), and a blank there.
// The blank goes straight into the cell: writing it would wrap or scroll again.
static void erase_back() {
    console_model& m = con_model;
    if (m.cur_x > 1) {
        --m.cur_x;
    } else if (m.cur_y > 1) {
        --m.cur_y;
        m.cur_x = m.win_right - m.win_left + 1;
    } else {
        return;
    }
    m.ch[m.at(m.cursor_col(), m.cursor_row())] = ' ';
    m.attr[m.at(m.cursor_col(), m.cursor_row())] = static_cast<unsigned char>(m.attribute);
}

// Reads a line as con_read_line does; with esc_cancels, Esc ends it and gives false.
static bool read_line(std::size_t max_length, bool esc_cancels, std::string& line) {
    line.clear();
    for (;;) {
        int key = con_read_key();
        if (key >= key_ext_base) continue;  // an extended key
        if (key == key_return || key == key_line_feed) return true;
        if (key == key_esc && esc_cancels) {
            line.clear();
            return false;
        }
        if (key == key_backspace) {
            if (!line.empty()) {
                line.pop_back();
                erase_back();
            }
            continue;
        }
        // Other control codes (Esc, Tab, ...) are not part of a typed line.
        if (key < 32 || key == 127) continue;
        if (line.size() >= max_length) {
            con_put_char(key_bell);
            continue;
        }
        line += static_cast<char>(key);
        con_put_char(key);
    }
}

std::string con_read_line(std::size_t max_length) {
    std::string line;
    read_line(max_length, false, line);
    return line;
}

bool con_read_line_cancel(std::size_t max_length, std::string& line) { return read_line(max_length, true, line); }
