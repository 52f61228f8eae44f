// The installer's text windows: frames, the red error dialog, the green disk request
// and the drive prompts. Each dialog saves the screen beneath it and puts it back.
#pragma once

#include "console.h"

#include <cstddef>
#include <string>
#include <vector>

/* ---- Colours ---- */

// The attributes of the installer's screens (foreground in bits 0-3, background in 4-6).
constexpr int plain_attr = 15;   // bright white on black: the menu's shadow, the screen left at the end
constexpr int prompt_attr = 30;  // yellow on blue: the drive, directory and progress windows
constexpr int menu_attr = 31;    // bright white on blue: the menu and the screen behind it
constexpr int notice_attr = 32;  // black on green: the disk request
constexpr int error_attr = 79;   // bright white on red: the error dialog

/* ---- Frames ---- */

// Draw a frame in the current window, which the caller has made the rectangle
// (left, top)-(right, bottom). The frame takes the window's rows and its first
// right - left columns, so its last column stays in the background colour.
void draw_single(int left, int top, int right, int bottom);
void draw_double(int left, int top, int right, int bottom);

/* ---- Framed windows that put back the screen beneath them ---- */

struct screen_rect {
    int left, top, right, bottom;
};

// What a window keeps from its opening to its closing: the text information to go back
// to and the screen beneath it.
struct saved_window {
    text_info info{};
    std::vector<unsigned char> beneath;
};

// Opens a framed window at r: saves the text information and the screen that its
// closing puts back, makes r the current window in the attribute, clears it and draws
// its single frame. What is put back is r itself (as the window, with the attribute in
// force before), or with `callers_window` the whole window that was current before,
// which must contain r.
void open_window(saved_window& saved, const screen_rect& r, int attribute, bool callers_window = false);
// Puts back the attribute, the window and the screen saved by open_window, and empties
// saved.
void close_window(saved_window& saved);

/* ---- Lines that may be longer than their frame ---- */

// The longest line that a dialog centres between its frame's sides.
constexpr std::size_t dialog_line_max = 57;

// The text itself when it has at most `width` characters; else its end, led by "...",
// in `width` characters: a path cut so that its last components stay readable.
std::string fit_tail(const std::string& text, std::size_t width);

/* ---- Keys ---- */

// One key with echo, or without: an extended key is taken whole (its scan code is read
// too, so that it cannot pass for a letter at the next read) and gives 0.
int read_key_echo();
int read_key();

/* ---- Dialogs ---- */

// 1: open at (10, 15)-(70, 20) in white on red and show the first line; 2: show the
// second line and read a key, returned upper-cased; 3: close, putting back the screen.
// Any other function does nothing. Pre: used as 1, 2, 3, nothing changing the current
// window between 1 and 2.
char error_window(int function, const std::string& message);

// The error dialog whole: both lines, the key, closed again; returns the key upper-cased.
char error_dialog(const std::string& first, const std::string& second);

// The green notice: one line and "Press Any Key to Continue...."; returns after any key.
void instruction_window(const std::string& message);

// Asks for the source drive (which = 1: A or B, default A:) or the destination drive
// (which = 2: C to J, default dest_drive when it has 2 characters, else C:, and sets
// dest_no). Returns the drive as a letter and a colon. Pre: the current window contains
// (10, 10)-(70, 15); it is saved and put back whole.
std::string get_drive(int which);

// Forgets any dialog left open by a run that ended in the middle of one.
void reset_windows();
