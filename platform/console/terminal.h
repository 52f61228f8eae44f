// What the files of the terminal back end share. Not for programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The terminal colour number (ANSI order: red, green, yellow, blue) of each DOS colour
// (order blue, green, cyan, red): bits 0 and 2 swapped; 8-15 are the bright ones.
extern const int terminal_colour_of_dos[16];

// The key of one read of the terminal in the console's terms: 0-255 a key code,
// key_ext(scan) an extended key, -1 a key the console does not know (ignored).
// is_key_code tells that value is one of ncurses' KEY_ codes, else it is a character.
int terminal_key_of(bool is_key_code, std::uint32_t value);

/* ---- Key sequences (terminal_sequences.cpp) ---- */

// A key string that the terminal's terminfo entry names, and the console's key for it.
struct named_key_sequence {
    std::string bytes;
    int key;
};

// What the decoder knows of the terminal it reads.
struct terminal_keyboard {
    bool utf8 = true;   // characters come as UTF-8 (else one byte each, as Latin-1)
    bool rxvt = false;  // the rxvt family's numbers for the shifted function keys (the Linux console's too)
    std::vector<named_key_sequence> named;  // from terminfo, tried where the forms below fail
};

// One key taken from the start of the bytes read: length bytes make it, key is the
// console's key (0-255, or key_ext(scan)) or -1 for a sequence that is read and dropped.
// length 0: the bytes so far start a sequence that is not complete yet; wait for more.
struct decoded_key {
    std::size_t length;
    int key;
};

// Decodes the first key of bytes (not empty). Escape sequences are read whole in the
// forms that the xterm family, the VT220 family, the Linux console, rxvt, tmux and screen
// send (CSI, SS3, the Linux console's ESC [ [ and Alt as a leading Esc), with Shift, Ctrl
// and Alt as the DOS enhanced keyboard gives them; a sequence no form knows is dropped.
// complete: no more bytes are coming (the escape delay is over), so a lone Esc is the
// Esc key and a cut sequence is dropped.
decoded_key terminal_decode(const std::string& bytes, bool complete, const terminal_keyboard& keyboard);

// The terminfo key strings of the terminal in use (terminal_keys.cpp). Pre: ncurses runs.
std::vector<named_key_sequence> terminal_named_keys();

/* ---- Shared by the files of the terminal back end ---- */

// Monotonic milliseconds.
long long terminal_now_ms();
// True while ncurses runs (taken over and not given back).
bool terminal_taken_over();
// True while the terminal shows the screen (whole, or all but a row of it), not the
// message of a small terminal.
bool terminal_screen_shown();
// Pre: taken over. Looks at resizes and resumes, then shows the screen (or, in a terminal
// too small for it, the message that says so).
void terminal_draw();
// The terminal went away: the temporary files go, and the program ends with 129; a
// program that takes key_ended is told at the key wait instead (this returns then).
void terminal_lost();

// Why the terminal named by TERM cannot show the screen (its terminfo entry is unknown,
// or lacks cursor addressing or clearing), or "" where it can (terminal_check.cpp).
// Sends nothing to the terminal.
std::string terminal_unfit();

// The key wait (terminal_input.cpp): bytes read from the terminal, decoded, and held back
// while the screen does not show whole. terminal_start_input is called at the take-over.
void terminal_start_input();
int terminal_wait_key();

// The title (terminal_title.cpp): shown now if taken over, else at the take-over;
// terminal_hide_title undoes it as far as the terminal can when the terminal is given back.
void terminal_set_title(const std::string& title);
void terminal_show_title();
void terminal_hide_title();
// The same for the fatal-signal handler: system calls only.
void terminal_hide_title_at_signal();

// Pre: ncurses runs and the screen is erased. The message of a terminal too small for
// the screen, centred on it (terminal_draw.cpp).
void terminal_show_too_small(int width, int height);

// True when the locale's character set is UTF-8 (set by terminal_start).
extern bool terminal_utf8;

// Sets up colours once ncurses is running (terminal_draw.cpp): as many as the terminal
// has, none where it has fewer than 8 or NO_COLOR is set.
void terminal_init_colours();
// Forgets what was drawn, so that the next draw sends every cell (after a resize or a
// resume, when the terminal's contents are unknown).
void terminal_forget_drawn();
// Pre: ncurses is running, view.shown. Sends the cells of the view that changed, and the
// cursor, as one refresh.
struct console_view;
void terminal_send_screen(const console_view& view);
