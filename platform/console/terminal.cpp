// The terminal back end: taking the terminal over and giving it back on every way out,
// signals, the terminal's size, and the end of the program when the terminal goes.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "console_internal.h"
#include "cp437.h"
#include "dos_temporaries.h"
#include "terminal.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

bool terminal_utf8 = false;

// The terminal's state: signal handlers installed, ncurses running, given back. The
// last two are read by the fatal-signal handler too.
static bool started = false;
static volatile std::sig_atomic_t taken = 0;
static volatile std::sig_atomic_t given_back = 0;

// Set by the SIGWINCH and SIGCONT handlers; the redraw is done in the main flow.
static volatile std::sig_atomic_t resized = 0;
static volatile std::sig_atomic_t resumed = 0;

// For the fatal-signal handlers, which may only make system calls: the terminal modes
// before the take-over, and the bytes that leave the alternate screen and reset the
// cursor and colours.
static struct termios saved_modes;
static bool modes_saved = false;
static char leave_bytes[256];
static std::size_t leave_length = 0;

// The last character of the plain writes made before any take-over (a usage text), or
// -1. On Linux a line feed already returns to column 1, so a carriage return right
// after one is not sent, and such output is ended with a line feed when the program ends.
static int plain_last = -1;

// When the screen was last sent (monotonic milliseconds), for the redraws while a
// program works without waiting for keys.
static long long last_draw_ms = 0;

// The interval of the redraws (and of the look at the terminal) while a program works
// without waiting for keys.
constexpr long long busy_redraw_ms = 100;

// The terminal's size as last read, and whether the screen showed in it at the last draw
// (else the message of a small terminal stands there).
static int terminal_columns = 0;
static int terminal_rows = 0;
static bool screen_fits = true;

// The window-size request made at the take-over in a terminal smaller than the screen:
// how long the answer is waited for, and how often the size is looked at meanwhile.
constexpr long long size_request_wait_ms = 300;
constexpr long size_request_poll_ms = 10;
// The size the request brought (0 x 0: none came), and the request for the size before
// it, made at the end while the terminal still has the size the program asked for. Read
// by the fatal-signal handler too.
static int granted_columns = 0;
static int granted_rows = 0;
static char restore_request[32];
static std::size_t restore_request_length = 0;
// The cursor's visibility before the message of a small terminal hid it (-1: not hidden).
static int hidden_cursor = -1;

// The exit status of a program whose terminal went away (128 + SIGHUP, as a shell
// reports a program the hang-up ended).
constexpr int lost_terminal_status = 128 + SIGHUP;

long long terminal_now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

static void terminal_shutdown();
static void ask_back_the_old_size();

/* ---- Signals ---- */

static void on_break(int) { con_raise_break(); }
static void on_resize(int) { resized = 1; }
static void on_resume(int) { resumed = 1; }

// Removes the temporary files being written and gives the terminal back, with system
// calls only, then dies of the signal as it would have without this handler.
static void on_fatal(int sig) {
    dos_discard_temporaries();
    if (taken && !given_back) {
        terminal_hide_title_at_signal();
        if (leave_length) {
            ssize_t ignored = write(STDOUT_FILENO, leave_bytes, leave_length);
            (void)ignored;
        }
        if (modes_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
        ask_back_the_old_size();
    }
    given_back = 1;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// SIGHUP and SIGTERM: a program that takes key_ended is told at its next key wait and
// ends by itself; any other dies now.
static void on_ending(int sig) {
    if (con_ending_taken()) {
        con_raise_ending(sig);
        return;
    }
    on_fatal(sig);
}

// restart: system calls that the signal interrupts go on (the program's file reads and
// writes must not fail because Ctrl-C was pressed or the window resized).
static void install(int sig, void (*handler)(int), bool restart) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    action.sa_flags = restart ? SA_RESTART : 0;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

static void terminal_start() {
    if (started) return;
    started = true;
    std::setlocale(LC_ALL, "");
    // The locale gives the terminal's characters; numbers are written as on DOS, with a
    // point, whatever it says.
    std::setlocale(LC_NUMERIC, "C");
    terminal_utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::atexit(terminal_shutdown);
    install(SIGINT, on_break, true);
    install(SIGWINCH, on_resize, true);
    install(SIGCONT, on_resume, true);
    // A hang-up ignored from the start (nohup) stays ignored; a lost terminal still ends
    // the program when it next reads a key.
    struct sigaction hangup;
    if (sigaction(SIGHUP, nullptr, &hangup) != 0 || hangup.sa_handler != SIG_IGN) install(SIGHUP, on_ending, true);
    install(SIGTERM, on_ending, true);
    for (int sig : {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) install(sig, on_fatal, false);
}

/* ---- Taking the terminal over and giving it back ---- */

// The terminal's size from the system, or from COLUMNS and LINES where it cannot tell.
static void read_terminal_size(int& columns, int& rows) {
    struct winsize size;
    columns = rows = 0;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
        columns = size.ws_col;
        rows = size.ws_row;
    }
    if (columns == 0 && std::getenv("COLUMNS")) columns = std::atoi(std::getenv("COLUMNS"));
    if (rows == 0 && std::getenv("LINES")) rows = std::atoi(std::getenv("LINES"));
}

static void append_capability(const char* name) {
    char* text = tigetstr(name);
    if (!text || text == reinterpret_cast<char*>(-1)) return;
    std::size_t length = std::strlen(text);
    if (leave_length + length > sizeof leave_bytes) return;
    std::memcpy(leave_bytes + leave_length, text, length);
    leave_length += length;
}

[[noreturn]] static void refuse(const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
    std::exit(1);
}

/* ---- The window-size request ---- */

// A terminal smaller than the screen is asked to grow to it (keeping any larger side),
// with the window-size request that the xterm family, VTE's terminals and others honour,
// and the answer, a new size, is waited for a short while. Terminals that do not honour
// it ignore it; the screen is then shown as far as it fits.
static void ask_for_the_screen_size() {
    int columns, rows;
    read_terminal_size(columns, rows);
    if (columns <= 0 || rows <= 0 || (columns >= screen_width && rows >= screen_height)) return;
    const int want_columns = columns > screen_width ? columns : screen_width;
    const int want_rows = rows > screen_height ? rows : screen_height;
    std::printf("\x1b[8;%d;%dt", want_rows, want_columns);
    std::fflush(stdout);
    int now_columns = columns, now_rows = rows;
    const long long deadline = terminal_now_ms() + size_request_wait_ms;
    while (terminal_now_ms() < deadline && (now_columns < want_columns || now_rows < want_rows)) {
        struct timespec pause = {0, size_request_poll_ms * 1000000L};
        nanosleep(&pause, nullptr);  // a resize signal ends it early
        read_terminal_size(now_columns, now_rows);
    }
    if (now_columns == columns && now_rows == rows) return;
    granted_columns = now_columns;
    granted_rows = now_rows;
    int length = std::snprintf(restore_request, sizeof restore_request, "\x1b[8;%d;%dt", rows, columns);
    restore_request_length = length > 0 && static_cast<std::size_t>(length) < sizeof restore_request
                                 ? static_cast<std::size_t>(length) : 0;
}

// At the end: the terminal is asked for the size it had before the request, unless the
// user has resized it since (the size is then the user's). System calls only: the
// fatal-signal handler calls it too.
static void ask_back_the_old_size() {
    if (restore_request_length == 0) return;
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col != granted_columns || size.ws_row != granted_rows)
        return;
    ssize_t ignored = write(STDOUT_FILENO, restore_request, restore_request_length);
    (void)ignored;
    restore_request_length = 0;
}

static void terminal_take_over() {
    if (taken || given_back) return;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        refuse("needs a terminal of at least 80 columns and 24 rows (standard input or output is not a terminal)");
    std::string unfit = terminal_unfit();
    if (!unfit.empty()) refuse(unfit);
    std::fflush(stdout);
    modes_saved = tcgetattr(STDIN_FILENO, &saved_modes) == 0;
    if (!newterm(nullptr, stdout, stdin)) {
        const char* term = std::getenv("TERM");
        refuse(std::string("cannot use the terminal type \"") + (term ? term : "") + "\"");
    }
    taken = 1;
    // Keys one at a time without echo, but with the signals of the keyboard left on, so
    // that Ctrl-C reaches the break handler as SIGINT. The keys are read byte by byte by
    // the key wait (terminal_input.cpp), never by ncurses; the keypad is put in the mode
    // that the terminfo key strings are written for.
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    // Ctrl-S and Ctrl-Q reach the program as keys rather than stopping the output; the
    // modes are taken as the program's, so that they come back after a suspend.
    struct termios modes;
    if (tcgetattr(STDIN_FILENO, &modes) == 0) {
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
        if (tcsetattr(STDIN_FILENO, TCSANOW, &modes) == 0) def_prog_mode();
    }
    typeahead(-1);
    terminal_start_input();
    terminal_init_colours();
    terminal_forget_drawn();
    append_capability("sgr0");
    append_capability("cnorm");
    append_capability("rmkx");
    append_capability("rmcup");
    terminal_columns = COLS;
    terminal_rows = LINES;
    ask_for_the_screen_size();
    resized = 1;  // the first draw looks at the size
    terminal_show_title();
}

bool terminal_taken_over() { return taken && !given_back; }

static void terminal_shutdown() {
    if (!taken && plain_last != -1 && plain_last != key_line_feed) {
        std::fputc('\n', stdout);
        std::fflush(stdout);
        plain_last = key_line_feed;
    }
    if (!taken || given_back) return;
    // The title goes while the terminal is still the program's to write to.
    terminal_hide_title();
    given_back = 1;
    if (hidden_cursor >= 0) curs_set(hidden_cursor);
    endwin();
    std::fflush(stdout);
    ask_back_the_old_size();
}

/* ---- Drawing ---- */

bool terminal_screen_shown() { return screen_fits; }

// Reads the terminal's size again after a resize; the whole-terminal view takes it.
static void take_new_size() {
    int columns, rows;
    read_terminal_size(columns, rows);
    if (columns > 0 && rows > 0) {
        resize_term(rows, columns);
        terminal_columns = columns;
        terminal_rows = rows;
    }
    con_terminal_resized(terminal_columns, terminal_rows);
}

// The terminal shows the screen (as far as its view goes), or, too small for it, the
// message alone, with the cursor hidden.
static void show_screen_or_message(bool shown, bool fresh) {
    if (shown == screen_fits && !fresh) return;
    if (shown != screen_fits) {
        erase();
        terminal_forget_drawn();
    }
    screen_fits = shown;
    if (!shown && hidden_cursor < 0) hidden_cursor = curs_set(0);
    if (shown && hidden_cursor >= 0) {
        curs_set(hidden_cursor);
        hidden_cursor = -1;
    }
    if (!shown) {
        terminal_show_too_small(terminal_columns, terminal_rows);
        refresh();
    }
}

void terminal_draw() {
    if (!terminal_taken_over()) return;
    // After a resize, or a resume (the size may have changed while the program was
    // stopped), the terminal's contents are unknown: everything is sent again.
    const bool fresh = resized || resumed;
    if (fresh) {
        resized = 0;
        resumed = 0;
        take_new_size();
        clearok(curscr, TRUE);
        erase();
        terminal_forget_drawn();
    }
    const console_view view = con_view_of(terminal_columns, terminal_rows);
    show_screen_or_message(view.shown, fresh);
    if (view.shown) {
        con_view_shown(view);
        terminal_send_screen(view);
    }
    last_draw_ms = terminal_now_ms();
}

// Called at every break check while a program works: a redraw now and then, and a look
// at whether the terminal is still there.
static void terminal_busy() {
    if (!terminal_taken_over() || con_ending_pending() || terminal_now_ms() - last_draw_ms < busy_redraw_ms) return;
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        terminal_lost();
        return;
    }
    terminal_draw();
}

void terminal_lost() {
    if (con_ending_taken()) {
        con_raise_ending(0);
        return;
    }
    dos_discard_temporaries();
    platform_exit(lost_terminal_status);
}

static void terminal_bell() {
    terminal_draw();
    beep();
}

static void terminal_plain_write(unsigned char c) {
    const bool after_line_feed = plain_last == key_line_feed;
    plain_last = c;
    if (c == key_return && after_line_feed) {
        plain_last = key_line_feed;
        return;
    }
    std::string out;
    if (c == key_bell || c == key_backspace || c == key_line_feed || c == key_return)
        out += static_cast<char>(c);
    else if (terminal_utf8)
        out = cp437_utf8(c);
    else
        out += cp437_ascii(c);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

/* ---- The back end ---- */

static bool terminal_writes_plain() { return !terminal_taken_over(); }

static void terminal_end(int) { terminal_shutdown(); }

static void terminal_current_size(int& columns, int& rows) {
    if (terminal_taken_over()) {
        columns = terminal_columns;
        rows = terminal_rows;
        return;
    }
    read_terminal_size(columns, rows);
}

const console_backend terminal_backend = {
    terminal_wait_key, terminal_take_over, terminal_writes_plain, terminal_plain_write,
    terminal_bell,     terminal_busy,      terminal_end,          terminal_set_title,
    terminal_current_size,
};

void con_use_terminal() {
    con_choose_backend(&terminal_backend);
    terminal_start();
}
