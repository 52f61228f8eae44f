// The terminal back end: taking the terminal over and giving it back on every way out,
// signals, and the key wait.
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

// When the screen was last sent (monotonic milliseconds), for the redraws while a
// program works without waiting for keys.
static long long last_draw_ms = 0;

// How long a key wait waits for a key before it looks at breaks and resizes again, and
// the interval of the redraws while a program works without waiting for keys.
constexpr int key_poll_ms = 50;
constexpr long long busy_redraw_ms = 100;

// The delay after Esc within which further bytes make a key sequence.
constexpr int escape_delay_ms = 25;

static long long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

static void terminal_shutdown();

/* ---- Signals ---- */

static void on_break(int) { con_raise_break(); }
static void on_resize(int) { resized = 1; }
static void on_resume(int) { resumed = 1; }

// Removes the temporary file of a copy or save under way and gives the terminal back,
// with system calls only, then dies of the signal as it would have without this handler.
static void on_fatal(int sig) {
    dos_discard_temporaries();
    if (taken && !given_back) {
        if (leave_length) {
            ssize_t ignored = write(STDOUT_FILENO, leave_bytes, leave_length);
            (void)ignored;
        }
        if (modes_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes);
    }
    given_back = 1;
    std::signal(sig, SIG_DFL);
    std::raise(sig);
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
    terminal_utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::atexit(terminal_shutdown);
    install(SIGINT, on_break, true);
    install(SIGWINCH, on_resize, true);
    install(SIGCONT, on_resume, true);
    for (int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) install(sig, on_fatal, false);
}

/* ---- Taking the terminal over and giving it back ---- */

// The terminal's size from the system, or from COLUMNS and LINES where it cannot tell.
static void terminal_size(int& columns, int& rows) {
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

// Key sequences that terminals send for Home and End beyond those of their terminfo
// entries (terminal multiplexers, rxvt, the VT220 keypad): taught to ncurses where the
// entry does not give them.
static void teach_extra_keys() {
    struct extra_key {
        const char* sequence;
        int code;
    };
    static const extra_key keys[] = {
        {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME}, {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME},
        {"\033[4~", KEY_END},  {"\033[8~", KEY_END},  {"\033[F", KEY_END},  {"\033OF", KEY_END},
    };
    for (const extra_key& k : keys)
        if (key_defined(k.sequence) == 0) define_key(k.sequence, k.code);
}

[[noreturn]] static void refuse(const std::string& why) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
    std::exit(1);
}

static void terminal_take_over() {
    if (taken || given_back) return;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
        refuse("needs a terminal of at least 80 columns and 25 rows (standard input or output is not a terminal)");
    int columns, rows;
    terminal_size(columns, rows);
    if (columns < screen_width || rows < screen_height)
        refuse("needs a terminal of at least 80 columns and 25 rows (this one has " + std::to_string(columns) +
               " columns and " + std::to_string(rows) + " rows)");
    std::fflush(stdout);
    modes_saved = tcgetattr(STDIN_FILENO, &saved_modes) == 0;
    if (!std::getenv("ESCDELAY")) set_escdelay(escape_delay_ms);
    if (!newterm(nullptr, stdout, stdin)) {
        const char* term = std::getenv("TERM");
        refuse(std::string("cannot use the terminal type \"") + (term ? term : "") + "\"");
    }
    taken = 1;
    // Keys one at a time without echo, but with the signals of the keyboard left on, so
    // that Ctrl-C reaches the break handler as SIGINT.
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    wtimeout(stdscr, key_poll_ms);
    teach_extra_keys();
    terminal_init_colours();
    terminal_forget_drawn();
    append_capability("sgr0");
    append_capability("cnorm");
    append_capability("rmkx");
    append_capability("rmcup");
}

static bool terminal_taken_over() { return taken && !given_back; }

static void terminal_shutdown() {
    if (!taken || given_back) return;
    given_back = 1;
    endwin();
    std::fflush(stdout);
}

/* ---- Drawing ---- */

static void terminal_draw() {
    if (!terminal_taken_over()) return;
    if (resized) {
        resized = 0;
        int columns, rows;
        terminal_size(columns, rows);
        if (columns > 0 && rows > 0) resize_term(rows, columns);
        clearok(curscr, TRUE);
        terminal_forget_drawn();
    }
    if (resumed) {
        resumed = 0;
        clearok(curscr, TRUE);
        terminal_forget_drawn();
    }
    terminal_send_screen();
    last_draw_ms = now_ms();
}

static void terminal_busy() {
    if (terminal_taken_over() && now_ms() - last_draw_ms >= busy_redraw_ms) terminal_draw();
}

static void terminal_bell() {
    terminal_draw();
    beep();
}

static void terminal_plain_write(unsigned char c) {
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

/* ---- Keys ---- */

static int terminal_wait_key() {
    for (;;) {
        con_check_break();  // the handler may have drawn: the draw below shows it
        terminal_draw();
        wint_t value;
        int got = wget_wch(stdscr, &value);
        if (got == ERR) continue;  // the poll interval ended, or a signal came
        int key = terminal_key_of(got == KEY_CODE_YES, static_cast<std::uint32_t>(value));
        if (key >= 0) return key;
    }
}

/* ---- The back end ---- */

static bool terminal_writes_plain() { return !terminal_taken_over(); }

static void terminal_end(int) { terminal_shutdown(); }

const console_backend terminal_backend = {
    terminal_wait_key, terminal_take_over, terminal_writes_plain, terminal_plain_write,
    terminal_bell,     terminal_busy,      terminal_end,
};

void con_use_terminal() {
    con_choose_backend(&terminal_backend);
    terminal_start();
}
