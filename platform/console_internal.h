// What the parts of the console share: the screen model, the back end in use, and the
// calls between the model and the back ends. Not for programs (they use console.h).
#pragma once

#include "console.h"

#include <cstddef>

/* ---- The screen model ---- */

// The whole state of the text screen. Written by the operations of console.h, read by
// the back ends when they draw and by the scripted console's inspection calls.
struct console_model {
    unsigned char ch[screen_height][screen_width];    // code page 437 byte of each cell
    unsigned char attr[screen_height][screen_width];  // attribute byte of each cell
    int win_left, win_top, win_right, win_bottom;     // current window, screen coordinates
    int cur_x, cur_y;                                 // cursor, window coordinates
    int attribute;                                    // attribute of the next write
    int mode;                                         // video mode number
    int bell_count;                                   // bells sounded since the reset
};

// The one screen of the program.
extern console_model con_model;

// Blank screen in the normal attribute, whole-screen window, cursor (1, 1), mode 3.
void con_reset_model();

/* ---- The back end ---- */

enum class console_backend {
    none,      // neither chosen yet: the model only; a key wait throws keys_exhausted
    script,    // the scripted console of the tests
    terminal,  // ncurses on the user's terminal
};

// Chosen by con_use_script or con_use_terminal.
extern console_backend con_backend;

// Called at the start of every console operation: runs a pending break, and for the
// terminal takes the screen over when take_over is set. Plain writes, colour settings and
// reads of the model do not take it over, so that a program that only writes a line or
// two leaves the terminal as it is.
void con_enter(bool take_over);

// Waits for the next key from the back end: 0-255 a key code, script_ext(scan) an
// extended key. Breaks that come during the wait run the handler before it returns.
int con_wait_key();

// Forgets an extended key's scan code that was not read yet.
void con_reset_input();
// No break handler, no break pending.
void con_reset_breaks();

/* ---- Calls into the scripted back end (console_script.cpp) ---- */

int script_wait_key();

/* ---- Calls into the terminal back end (terminal.cpp) ---- */

// Installs the signal handlers and the exit hook; the screen is not taken over yet.
void terminal_start();
// Takes the screen over (alternate screen, ncurses) if not done yet.
void terminal_take_over();
bool terminal_taken_over();
// A plain write before the take-over: the byte goes to the terminal as it is.
void terminal_plain_write(unsigned char c);
// Draws the changed cells and the cursor.
void terminal_draw();
// Draws when the last draw is a while ago, so that a program busy without waiting for
// keys (copying files) shows its progress. Called at every break check.
void terminal_busy();
void terminal_bell();
int terminal_wait_key();
// Gives the terminal back; safe to call any number of times.
void terminal_shutdown();
