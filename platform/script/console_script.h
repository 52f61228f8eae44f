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

// Entries of a key script. A value 0-255 is a key code; script_ext(scan) is an extended
// key (read as 0, then scan); script_break is a Ctrl-C at that point of the script.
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

// Starts a scripted session: the screen model is reset (blank, normal attribute, whole
// window, cursor at (1, 1), no break handler, no key filter, bell count 0, no title) and
// keys are taken from the script.
void con_use_script(const std::vector<int>& keys, key_wait_hook hook = {});
script_state con_script_state();

// Makes a break pending, as if Ctrl-C had been pressed now (for a hook to call).
void con_raise_break();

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
// The characters of a screen row (80 bytes, code page 437), or of columns from..to.
std::string con_row_text(int row);
std::string con_row_text(int row, int from_col, int to_col);
// The cursor in screen coordinates.
int con_cursor_col();
int con_cursor_row();
int con_bell_count();
// The title last given with con_set_title ("" when none was).
std::string con_title();
// The whole screen as text with row numbers, and the attributes of each row, for
// failure messages.
std::string con_dump();
