// The scripted console: the back end that tests run programs against in-process.
//
// Keys come from a list that the test gives; a hook is called every time the program
// waits for a key, so that a test can look at the screen or change files between keys.
// When the keys run out, the wait throws keys_exhausted; platform_exit throws
// program_ended. Neither is ever thrown by the terminal back end. Before either back end
// is chosen the console keeps its model only: a key wait ends the process with exit status
// 1 (nobody can type) and platform_exit ends the process.
//
// This back end is a library of its own that only the tests, the fuzzers and the
// benchmarks link; the programs never carry it.
#pragma once

#include "console.h"

#include <functional>
#include <string>
#include <vector>

// Entries of a key script. A value 0-255 is a key code; key_ext(scan) (script_ext, the
// same) is an extended key, handed out whole by con_read_key and as 0, then scan, by
// con_get_key; script_break is a Ctrl-C at that point of the script.
constexpr int script_ext_base = key_ext_base;
constexpr int script_break = -1;
constexpr int script_ext(int scan) { return key_ext(scan); }

// Builds a key script from text: plain characters stand for themselves; names in braces
// stand for keys: {Enter} {Esc} {Tab} {Bksp} {CtrlJ} {Up} {Down} {Left} {Right} {PgUp}
// {PgDn} {Home} {End} {Ins} {Del} {F1}..{F12} {ShiftF1}..{ShiftF10} {CtrlF1}..{CtrlF10}
// {AltF1}..{AltF10} {CtrlHome} {CtrlEnd} {CtrlLeft} {CtrlRight} {CtrlPgUp} {CtrlPgDn}
// {ShiftTab} {Break}, and {CtrlA}..{CtrlZ} for the control codes 1 to 26; {{ is a brace. A character written
// in UTF-8 ("é") stands for its code page 437 byte where it has one. An unknown name or an
// unclosed brace throws std::invalid_argument.
std::vector<int> con_keys(const std::string& text);

// The number of keys the script has handed out so far, and how many there are in all.
struct script_state {
    std::size_t keys_used;
    std::size_t keys_total;
};

// Called before each key is taken from the script, with the number of keys used so far.
using key_wait_hook = std::function<void(std::size_t keys_used)>;

// Starts a scripted session: the console is as at a program's start (the 80 x 25 screen
// blank in the normal attribute, whole window, cursor at (1, 1), no break handler, no
// key filter, no key half pending, bell count 0, no title, no whole-terminal view, no
// row kept in view), whatever a session before left, and keys are taken from the script.
// The session stands for a terminal of columns x rows (con_script_view shows what it
// shows; the whole-terminal view takes its size).
void con_use_script(const std::vector<int>& keys, key_wait_hook hook = {}, int columns = screen_width,
                    int rows = screen_height);
script_state con_script_state();

// Changes the size of the session's terminal (for a hook to call): in the whole-terminal
// view the screen takes it and the next key wait hands out key_resized.
void con_script_resize(int columns, int rows);

// Makes a break pending, as if Ctrl-C had been pressed now (for a hook to call).
void con_raise_break();
// Asks for the program's end, as SIGHUP or SIGTERM (sig) would now, or a terminal gone
// away (0); for a hook to call. The first one asked counts.
void con_raise_ending(int sig);

struct program_ended {
    int code;
};
struct keys_exhausted {};

/* ---- Inspection (screen coordinates, from (1, 1)) ---- */

struct screen_cell {
    unsigned char ch;
    unsigned char attr;
};
screen_cell con_cell(int col, int row);
// The characters of a screen row (80 bytes, code page 437, or the whole-terminal
// view's width), or of columns from..to.
std::string con_row_text(int row);
std::string con_row_text(int row, int from_col, int to_col);
// The cursor in screen coordinates.
int con_cursor_col();
int con_cursor_row();

// What the session's terminal shows of the screen now: on a terminal of 80 x 24 the 24
// rows in view (code page 437 bytes, the marks included), the screen row on its first
// row, and the cursor's row on it. The view that the last key wait showed decides where
// the screen alone does not, as on the terminal.
struct script_view {
    bool shown = false;            // false: the terminal shows the message of a small one
    int first_row = 1;             // the screen row on the terminal's first row
    std::vector<std::string> rows; // the terminal's rows, from its first
    bool mark_above = false;       // the up arrow in the top right cell
    bool mark_below = false;       // the down arrow in the bottom right cell
    int cursor_row = 0;            // the cursor's row on the terminal
};
script_view con_script_view();
int con_bell_count();
// The title last given with con_set_title ("" when none was).
std::string con_title();
// The whole screen as text with row numbers, and the attributes of each row, for
// failure messages.
std::string con_dump();
