// The key wait of the terminal: bytes read from standard input, decoded into keys, and
// held back while the terminal is too small to show the screen. A terminal that goes
// away (end of file or an error on reading) ends the program (or, for a program that
// takes it, is handed out as key_ended).
#include "console_internal.h"
#include "terminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <poll.h>
#include <string>
#include <unistd.h>

// How long a key wait waits for bytes before it looks at breaks and resizes again.
constexpr int key_poll_ms = 50;

// The delay after Esc within which further bytes make a key sequence; ESCDELAY (in
// milliseconds) changes it, as for other terminal programs.
constexpr int escape_delay_default_ms = 25;
constexpr int escape_delay_max_ms = 2000;

// At most this many keys are held back while the terminal is too small; more are
// dropped (the DOS keyboard buffer held fewer).
constexpr std::size_t held_keys_max = 256;

// The bytes read and not decoded yet, and when the first of them came; the keys decoded
// and not handed out yet.
static std::string pending;
static long long pending_since_ms = 0;
static std::deque<int> held;

static terminal_keyboard keyboard;
static int escape_delay_ms = escape_delay_default_ms;

void terminal_start_input() {
    const char* term = std::getenv("TERM");
    keyboard.utf8 = terminal_utf8;
    // rxvt and the Linux console send Shift-F1 and Shift-F2 as F11 and F12, so that their
    // F13 is Shift-F3; other terminals' F13 is Shift-F1.
    keyboard.rxvt = term && (std::strncmp(term, "rxvt", 4) == 0 || std::strncmp(term, "linux", 5) == 0);
    keyboard.named = terminal_named_keys();
    escape_delay_ms = escape_delay_default_ms;
    if (const char* delay = std::getenv("ESCDELAY")) {
        int value = std::atoi(delay);
        if (value > 0 && value <= escape_delay_max_ms) escape_delay_ms = value;
    }
}

// Decodes what the bytes read so far hold; a sequence that waits for more bytes is
// taken as it stands once the escape delay is over.
static void decode_pending() {
    bool complete = terminal_now_ms() - pending_since_ms >= escape_delay_ms;
    while (!pending.empty()) {
        decoded_key d = terminal_decode(pending, complete, keyboard);
        if (d.length == 0) return;
        pending.erase(0, d.length);
        if (d.key >= 0 && held.size() < held_keys_max) held.push_back(d.key);
    }
}

// Waits at most timeout_ms for bytes and reads what there is. End of file, or an error
// other than an interruption, means the terminal is gone.
static void read_bytes(int timeout_ms) {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    int ready = poll(&input, 1, timeout_ms);
    if (ready < 0) {
        if (errno != EINTR && errno != EAGAIN) terminal_lost();
        return;
    }
    if (ready == 0) return;
    if (!(input.revents & (POLLIN | POLLHUP))) {  // POLLERR, POLLNVAL
        terminal_lost();
        return;
    }
    char buffer[256];
    ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got <= 0) {
        if (got == 0 || (errno != EINTR && errno != EAGAIN)) terminal_lost();
        return;
    }
    if (pending.empty()) pending_since_ms = terminal_now_ms();
    pending.append(buffer, static_cast<std::size_t>(got));
}

int terminal_wait_key() {
    for (;;) {
        // The end asked for (a signal, or the terminal gone) comes before any key.
        if (con_ending_pending()) return key_ended;
        con_check_break();  // the handler may have drawn: the draw below shows it
        if (con_ending_pending()) return key_ended;
        terminal_draw();
        if (con_take_resize()) return key_resized;
        decode_pending();
        // Keys wait while the screen does not show: nobody types blind.
        if (!held.empty() && terminal_screen_shown()) {
            int key = held.front();
            held.pop_front();
            return key;
        }
        int timeout_ms = key_poll_ms;
        if (!pending.empty()) {
            long long left = escape_delay_ms - (terminal_now_ms() - pending_since_ms);
            timeout_ms = left < 1 ? 1 : left < key_poll_ms ? static_cast<int>(left) : key_poll_ms;
        }
        read_bytes(timeout_ms);
    }
}
