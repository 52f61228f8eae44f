// What the parts of the console share: the screen model, the back end in use, and the
// calls between the model and the back ends. Not for programs (they use console.h).
#pragma once

#include "console.h"

#include <cstddef>
#include <string>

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
// No break handler, no break pending.
void con_reset_breaks();
// Makes a break pending (the terminal's SIGINT handler calls it: signal-safe).
void con_raise_break();

// The title last given with con_set_title ("" when none was).
const std::string& con_current_title();
// Forgets the title (a new scripted session starts without one).
void con_reset_title();

/* ---- The terminal back end (terminal.cpp) ---- */

extern const console_backend terminal_backend;
