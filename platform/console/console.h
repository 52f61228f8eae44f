// The text console: an 80 x 25 colour text screen, windows on it, keys and line input.
//
// The screen is a model of 80 x 25 cells, each a code page 437 character byte and an
// attribute byte (foreground bits 0-3, background bits 4-6, blink bit 7). Programs write
// into the model through the operations below; a back end shows the model (the terminal,
// for users) or keeps it for inspection (the script, for tests: console_script.h).
//
// The terminal shows the screen at its top left where it has 80 x 25 cells or more.
// Started in a smaller one, the program asks the terminal to become 80 x 25 (the
// window-size request of the xterm family) and waits a little for it; at the end it asks
// for the old size back. A terminal of 80 x 24 that stays so shows 24 of the 25 rows:
// the row of the cursor is always in view, and so is the row a program names with
// con_keep_in_view; a row left out only holds no text where there is a choice, and a
// row holding text that is out of view is marked by an arrow in the corner cell on its
// side. Smaller terminals show a message until they grow; keys wait meanwhile.
//
// For one screen a program may use the whole terminal instead (con_begin_whole_terminal).
//
// Coordinates: screen positions are (column, row) from (1, 1) at the top left corner.
// A window is a screen rectangle; cursor positions are window coordinates, from (1, 1)
// at the window's top left corner. Every write goes at the cursor in the current
// attribute and moves the cursor on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr int screen_width = 80;
constexpr int screen_height = 25;

// The video mode number of 80-column colour text.
constexpr int text_mode_c80 = 3;

// The attribute the screen has before a program changes it (light grey on black).
constexpr int normal_attribute = 7;

// Key codes. An extended key is handed over as key_ext(scan) by con_read_key, and as 0
// followed by its scan code by con_get_key.
constexpr int key_bell = 7;
constexpr int key_backspace = 8;
constexpr int key_line_feed = 10;
constexpr int key_return = 13;
constexpr int key_esc = 27;
constexpr int scan_f1 = 59;  // F1 to F10 are 59 to 68
constexpr int scan_home = 71;
constexpr int scan_up = 72;
constexpr int scan_pgup = 73;
constexpr int scan_left = 75;
constexpr int scan_right = 77;
constexpr int scan_end = 79;
constexpr int scan_down = 80;
constexpr int scan_pgdn = 81;
constexpr int scan_ins = 82;
constexpr int scan_del = 83;
// The keys of the enhanced keyboard, with Shift, Ctrl and Alt.
constexpr int scan_shift_f1 = 84;  // Shift-F1 to Shift-F10 are 84 to 93
constexpr int scan_shift_f3 = scan_shift_f1 + 2;
constexpr int scan_ctrl_f1 = 94;   // Ctrl-F1 to Ctrl-F10 are 94 to 103
constexpr int scan_alt_f1 = 104;   // Alt-F1 to Alt-F10 are 104 to 113
constexpr int scan_ctrl_left = 115;
constexpr int scan_ctrl_right = 116;
constexpr int scan_ctrl_end = 117;
constexpr int scan_ctrl_pgdn = 118;
constexpr int scan_ctrl_home = 119;
constexpr int scan_ctrl_pgup = 132;
constexpr int scan_f11 = 133;
constexpr int scan_f12 = 134;
constexpr int scan_shift_f11 = 135;  // and Shift-F12 136
constexpr int scan_ctrl_f11 = 137;   // and Ctrl-F12 138
constexpr int scan_alt_f11 = 139;    // and Alt-F12 140
constexpr int scan_ctrl_up = 141;
constexpr int scan_ctrl_down = 145;
constexpr int scan_ctrl_ins = 146;
constexpr int scan_ctrl_del = 147;
constexpr int scan_alt_home = 151;
constexpr int scan_alt_up = 152;
constexpr int scan_alt_pgup = 153;
constexpr int scan_alt_left = 155;
constexpr int scan_alt_right = 157;
constexpr int scan_alt_end = 159;
constexpr int scan_alt_down = 160;
constexpr int scan_alt_pgdn = 161;
constexpr int scan_alt_ins = 162;
constexpr int scan_alt_del = 163;
constexpr int scan_back_tab = 15;  // Shift-Tab

// A key as con_read_key hands it over: 0-255 a key code, key_ext(scan) an extended key
// (con_get_key splits the latter into 0 and the scan code).
constexpr int key_ext_base = 0x100;
constexpr int key_ext(int scan) { return key_ext_base + scan; }
// Handed out by con_read_key in the whole-terminal view only: the terminal changed size,
// the screen has the new size (con_screen_size), and the program draws it anew.
constexpr int key_resized = 0x200;
// Handed out by con_read_key to a program that takes it (con_take_ended_key): SIGHUP or
// SIGTERM came, or the terminal went away, and the program is to end. It keeps what it
// must and ends with con_end_as_asked; every key wait after hands it out again.
constexpr int key_ended = 0x201;

// The console's text information record; fields in this order, each an unsigned byte.
struct text_info {
    unsigned char winleft, wintop, winright, winbottom;  // current window, screen coordinates
    unsigned char attribute;                             // attribute in force
    unsigned char normattr;                              // attribute at program start
    unsigned char currmode;                              // video mode
    unsigned char screenheight, screenwidth;             // rows, columns
    unsigned char curx, cury;                            // cursor, window coordinates
};

/* ---- Screen set-up and windows ---- */

// Sets 80-column colour text mode: the whole screen is cleared to blanks in the normal
// attribute, the window becomes the whole screen, the attribute the normal one and the
// cursor goes to (1, 1).
void con_text_mode();

// Makes the screen rectangle the current window and puts the cursor at its (1, 1).
// A rectangle that does not lie on the screen, or whose sides are crossed, is ignored.
void con_window(int left, int top, int right, int bottom);

// Fills the current window with blanks in the current attribute; cursor to (1, 1).
void con_clear_window();

// Fills from the cursor to the window's right side with blanks; the cursor stays.
void con_clear_eol();

// Moves the cursor to window position (x, y); a position outside the window is ignored.
void con_goto(int x, int y);

/* ---- Writing ---- */

// Writes one character at the cursor. Codes 7 (bell), 8 (one column back, not past the
// window's left side), 10 (one row down, same column) and 13 (to column 1) act instead of
// showing; every other code is shown. Past the window's right side the write goes on at
// the start of the next row; below its last row the window scrolls up one row.
void con_put_char(int c);
void con_put_text(const std::string& text);
// printf-style formatting, then written as con_put_text writes.
void con_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

void con_set_color(int foreground);    // bits 0-3 (and blink with 128)
void con_set_background(int background);  // 0-7
void con_set_attr(int attribute);
void con_bell();

/* ---- Keys and line input ---- */

// Waits for one key and hands it over whole: 0-255 a key code, key_ext(scan) an
// extended key. This is the key call of the programs.
int con_read_key();
// The same, and a key code is written as con_put_char writes it (an extended key is not).
int con_read_key_echo();

// The key as DOS gave it, for a routine that reads the two codes of an extended key
// itself: an extended key gives 0, and the next call gives its scan code. key_resized
// never comes this way (read keys with con_read_key in the whole-terminal view);
// key_ended comes whole.
int con_get_key();
// The same, and the key is written as con_put_char writes it (an extended key is not).
int con_get_key_echo();

// Reads a line with echo at the cursor, ended by Return (or Ctrl-J); the line end is not
// kept. Backspace takes back the last character. At max_length characters every further
// character is refused with the bell. Extended keys are ignored.
std::string con_read_line(std::size_t max_length);
// The same, but Esc abandons the input: false then, with line empty (what was typed
// stays on the screen for the caller to clear).
bool con_read_line_cancel(std::size_t max_length, std::string& line);

// A key filter sees every key that a key wait takes, before the program does: it gives
// back the key to hand over (0-255 or key_ext(scan)), or -1 to swallow it and wait for
// the next. The console knows nothing of what a filter does with the keys it takes.
using key_filter = int (*)(int key);
// Sets the filter; null for none (the start: every key goes to the program).
void con_set_key_filter(key_filter filter);
// The filter set now (null for none), so that a program may put its own before it.
key_filter con_key_filter();

/* ---- Text information and saved rectangles ---- */

text_info con_text_info();

// Copies the cells of a screen rectangle into buffer, 2 bytes a cell (character, then
// attribute), row by row; buffer is resized to fit. con_restore_rect copies them back.
void con_save_rect(int left, int top, int right, int bottom, std::vector<unsigned char>& buffer);
void con_restore_rect(int left, int top, int right, int bottom, const std::vector<unsigned char>& buffer);

/* ---- The terminal's title ---- */

// Names the window: the terminal's title (its status line where terminfo gives one, else
// the title of the xterm family, tmux and screen) shows the text, in the characters the
// locale can show. Where the terminal has no title this does nothing; the screen is never
// touched.
void con_set_title(const std::string& title);

/* ---- A terminal one row short ---- */

// Names the screen row (from 1) that the user must read now and the cursor is not on (a
// message or a prompt), so that a terminal of 80 x 24 keeps it in view with the cursor's
// row; 0 for none. It holds until the next call or con_text_mode. Where the cursor's row
// and this one cannot both be seen, the cursor's is. Where the terminal shows the whole
// screen it changes nothing.
void con_keep_in_view(int row);

/* ---- The whole terminal for one screen ---- */

struct screen_size {
    int columns, rows;
};

// Makes the screen as large as the terminal, at least 80 x 24 (up to 1000 x 500), blank
// in the normal attribute, the whole screen the window, for one screen that a program
// shows until con_end_whole_terminal: a table, say. While it is shown the screen follows
// the terminal's size: after a resize it has the new size, the cells that still lie on
// it keep their contents, and con_read_key hands out key_resized so that the program
// draws anew. Everything else works as on the 80 x 25 screen, and only the cells that
// changed are sent to the terminal, so that a large screen is drawn as fast as a small
// one. A terminal smaller than 80 x 24 shows the message of a small terminal meanwhile.
// Called while the view is shown, it does nothing.
void con_begin_whole_terminal();
// Puts back the 80 x 25 screen as it was at con_begin_whole_terminal: cells, window,
// cursor and attribute. Does nothing while the view is not shown.
void con_end_whole_terminal();
// True while the whole-terminal view is shown.
bool con_whole_terminal_shown();
// The screen's size now: 80 x 25, or the view's.
screen_size con_screen_size();

/* ---- Back end and program end ---- */

// Called by a program's main() before anything else: show the screen on the terminal.
// The terminal is taken over (alternate screen) at the first screen operation other than
// plain writes, so a program that writes only a line or two (a usage text) leaves it alone.
void con_use_terminal();

// A break handler is called on Ctrl-C or Ctrl-Break: at the next console or file call,
// and at once while a key is awaited. A handler that returns 0 ends the program with
// exit status 0; one that returns anything else lets the program go on. Without a
// handler a break gives the terminal back and ends the program.
using break_handler = int (*)();
void con_set_break_handler(break_handler handler);

// Runs the break handler if a break is pending. The console and file services call it;
// a long loop that calls neither may call it too.
void con_check_break();

// A program with work to keep on the way out takes key_ended: from then on SIGHUP and
// SIGTERM, and a terminal gone away, only mark the program's end, and the next key wait
// (or the one under way) hands out key_ended; a long operation goes on to its end first.
// A program that does not take it is ended by them at once, the temporary files being
// written removed. A new scripted session starts without it.
void con_take_ended_key();

// Ends the program as the ending asked: the temporary files being written go, the
// terminal is given back, and the program dies of the signal that came (exit status 129
// where the terminal went away). Pre: key_ended was handed out.
[[noreturn]] void con_end_as_asked();

// Ends the program with the exit code, giving the terminal back first. Programs end
// through this (never through exit()), so that the scripted console of the tests can
// end an in-process run in a defined way.
[[noreturn]] void platform_exit(int code);
