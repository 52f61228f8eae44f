// Breaks, the choice of back end, the console's state at the start of a run, and the end
// of the program.
#include "console_internal.h"
#include "dos_break.h"
#include "dos_temporaries.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

const console_backend* con_backend = nullptr;

// The exit status of a program ended by a break it has no handler for (128 + SIGINT, as
// a shell reports a program killed by Ctrl-C).
constexpr int break_exit_status = 130;

// Set by the SIGINT handler (terminal) or con_raise_break (script); cleared when the
// break is acted on in con_check_break.
static volatile std::sig_atomic_t break_pending = 0;

// The exit status of a program whose terminal went away (128 + SIGHUP, as a shell
// reports a program the hang-up ended).
constexpr int lost_terminal_status = 128 + SIGHUP;

// Whether the program takes key_ended; the end asked for (-1: none, 0: the terminal went
// away, else the signal). Written by the signal handlers too.
static volatile std::sig_atomic_t ending_taken = 0;
static volatile std::sig_atomic_t ending_asked = -1;

// The program's break handler; null when it has none.
static break_handler current_handler = nullptr;

// True while the handler runs, so that the console calls it makes do not run it again.
static bool in_handler = false;

void con_raise_break() { break_pending = 1; }

void con_take_ended_key() { ending_taken = 1; }
bool con_ending_taken() { return ending_taken != 0; }
bool con_ending_pending() { return ending_asked >= 0; }

void con_raise_ending(int sig) {
    if (ending_asked < 0) ending_asked = sig;
}

[[noreturn]] void con_end_as_asked() {
    dos_discard_temporaries();
    const int sig = ending_asked;
    if (sig <= 0) platform_exit(lost_terminal_status);
    // The terminal is given back (the script ends the run here), and the program dies of
    // the signal, as it would have without a handler.
    if (con_backend) con_backend->end(128 + sig);
    std::fflush(nullptr);
    std::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(sig);
    std::_Exit(128 + sig);
}

void con_set_break_handler(break_handler handler) {
    current_handler = handler;
    dos_set_break_check(con_check_break);
}

void con_check_break() {
    if (con_backend && con_backend->busy) con_backend->busy();
    if (!break_pending || in_handler) return;
    break_pending = 0;
    if (!current_handler) {
        dos_discard_temporaries();  // no handler to finish what is being written
        platform_exit(break_exit_status);
    }
    in_handler = true;
    int result;
    try {
        result = current_handler();
    } catch (...) {
        in_handler = false;
        throw;
    }
    in_handler = false;
    if (result == 0) platform_exit(0);
}

void con_enter(bool take_over) {
    con_check_break();
    if (take_over && con_backend && con_backend->take_over) con_backend->take_over();
}

void con_choose_backend(const console_backend* backend) {
    con_backend = backend;
    // The file services look for breaks at every piece they read or write.
    dos_set_break_check(con_check_break);
}

[[noreturn]] void platform_exit(int code) {
    if (con_backend) con_backend->end(code);
    std::fflush(nullptr);
    std::exit(code);
}

// A new session starts with no handler, no break pending and no end asked for.
void con_reset_breaks() {
    break_pending = 0;
    current_handler = nullptr;
    in_handler = false;
    ending_taken = 0;
    ending_asked = -1;
}

void con_reset_state() {
    con_reset_model();
    con_reset_input();
    con_reset_breaks();
    con_reset_title();
    con_reset_view();
    con_reset_whole_terminal();
}
