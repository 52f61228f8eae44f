// The installer's text windows: frames, the red error dialog, the green disk request
// and the drive prompts. Each dialog saves the screen beneath it and puts it back.
#pragma once

#include <cstddef>
#include <string>

/* ---- Frames ---- */

// Draw a frame in the current window, which the caller has made the rectangle
// (left, top)-(right, bottom). The frame takes the window's rows and its first
// right - left columns, so its last column stays in the background colour.
void draw_single(int left, int top, int right, int bottom);
void draw_double(int left, int top, int right, int bottom);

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
