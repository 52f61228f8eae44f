// The tmux driver of the end-to-end tests (see tmux.h).
#include "tmux.h"

#include "scratch.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// How often the waits look again.
constexpr int poll_ms = 20;

// A missing file reads as "", which the polling functions take as "not yet": the wrapper script
// writes its notes only as it gets there.
std::string read_if_there(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "";
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Runs a tmux command on the run's server; returns its standard output.
std::string tmux(const tmux_run& run, const std::string& arguments, int* status = nullptr) {
    // The -L name gives each run a tmux server of its own. arguments is pasted into a shell line,
    // so callers quote their own values, and run.work must still exist because the command runs in
    // it.
    std::string out;
    int result = run_command("tmux -L " + shell_quote(run.socket) + " " + arguments, run.work, &out);
    if (status) *status = result;
    return out;
}

std::string unique_socket() {
    // The pid tells test programs apart, the counter the runs within one, and the time a later
    // process that gets the same pid. The remainder applies to the time alone and keeps the socket
    // name short.
    static std::atomic<int> counter{0};
    std::ostringstream name;
    name << "talvex-" << getpid() << "-" << counter++ << "-" << std::time(nullptr) % 100000;
    return name.str();
}

/* ---- Reading the captured screen ---- */

// The colours and modes in force while the captured text is read; -1 is the default.
struct sgr_state {
    // Colours are held in the terminal's order, 0 to 7 and 8 to 15 for the bright ones.
    int fg = -1, bg = -1;
    bool bold = false, blink = false, reverse = false, underline = false;
};

// Changes s in place, so what a sequence does not mention stays in force. "1;31" sets bold and
// foreground 1; an empty text or an empty item counts as 0, a full reset.
void apply_sgr(sgr_state& s, const std::string& params) {
    std::vector<int> p;
    std::stringstream in(params);
    std::string item;
    while (std::getline(in, item, ';')) p.push_back(item.empty() ? 0 : std::atoi(item.c_str()));
    if (p.empty()) p.push_back(0);
    for (std::size_t i = 0; i < p.size(); ++i) {
        int v = p[i];
        if (v == 0) s = sgr_state{};
        else if (v == 1) s.bold = true;
        else if (v == 22) s.bold = false;
        else if (v == 5 || v == 6) s.blink = true;
        else if (v == 25) s.blink = false;
        else if (v == 4) s.underline = true;
        else if (v == 24) s.underline = false;
        else if (v == 7) s.reverse = true;
        else if (v == 27) s.reverse = false;
        else if (v >= 30 && v <= 37) s.fg = v - 30;
        else if (v == 39) s.fg = -1;
        else if (v >= 40 && v <= 47) s.bg = v - 40;
        else if (v == 49) s.bg = -1;
        else if (v >= 90 && v <= 97) s.fg = v - 90 + 8;
        else if (v >= 100 && v <= 107) s.bg = v - 100 + 8;
        else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            int colour = p[i + 2] < 16 ? p[i + 2] : 7;  // beyond the 16: not a DOS colour
            (v == 38 ? s.fg : s.bg) = colour;
            // Steps over the two arguments, or the 5 in "38;5;12" would be read next as blink.
            i += 2;
        } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
            i += 4;  // a direct colour: not a DOS colour, left as it was
        }
    }
}

// DOS colours count blue, green, cyan, red; terminals red, green, yellow, blue: the same
// swap of bits 0 and 2 turns either into the other.
int swap_red_blue(int colour) { return (colour & 0x0A) | ((colour & 1) << 2) | ((colour & 4) >> 2); }

tmux_cell cell_of(const std::string& ch, const sgr_state& s);

// Packs a DOS attribute byte: foreground in bits 0 to 3, background in bits 4 to 6, blink in bit
// 7. The defaults give 0x07. Bold red on blue has fg 1 + 8 = 9, swapped to 12, and bg 4, swapped
// to 1, so 0x1C.
int dos_attribute(const sgr_state& s) {
    int fg = s.fg < 0 ? 7 : s.fg;
    // The background has three bits, as the fourth is blink, so a bright background falls back to
    // its plain colour.
    int bg = s.bg < 0 ? 0 : s.bg & 7;
    if (s.bold && fg < 8) fg += 8;
    // Reverse comes after bold has brightened the foreground, and the brightness is cut when it
    // lands in the background: bold default text reversed is 15 on 0, then 0 on 7, so 0x70.
    if (s.reverse) std::swap(fg, bg), bg &= 7;
    return swap_red_blue(fg) | (swap_red_blue(bg) << 4) | (s.blink ? 0x80 : 0);
}

// The glyphs of the terminal's line-drawing set, which tmux shows between SO and SI.
std::string line_drawing_glyph(char c) {
    switch (c) {
    case 'j': return "┘";
    case 'k': return "┐";
    case 'l': return "┌";
    case 'm': return "└";
    case 'n': return "┼";
    case 'q': return "─";
    case 't': return "├";
    case 'u': return "┤";
    case 'v': return "┴";
    case 'w': return "┬";
    case 'x': return "│";
    case 'a': return "▒";
    case '0': return "█";
    // Other characters stand for themselves, so a space or a digit other than 0 between SO and SI
    // is kept.
    default: return std::string(1, c);
    }
}

tmux_cell cell_of(const std::string& ch, const sgr_state& s) {
    tmux_cell cell;
    cell.ch = ch;
    cell.attr = dos_attribute(s);
    cell.bold = s.bold;
    cell.underline = s.underline;
    cell.reverse = s.reverse;
    cell.blink = s.blink;
    return cell;
}

// Judges by the lead byte alone: 0xC3 gives 2, 0xE2 gives 3. ASCII and stray continuation bytes
// give 1, so the reader always moves on.
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

/* ---- The run ---- */

tmux_run::tmux_run(tmux_run&& other) noexcept : socket(std::move(other.socket)), work(std::move(other.work)) {
    // A moved-from string has no promised value. Without the clearing, the old object's destructor
    // could kill the server and remove the folder the new one now owns.
    other.socket.clear();
    other.work.clear();
}

tmux_run::~tmux_run() { tmux_stop(*this); }

// Where tmux keeps the socket of a -L name: the server leaves it behind when it ends.
static std::string socket_path(const std::string& name) {
    // Has to match tmux's own rule, a folder named for the user id under TMUX_TMPDIR or /tmp. An
    // empty variable counts as unset.
    const char* dir = std::getenv("TMUX_TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/tmux-" + std::to_string(getuid()) + "/" + name;
}

void tmux_stop(tmux_run& run) {
    // The server is killed while run.work still exists, as tmux() runs there and the wrapper
    // script writes there. Both names are cleared once dealt with, so a second call, or the
    // destructor after an explicit stop, does nothing.
    if (!run.socket.empty()) {
        tmux(run, "kill-server");
        std::error_code ec;
        fs::remove(socket_path(run.socket), ec);
        run.socket.clear();
    }
    if (!run.work.empty()) {
        std::error_code ec;
        fs::remove_all(run.work, ec);
        run.work.clear();
    }
}

tmux_run tmux_start(const std::vector<std::string>& argv, const tmux_options& options) {
    if (argv.empty()) throw std::invalid_argument("tmux_start: no program");
    tmux_run run;
    std::string tmpl = (fs::temp_directory_path() / "talvex-tmux-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("tmux_start: mkdtemp failed");
    // From here on run owns the folder, so a later throw cleans up through its destructor.
    run.work = buf.data();
    run.socket = unique_socket();
    std::string dir = fs::absolute(options.dir).string();

    // Without the status line the pane gets all the rows asked for. tmux reads this file only when
    // a server starts, which the fresh socket name ensures.
    write_file(run.work + "/tmux.conf",
               "set -g status off\n"
               "set -g history-limit 0\n"
               "set -g default-terminal " + shell_quote(options.term) + "\n");
    std::string script = "#!/bin/sh\n";
    script += "cd " + shell_quote(dir) + " || exit 1\n";
    // LC_ALL and LC_CTYPE would override the LANG set next; TMUX would tell the program that it
    // runs inside tmux.
    script += "unset LC_ALL LC_CTYPE TMUX\n";
    script += "export TERM=" + shell_quote(options.term) + " LANG=C.UTF-8\n";
    // Comes after the defaults, so a test can replace TERM or LANG or set LC_ALL again. Values are
    // quoted but names are not: they must be valid shell names.
    for (const auto& [name, value] : options.env) script += "export " + name + "=" + shell_quote(value) + "\n";
    std::string notes = shell_quote(run.work);
    // Ctrl-C and Ctrl-Z go to the whole foreground group: the wrapper must outlive the one
    // and not stop for the other. A trap with a command (unlike an ignored signal) is not
    // passed on to the program.
    script += "trap : INT QUIT TSTP\n";
    // Job control, as in an interactive shell: the program runs in a process group of its
    // own in the foreground, so that Ctrl-Z stops it; the wrapper then waits for the test
    // to ask for it to go on (tmux_resume), and brings it back with fg.
    script += "set -m\n";
    script += "stty -g >" + notes + "/modes-before 2>/dev/null\n";
    script += "printf '%s\\n' " + shell_quote(tmux_marker_before) + "\n";
    // Each word is quoted by itself, so spaces, $ and * reach the program as given.
    for (const std::string& word : argv) script += shell_quote(word) + " ";
    script += "\nstatus=$?\n";
    script += "while [ \"$status\" = 148 ]; do\n";  // 128 + SIGTSTP: stopped
    script += "  : >" + notes + "/stopped\n";
    script += "  while [ ! -e " + notes + "/resume ]; do sleep 0.02; done\n";
    // Both notes go before fg, so that a second stop is announced afresh and waits for a resume of
    // its own.
    script += "  rm -f " + notes + "/resume " + notes + "/stopped\n";
    script += "  fg >/dev/null\n";
    script += "  status=$?\n";
    script += "done\n";
    script += "stty -g >" + notes + "/modes-after.new 2>/dev/null\n";
    // Written under another name and then renamed, so a polling test sees a whole file or none.
    // The status note below is renamed into place last: once tmux_wait_for_end succeeds,
    // modes-after is there to read.
    script += "mv " + notes + "/modes-after.new " + notes + "/modes-after\n";
    script += "printf '%s %d\\n' " + shell_quote(tmux_marker_after) + " \"$status\"\n";
    script += "echo \"$status\" >" + notes + "/status.new && mv " + notes + "/status.new " + notes + "/status\n";
    // Keeps the pane open after the program ends, so that its last screen and the end marker can
    // still be captured.
    script += "exec sleep 3600\n";
    write_file(run.work + "/run.sh", script);

    int status = 0;
    // Makes a detached session called run, the target the other calls name. The size is set here
    // because no real terminal is attached to give one. The wrapper's command line is quoted as
    // one word, since tmux hands it to a shell.
    std::string out = tmux(run,
                           "-u -f " + shell_quote(run.work + "/tmux.conf") + " new-session -d -s run -x " +
                               std::to_string(options.columns) + " -y " + std::to_string(options.rows) + " -c " +
                               shell_quote(dir) + " " + shell_quote("sh " + run.work + "/run.sh"),
                           &status);
    if (status != 0) throw std::runtime_error("tmux_start: tmux could not start: " + out);
    return run;
}

/* ---- Keys ---- */

void tmux_send_text(const tmux_run& run, const std::string& text) {
    // -l types the text literally, so "Enter" is five letters rather than a key, and -- lets it
    // begin with a dash.
    if (!text.empty()) tmux(run, "send-keys -t run -l -- " + shell_quote(text));
}

void tmux_send_keys(const tmux_run& run, const std::vector<std::string>& keys) {
    // Without -l tmux looks up key names such as Enter or C-c; one call for each key keeps them in
    // order.
    for (const std::string& key : keys) tmux(run, "send-keys -t run " + shell_quote(key));
}

int tmux_program_pid(const tmux_run& run) {
    // The pane's process is the wrapper shell, and the program is its child, found through Linux's
    // /proc. atoi takes the first pid of the list, so "1234 1240" gives 1234. After the end the
    // wrapper has become sleep, which has no children, and the result is -1.
    int wrapper = std::atoi(tmux(run, "display-message -p -t run '#{pane_pid}'").c_str());
    if (wrapper <= 0) return -1;
    std::string children =
        read_if_there("/proc/" + std::to_string(wrapper) + "/task/" + std::to_string(wrapper) + "/children");
    int pid = std::atoi(children.c_str());
    return pid > 0 ? pid : -1;
}

std::string tmux_pane_title(const tmux_run& run) {
    std::string title = tmux(run, "display-message -p -t run '#{pane_title}'");
    while (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
}

// Closing the pane hangs up its terminal, as when a user shuts the window. The run's names stay
// set, so tmux_stop still has the socket and folder to remove.
void tmux_close_terminal(const tmux_run& run) { tmux(run, "kill-session -t run"); }

void tmux_resize(const tmux_run& run, int columns, int rows) {
    tmux(run, "resize-window -t run -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

/* ---- The screen ---- */

tmux_cell tmux_screen::at(int col, int row) const {
    // Columns and rows count from 1. A place outside the captured cells gives a default cell, so
    // callers may ask beyond a short row.
    if (row < 1 || row > static_cast<int>(cells.size())) return {};
    const auto& line = cells[static_cast<std::size_t>(row - 1)];
    if (col < 1 || col > static_cast<int>(line.size())) return {};
    return line[static_cast<std::size_t>(col - 1)];
}

std::string tmux_screen::row_text(int row) const {
    std::string text;
    // Runs to the screen's width rather than the row's length; cells that were not captured add
    // the default cell's text.
    for (int col = 1; col <= columns; ++col) text += at(col, row).ch;
    return text;
}

tmux_screen tmux_capture(const tmux_run& run) {
    tmux_screen screen;
    std::istringstream size(tmux(run, "display-message -p -t run '#{pane_width} #{pane_height} #{cursor_x} #{cursor_y}'"));
    size >> screen.columns >> screen.rows >> screen.cursor_col >> screen.cursor_row;
    // tmux counts the cursor from 0 and at() from 1: "0 0" becomes column 1, row 1.
    ++screen.cursor_col;
    ++screen.cursor_row;
    // -e keeps the colour sequences, and -N the spaces at the end of a row, whose background a
    // test may want to see.
    std::string text = tmux(run, "capture-pane -p -e -N -t run");
    // Lives across rows, since a colour set in one row can hold into the next without being sent
    // again.
    sgr_state state;
    bool line_drawing = false;  // between SO and SI
    std::vector<tmux_cell> line;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0x1B) {
            // An escape sequence: colours (CSI ... m) are read, any other is passed over.
            std::size_t j = i + 1;
            // Parameters run up to a final byte from 0x40 to 0x7E: for ESC [ 1 ; 3 1 m, apply_sgr
            // gets "1;31". If the text ends first, i lands past its size and the loop stops.
            if (j < text.size() && text[j] == '[') {
                ++j;
                std::size_t start = j;
                while (j < text.size() && !(text[j] >= 0x40 && text[j] <= 0x7E)) ++j;
                if (j < text.size() && text[j] == 'm') apply_sgr(state, text.substr(start, j - start));
                i = j + 1;
            } else {
                i = j + 1;
            }
            continue;
        }
        if (c == 0x0E || c == 0x0F) {
            line_drawing = c == 0x0E;
            ++i;
            continue;
        }
        if (line_drawing && c >= 0x20 && c < 0x7F) {
            line.push_back(cell_of(line_drawing_glyph(static_cast<char>(c)), state));
            ++i;
            continue;
        }
        if (c == '\n') {
            screen.cells.push_back(line);
            line.clear();
            ++i;
            continue;
        }
        // Takes all bytes of a UTF-8 character as one cell, as the two of é; the minimum keeps a
        // character cut off at the end within the text.
        std::size_t length = std::min(utf8_length(c), text.size() - i);
        line.push_back(cell_of(text.substr(i, length), state));
        i += length;
    }
    if (!line.empty()) screen.cells.push_back(line);
    return screen;
}

std::string tmux_screen_text(const tmux_screen& screen) {
    std::string out;
    for (int row = 1; row <= screen.rows; ++row) {
        char number[16];
        // Numbers the rows and closes them with a bar, so that spaces at the end show in a failure
        // message.
        std::snprintf(number, sizeof number, "%2d|", row);
        out += number + screen.row_text(row) + "|\n";
    }
    return out;
}

/* ---- Waiting ---- */

static bool wait_until(int timeout_ms, const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // The condition is tried before the clock, so a timeout of 0 still looks once. A slow
        // check is not cut short, so the wait may run over by that check and one pause.
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
    }
}

bool tmux_wait_for_text(const tmux_run& run, const std::string& text, int timeout_ms) {
    return wait_until(timeout_ms, [&] {
        tmux_screen screen = tmux_capture(run);
        for (int row = 1; row <= screen.rows; ++row)
            if (screen.row_text(row).find(text) != std::string::npos) return true;
        return false;
    });
}

std::string tmux_title(const tmux_run& run) {
    std::string title = tmux(run, "display-message -p '#{pane_title}'");
    while (!title.empty() && (title.back() == '\n' || title.back() == '\r')) title.pop_back();
    return title;
}

bool tmux_wait_for_title(const tmux_run& run, const std::string& title, int timeout_ms) {
    return wait_until(timeout_ms, [&] { return tmux_title(run) == title; });
}

int tmux_exit_status(const tmux_run& run) {
    std::string status = read_if_there(run.work + "/status");
    // -1 means not ended yet, so an exit status of 0 stays distinct; a program killed by SIGINT
    // gives 130, as the shell reports it.
    return status.empty() ? -1 : std::atoi(status.c_str());
}

bool tmux_wait_for_end(const tmux_run& run, int timeout_ms) {
    return wait_until(timeout_ms, [&] { return tmux_exit_status(run) >= 0; });
}

bool tmux_wait_for_stop(const tmux_run& run, int timeout_ms) {
    return wait_until(timeout_ms, [&] { return fs::exists(run.work + "/stopped"); });
}

// The wrapper looks for this note every 0.02 seconds, but only while the program is stopped. One
// written earlier stays and lets the next stop go straight on.
void tmux_resume(const tmux_run& run) { write_file(run.work + "/resume", ""); }

// The text of stty -g: equal before and after means the program put the terminal's modes back.
// Both are "" until the wrapper has written them.
std::string tmux_modes_before(const tmux_run& run) { return read_if_there(run.work + "/modes-before"); }
std::string tmux_modes_after(const tmux_run& run) { return read_if_there(run.work + "/modes-after"); }
