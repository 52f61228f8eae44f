// Runs a built program in a real terminal (tmux) for end-to-end tests, types keys into
// it, and reads its screen back with colours.
//
// Each run has a tmux server of its own (tmux -L <unique socket>), with no status line,
// one window of exactly the size asked (80 x 25 by default), TERM set (xterm-256color by
// default), LANG=C.UTF-8 with LC_ALL and LC_CTYPE unset, and then the variables of
// tmux_options::env (which may set the locale otherwise). The server is always killed
// when the tmux_run goes, whatever the test did.
//
// The program runs under a small shell wrapper (with job control) in the working
// directory given: it writes the line tmux_marker_before, runs the program with its
// arguments, then writes the line tmux_marker_after followed by the exit status (a
// program killed by a signal gives 128 + the signal), and stays so the pane can still be
// read. So a test can see what the
// terminal showed after the program (for a full-screen program: the marker line before it
// again, since the program's screen was an alternate one) and whether the terminal's modes
// came back (the modes read with "stty -g" before and after are kept too).
//
// Typical use:
//     tmux_run run = tmux_start({bin_path("catpad")}, dir.path.string());
//     ASSERT_TRUE(tmux_wait_for_text(run, "File Name:")) << tmux_screen_text(tmux_capture(run));
//     tmux_send_text(run, "demo.cat");
//     tmux_send_keys(run, {"Enter"});
//     tmux_screen screen = tmux_capture(run);
//     EXPECT_EQ(screen.row_text(2).substr(22, 11), "File Name: ");
//     EXPECT_EQ(screen.at(34, 2).attr, 0x02);
//
// Every wait is bounded (a timeout in milliseconds, the screen polled every 20 ms), so
// a test never hangs.
#pragma once

#include <string>
#include <utility>
#include <vector>

inline constexpr const char* tmux_marker_before = "--tmux-run-before--";
inline constexpr const char* tmux_marker_after = "--tmux-run-after--";

struct tmux_options {
    std::string dir = ".";                                   // working directory
    std::vector<std::pair<std::string, std::string>> env;   // extra environment (LANG, ESCDELAY, ...)
    int columns = 80;
    int rows = 25;
    std::string term = "xterm-256color";
};

// One cell read from the screen: its character as UTF-8 text (a blank where nothing was
// written), and its DOS attribute (foreground bits 0-3 in DOS colour order, background
// bits 4-6, blink bit 7), worked back from the terminal's colours. The terminal default
// colours count as light grey (7) on black (0). For a blank cell only the background is
// sure (terminals clear cells without a foreground), and the blanks at the end of a row
// that the terminal cleared rather than wrote cannot be read back at all: tmux leaves
// them out, and they come back as blanks with attribute -1 (unknown). Compare the
// attributes of written characters; of blanks, at most the background where known.
struct tmux_cell {
    std::string ch = " ";
    int attr = -1;
    // The modes as the terminal was told them (for terminals without colours).
    bool bold = false, underline = false, reverse = false, blink = false;
};

struct tmux_screen {
    int columns = 0, rows = 0;
    std::vector<std::vector<tmux_cell>> cells;  // [row - 1][column - 1]
    int cursor_col = 0, cursor_row = 0;         // from (1, 1)
    // The cell at (col, row), counted from 1; a blank for a position off the screen.
    tmux_cell at(int col, int row) const;
    // The characters of row (from 1) as UTF-8 text, all columns.
    std::string row_text(int row) const;
};

// A running program. Not copyable; the tmux server is killed when it goes.
struct tmux_run {
    std::string socket;   // the -L name of its own server
    std::string work;     // a private directory for the wrapper and its notes
    tmux_run() = default;
    tmux_run(const tmux_run&) = delete;
    tmux_run& operator=(const tmux_run&) = delete;
    tmux_run(tmux_run&& other) noexcept;
    tmux_run& operator=(tmux_run&&) = delete;
    ~tmux_run();
};

// Starts argv[0] with the arguments argv[1...]. Throws std::runtime_error when tmux
// cannot start.
tmux_run tmux_start(const std::vector<std::string>& argv, const tmux_options& options = {});
inline tmux_run tmux_start(const std::vector<std::string>& argv, const std::string& dir) {
    tmux_options options;
    options.dir = dir;
    return tmux_start(argv, options);
}

// Types text as it stands (no key names).
void tmux_send_text(const tmux_run& run, const std::string& text);
// Presses named keys, as tmux names them: Enter, Escape, Tab, BSpace, Up, Down, Left,
// Right, Home, End, PPage (PgUp), NPage (PgDn), IC (Ins), DC (Del), F1..F12, C-c, C-j,
// C-z, and any plain character.
void tmux_send_keys(const tmux_run& run, const std::vector<std::string>& keys);

// Reads the screen now.
tmux_screen tmux_capture(const tmux_run& run);
// The screen as numbered rows of text, for failure messages.
std::string tmux_screen_text(const tmux_screen& screen);

// Waits until the screen shows the text somewhere (within one row); false on timeout.
bool tmux_wait_for_text(const tmux_run& run, const std::string& text, int timeout_ms = 5000);
// The pane's title, as the program set it with the terminal's title sequence.
std::string tmux_title(const tmux_run& run);
// Waits until the pane's title is the text given; false on timeout.
bool tmux_wait_for_title(const tmux_run& run, const std::string& title, int timeout_ms = 5000);
// Waits until the program has ended; false on timeout.
bool tmux_wait_for_end(const tmux_run& run, int timeout_ms = 5000);
// Job control: the program runs as under an interactive shell, so Ctrl-Z (C-z) stops it
// and gives the terminal to the wrapper. tmux_wait_for_stop waits until it is stopped
// (false on timeout); tmux_resume brings it back to the foreground, as fg does.
bool tmux_wait_for_stop(const tmux_run& run, int timeout_ms = 5000);
void tmux_resume(const tmux_run& run);
// The program's exit status, or -1 while it runs.
int tmux_exit_status(const tmux_run& run);
// The terminal modes ("stty -g") before the program and after it ("" until it ended).
std::string tmux_modes_before(const tmux_run& run);
std::string tmux_modes_after(const tmux_run& run);

// The process id of the program (the wrapper's child), or -1 when there is none.
int tmux_program_pid(const tmux_run& run);
// The pane's title as the program set it (tmux's pane_title).
std::string tmux_pane_title(const tmux_run& run);
// Ends the session as closing the window would: the terminal goes away under the
// program (and the wrapper, so tmux_exit_status no longer tells anything).
void tmux_close_terminal(const tmux_run& run);

// Resizes the window (to see a program redraw).
void tmux_resize(const tmux_run& run, int columns, int rows);
// Kills the server at once (the destructor does it too).
void tmux_stop(tmux_run& run);
