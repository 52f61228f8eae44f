// The terminal's title: the status line that terminfo gives (tsl, fsl), or the window
// title of the xterm family, tmux and screen; nothing for other terminals.
#include "console_internal.h"
#include "cp437.h"
#include "terminal.h"

// After the console's headers: term.h defines a macro for every capability name.
#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

// The longest title sent; a longer one is cut.
constexpr std::size_t title_max = 200;

// Whether a title was sent, so that giving the terminal back can take it away.
static bool title_shown = false;

// The bytes that take the title away, ready for a fatal signal's handler (which may only
// make system calls); none while no title is shown or when they do not fit.
static char hide_bytes[32];
static volatile std::sig_atomic_t hide_length = 0;

static const char* capability(const char* name) {
    char* text = tigetstr(name);
    if (!text || text == reinterpret_cast<char*>(-1) || !*text) return nullptr;
    return text;
}

// The terminals that take the xterm family's title sequence whatever terminfo says.
static bool xterm_title() {
    const char* term = std::getenv("TERM");
    if (!term) return false;
    for (const char* family : {"xterm", "tmux", "screen", "rxvt"})
        if (std::strncmp(term, family, std::strlen(family)) == 0) return true;
    return false;
}

static void send(const std::string& bytes) {
    std::fflush(stdout);
    for (std::size_t at = 0; at < bytes.size();) {
        ssize_t done = write(STDOUT_FILENO, bytes.data() + at, bytes.size() - at);
        if (done <= 0) return;
        at += static_cast<std::size_t>(done);
    }
}

// The title's code page 437 bytes in the characters of the locale; control codes, which
// would end the title early, become blanks.
static std::string title_text(const std::string& title) {
    std::string text;
    for (std::size_t i = 0; i < title.size() && i < title_max; ++i) {
        unsigned char c = static_cast<unsigned char>(title[i]);
        if (c < 32 || c == 127)
            text += ' ';
        else if (terminal_utf8)
            text += cp437_utf8(c);
        else
            text += cp437_ascii(c);
    }
    return text;
}

// What takes the title away: the status line's disable string, else an empty title.
static std::string hide_sequence() {
    const char* disable = capability("dsl");
    if (tigetflag("hs") > 0 && disable) return disable;
    return xterm_title() ? "\033]2;\007" : "";
}

void terminal_show_title() {
    if (!terminal_taken_over()) return;
    const std::string& title = con_current_title();
    if (title.empty() && !title_shown) return;
    const char* to_status = capability("tsl");
    const char* from_status = capability("fsl");
    std::string bytes;
    if (tigetflag("hs") > 0 && to_status && from_status) {
        bytes = std::string(tiparm(to_status, 0)) + title_text(title) + from_status;
    } else if (xterm_title()) {
        bytes = "\033]2;" + title_text(title) + "\007";
    } else {
        return;
    }
    send(bytes);
    title_shown = true;
    const std::string hide = hide_sequence();
    hide_length = 0;
    if (hide.size() <= sizeof hide_bytes) {
        std::memcpy(hide_bytes, hide.data(), hide.size());
        hide_length = static_cast<std::sig_atomic_t>(hide.size());
    }
}

void terminal_set_title(const std::string&) { terminal_show_title(); }

// The old title cannot be read back: an empty one is left, so that the program's name
// for the window does not stay after it.
void terminal_hide_title() {
    if (!title_shown || !terminal_taken_over()) return;
    hide_length = 0;
    send(hide_sequence());
    title_shown = false;
}

void terminal_hide_title_at_signal() {
    const std::sig_atomic_t length = hide_length;
    if (length <= 0) return;
    ssize_t ignored = write(STDOUT_FILENO, hide_bytes, static_cast<std::size_t>(length));
    (void)ignored;
    hide_length = 0;
}
