// What the files of the terminal back end share. Not for programs.
#pragma once

#include <cstdint>

// The terminal colour number (ANSI order: red, green, yellow, blue) of each DOS colour
// (order blue, green, cyan, red): bits 0 and 2 swapped; 8-15 are the bright ones.
extern const int terminal_colour_of_dos[16];

// The key of one read of the terminal in the console's terms: 0-255 a key code,
// key_ext(scan) an extended key, -1 a key the console does not know (ignored).
// is_key_code tells that value is one of ncurses' KEY_ codes, else it is a character.
int terminal_key_of(bool is_key_code, std::uint32_t value);
// Pre: ncurses is running. Teaches it the key sequences that terminal_key_of reads
// beyond those of the terminal's entry (Shift-F3, Ctrl-Home, Ctrl-End).
void terminal_teach_sequence_keys();

/* ---- Shared by terminal.cpp and terminal_draw.cpp ---- */

// True when the locale's character set is UTF-8 (set by terminal_start).
extern bool terminal_utf8;

// Sets up colours once ncurses is running (terminal_draw.cpp).
void terminal_init_colours();
// Forgets what was drawn, so that the next draw sends every cell (after a resize or a
// resume, when the terminal's contents are unknown).
void terminal_forget_drawn();
// Pre: ncurses is running. Sends the changed cells and the cursor as one refresh.
void terminal_send_screen();
