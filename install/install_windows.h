// The installer's text windows: frames, windows that put back the screen beneath them,
// the red error dialog and the green disk request.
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

// The steps of a window that is managed over several calls: opened, shown again (the
// error dialog's second line and key, the progress window's next file), closed.
enum class window_step { open, next, close };

/* ---- Lines that may be longer than their frame ---- */

// The longest line that a dialog centres between its frame's sides.
constexpr std::size_t dialog_line_max = 57;

// The text itself when it has at most `width` characters; else its end, led by "...",
// in `width` characters: a path cut so that its last components stay readable.
std::string fit_tail(const std::string& text, std::size_t width);

/* ---- Dialogs at (10, 15)-(70, 20) ---- */

// open: opens the dialog in white on red over the screen, keeping what it covers in
// saved, and shows the first line; next: shows the second line and reads a key with
// echo, returned upper-cased (an extended key as key_ext(scan)); close: puts back the
// screen. Returns 0 but for next. Pre: used as open, next, close, nothing changing the
// current window between open and next.
int error_window(saved_window& saved, window_step step, const std::string& message);

// The error dialog whole: both lines, the key, closed again; returns the key as
// error_window's next step does.
int error_dialog(const std::string& first, const std::string& second);

// The green notice: one line and "Press Any Key to Continue...."; returns after any key.
void instruction_window(const std::string& message);
