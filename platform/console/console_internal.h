// What the parts of the console share: the screen model, the back end in use, and the
// calls between the model and the back ends. Not for programs (they use console.h).
#pragma once

#include "console.h"

#include <cstddef>
#include <string>
#include <vector>

/* ---- The screen model ---- */

// The whole state of the text screen. Written by the operations of console.h, read by
// the back ends when they draw and by the scripted console's inspection calls. It is
// 80 x 25 cells, or as large as the terminal while the whole-terminal view is shown.
struct console_model {
    int width, height;                  // columns and rows
    std::vector<unsigned char> ch;      // code page 437 byte of each cell, row by row
    std::vector<unsigned char> attr;    // attribute byte of each cell, row by row
    int win_left, win_top, win_right, win_bottom;     // current window, screen coordinates
    int cur_x, cur_y;                                 // cursor, window coordinates
    int attribute;                                    // attribute of the next write
    int mode;                                         // video mode number
    int bell_count;                                   // bells sounded since the reset

    // The place of cell (col, row) in ch and attr, both counted from 1.
    std::size_t at(int col, int row) const {
        return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(width) + static_cast<std::size_t>(col - 1);
    }
    // The cursor in screen coordinates.
    int cursor_col() const { return win_left + cur_x - 1; }
    int cursor_row() const { return win_top + cur_y - 1; }
};

// The one screen of the program.
extern console_model con_model;

// A blank screen of width x height cells in the normal attribute, whole-screen window,
// cursor (1, 1), mode 3.
console_model con_blank_model(int width, int height);
// con_model becomes the blank 80 x 25 screen.
void con_reset_model();

/* ---- What a terminal shows of the model (console_view.cpp) ---- */

// A terminal one row shorter than the model shows all but one of its rows: the view
// scrolls by that row so that the cursor, and the row a program asks to keep in view,
// are seen; a mark in a corner cell says that a row holding text is out of view.
constexpr int view_rows_short_max = 1;
// A terminal of fewer rows never shows a screen short: 80 x 24 is the least that works.
constexpr int view_rows_min = 24;
// The marks: an up arrow in the top right cell, a down arrow in the bottom right cell.
constexpr unsigned char view_mark_above = 30;
constexpr unsigned char view_mark_below = 31;
constexpr unsigned char view_mark_attribute = 0x70;  // black on light grey

struct console_view {
    bool shown;       // false: the terminal is too small to show the screen at all
    int first_row;    // the screen row shown on the terminal's first row (from 1)
    int rows;         // how many screen rows the terminal shows
    bool mark_above;  // a row above the view holds text: the mark in the top right cell
    bool mark_below;  // a row below the view holds text: the mark in the bottom right cell

    // The cell the terminal shows at (col, view row), both from 1: the mark, or the
    // screen's cell. Pre: shown, col within the screen, row within the view.
    void cell(int col, int row, unsigned char& ch, unsigned char& attr) const;
};

// What a terminal of columns x rows shows of con_model now. The view kept last decides
// where the screen alone does not.
console_view con_view_of(int columns, int rows);
// Keeps the view as the one last shown (a back end calls it when it shows a view).
void con_view_shown(const console_view& view);
// Forgets the view last shown and the row to keep in view.
void con_reset_view();

/* ---- The whole-terminal view (console_whole.cpp) ---- */

// The back end tells a new terminal size: while the whole-terminal view is shown the
// screen takes it (the cells that stay keep their contents) and the next key wait hands
// out key_resized. Does nothing otherwise.
void con_terminal_resized(int columns, int rows);
// True once (and then false) when a resize is to be handed out as key_resized.
bool con_take_resize();
// Leaves the whole-terminal view without putting the 80 x 25 screen back (a new session).
void con_reset_whole_terminal();

/* ---- The back end ---- */

// What a back end does for the console. The console calls only these, so that it knows
// no back end by name: the terminal (terminal.cpp) and the scripted console of the tests
// (a library of its own, linked by tests only) each fill one in and choose it.
struct console_backend {
    // Waits for the next key: 0-255 a key code, key_ext(scan) an extended key. Breaks
    // that come during the wait run the handler before it returns.
    int (*wait_key)();
    // Takes the screen over, if the back end has one to take (may be null).
    void (*take_over)();
    // True while writes go straight to the device as they are, before any take-over
    // (may be null: never).
    bool (*writes_plain)();
    // A plain write of one byte (called only while writes_plain() is true).
    void (*plain_write)(unsigned char c);
    // Sounds the bell once the screen is taken over (may be null).
    void (*bell)();
    // Called at every break check, for redraws while a program works (may be null).
    void (*busy)();
    // Ends the program with the exit code; the terminal gives itself back and returns,
    // and the process then exits; the script throws to end an in-process run.
    void (*end)(int code);
    // Shows the title given with con_set_title (may be null: the back end has none).
    void (*set_title)(const std::string& title);
    // The terminal's size now, in columns and rows (may be null: 80 x 25).
    void (*terminal_size)(int& columns, int& rows);
};

// The back end in use; null before a program chooses one: the model only, and a key wait
// throws keys_exhausted (nobody can type).
extern const console_backend* con_backend;

// Chooses a back end: the screen model and the break state are left as they are.
void con_choose_backend(const console_backend* backend);

// Called at the start of every console operation: runs a pending break, and for the
// terminal takes the screen over when take_over is set. Plain writes, colour settings and
// reads of the model do not take it over, so that a program that only writes a line or
// two leaves the terminal as it is.
void con_enter(bool take_over);

// Waits for the next key from the back end: 0-255 a key code, key_ext(scan) an
// extended key. Breaks that come during the wait run the handler before it returns.
int con_wait_key();

// Forgets an extended key's scan code that was not read yet, and the key filter.
void con_reset_input();
// No break handler, no break pending, key_ended not taken and no end asked for.
void con_reset_breaks();
// Makes a break pending (the terminal's SIGINT handler calls it: signal-safe).
void con_raise_break();

// The program's end was asked for: sig is the signal (SIGHUP or SIGTERM), 0 for a
// terminal gone away. Signal-safe; the first one asked counts.
void con_raise_ending(int sig);
// True once an end was asked for (it stays so for the run).
bool con_ending_pending();
// True when the program takes key_ended (signal-safe).
bool con_ending_taken();

// The title last given with con_set_title ("" when none was).
const std::string& con_current_title();
// Forgets the title (a new scripted session starts without one).
void con_reset_title();

// Puts every part of the console's process-wide state back to the start of a program:
// the 80 x 25 blank screen, no pending key half, no filter, no break handler or pending
// break, no title, no view kept, no whole-terminal view. A new in-process run (the
// scripted console's session) starts with it, so that no run sees what one before left.
void con_reset_state();

/* ---- The terminal back end (terminal.cpp) ---- */

extern const console_backend terminal_backend;
