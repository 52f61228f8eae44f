// End to end: the terminal back end in a real terminal (tmux at 80 x 25), through the
// small console_probe program: glyphs, colours, keys as a terminal sends them, Esc,
// breaks, and the terminal given back on every way out.
#include <gtest/gtest.h>

#include "console_cases.h"
#include "cp437.h"
#include "scratch.h"
#include "tmux.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string probe() { return bin_path("console_probe"); }

tmux_run start_probe(const std::string& what, const scratch_dir& dir, tmux_options options = {}) {
    options.dir = dir.path.string();
    return tmux_start({probe(), what}, options);
}

bool screen_shows(const tmux_screen& screen, const std::string& text) {
    for (int row = 1; row <= screen.rows; ++row)
        if (screen.row_text(row).find(text) != std::string::npos) return true;
    return false;
}

// After the end: the terminal shows again what it showed before (the wrapper's line, and
// not the program's screen), and its modes are those from before.
void expect_terminal_given_back(const tmux_run& run, const std::string& program_text) {
    tmux_screen screen = tmux_capture(run);
    EXPECT_NE(screen.row_text(1).find(tmux_marker_before), std::string::npos) << tmux_screen_text(screen);
    EXPECT_TRUE(screen_shows(screen, tmux_marker_after)) << tmux_screen_text(screen);
    EXPECT_FALSE(screen_shows(screen, program_text)) << tmux_screen_text(screen);
    EXPECT_FALSE(tmux_modes_before(run).empty());
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
}

class TerminalColours : public testing::TestWithParam<const char*> {};

// With 256 colours the bright ones are colours 8-15; with 8 (xterm) they are bold.
TEST_P(TerminalColours, FramesGlyphsAndColoursAsDrawn) {
    scratch_dir dir;
    tmux_options options;
    options.term = GetParam();
    tmux_run run = start_probe("screen", dir, options);
    ASSERT_TRUE(tmux_wait_for_text(run, "ready")) << tmux_screen_text(tmux_capture(run));
    tmux_screen s = tmux_capture(run);
    std::string dump = tmux_screen_text(s);

    struct glyph_case {
        int col, row;
        const char* glyph;
        int attr;
    };
    const glyph_case cells[] = {
        {10, 5, "┌", 0x1F},  {11, 5, "─", 0x1F},  {39, 5, "┐", 0x1F},  {10, 6, "│", 0x1F},
        {10, 12, "└", 0x1F}, {39, 12, "┘", 0x1F}, {12, 7, "S", 0x1F},  {45, 5, "╔", 0x4E},
        {46, 5, "═", 0x4E},  {74, 5, "╗", 0x4E},  {45, 6, "║", 0x4E},  {45, 12, "╚", 0x4E},
        {74, 12, "╝", 0x4E}, {30, 22, "B", 0x8E},
    };
    for (const glyph_case& c : cells) {
        EXPECT_EQ(s.at(c.col, c.row).ch, c.glyph) << "(" << c.col << ", " << c.row << ")\n" << dump;
        EXPECT_EQ(s.at(c.col, c.row).attr, c.attr) << "(" << c.col << ", " << c.row << ")\n" << dump;
    }
    EXPECT_EQ(s.at(40, 8).attr & 0x70, 0x10) << "the window's last column keeps its background\n" << dump;
    EXPECT_EQ(s.row_text(20).substr(0, 32), "glyphs:☺♥↑↓⌂éß░█") << dump;
    for (int colour = 0; colour < 16; ++colour) {
        EXPECT_EQ(s.at(1 + colour, 22).ch, "X") << dump;
        EXPECT_EQ(s.at(1 + colour, 22).attr, colour) << "foreground " << colour << "\n" << dump;
    }
    for (int background = 0; background < 8; ++background)
        EXPECT_EQ(s.at(1 + background, 23).attr, (background << 4) | 15) << "background " << background;

    tmux_send_text(run, "x");
    ASSERT_TRUE(tmux_wait_for_end(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    expect_terminal_given_back(run, "ready");
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalColours, testing::Values("xterm-256color", "xterm"),
                         [](const testing::TestParamInfo<const char*>& param_info) {
                             return std::string(param_info.param) == "xterm" ? std::string("EightColours")
                                                                       : std::string("ManyColours");
                         });

TEST(TerminalConsole, WithoutUtf8FramesUseTheLineDrawingSet) {
    scratch_dir dir;
    tmux_options options;
    options.env = {{"LANG", "C"}};
    tmux_run run = start_probe("screen", dir, options);
    ASSERT_TRUE(tmux_wait_for_text(run, "ready")) << tmux_screen_text(tmux_capture(run));
    tmux_screen s = tmux_capture(run);
    EXPECT_EQ(s.at(10, 5).ch, "┌") << tmux_screen_text(s);
    EXPECT_EQ(s.at(39, 12).ch, "┘") << tmux_screen_text(s);
    EXPECT_EQ(s.at(45, 5).ch, "┌") << tmux_screen_text(s);  // double lines shown single
    EXPECT_EQ(s.at(46, 5).ch, "─") << tmux_screen_text(s);
    // Other glyphs become plain ASCII: nothing but ASCII and line drawing is sent.
    EXPECT_EQ(s.row_text(20).substr(0, 13), "glyphs:??^v?e") << tmux_screen_text(s);
}

TEST(TerminalConsole, KeysGiveTheirCodes) {
    struct key_case {
        std::string key;  // a tmux key name, or literal text when literal is set
        bool literal;
        std::string codes;
    };
    const key_case keys[] = {
        {"PPage", false, "0,73"}, {"NPage", false, "0,81"}, {"Up", false, "0,72"},    {"Down", false, "0,80"},
        {"Left", false, "0,75"},  {"Right", false, "0,77"}, {"Home", false, "0,71"},  {"End", false, "0,79"},
        {"IC", false, "0,82"},    {"DC", false, "0,83"},    {"F1", false, "0,59"},    {"F5", false, "0,63"},
        {"F10", false, "0,68"},   {"Enter", false, "13"},   {"C-j", false, "10"},     {"BSpace", false, "8"},
        {"Escape", false, "27"},  {"Tab", false, "9"},      {"a", true, "97"},        {"é", true, "130"},
        {"€", true, ""},  // no code page 437 byte: ignored
        {"½", true, "171"},
    };
    scratch_dir dir;
    tmux_run run = start_probe("keys", dir);
    ASSERT_TRUE(tmux_wait_for_text(run, "keys:")) << tmux_screen_text(tmux_capture(run));
    int count = 0;
    for (const key_case& k : keys) {
        if (k.literal)
            tmux_send_text(run, k.key);
        else
            tmux_send_keys(run, {k.key});
        if (k.codes.empty()) continue;  // the next key's number shows it was ignored
        std::string expected = "key " + std::to_string(++count) + ": " + k.codes + " ";
        ASSERT_TRUE(tmux_wait_for_text(run, expected, 3000))
            << "after " << k.key << "\n" << tmux_screen_text(tmux_capture(run));
    }
    tmux_send_text(run, "q");
    ASSERT_TRUE(tmux_wait_for_end(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
}

TEST(TerminalConsole, EscIsNotJoinedToKeysTypedAfterIt) {
    // Esc, then a tenth of a second later "OA": the rest of the Up key's sequence in the
    // keypad mode the console puts the terminal in (ESC O A). Were Esc held back as long
    // as ncurses does by default (a second), the three would read as the Up key.
    scratch_dir dir;
    tmux_run run = start_probe("keys", dir);
    ASSERT_TRUE(tmux_wait_for_text(run, "keys:"));
    tmux_send_keys(run, {"Escape"});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // well below a second
    tmux_send_text(run, "OA");
    EXPECT_TRUE(tmux_wait_for_text(run, "27 79 65 ", 3000)) << tmux_screen_text(tmux_capture(run));
}

TEST(TerminalConsole, BreakRunsTheHandlerWhichEndsTheProgram) {
    for (const char* what : {"break-zero", "busy"}) {
        SCOPED_TRACE(what);
        scratch_dir dir;
        tmux_run run = start_probe(what, dir);
        ASSERT_TRUE(tmux_wait_for_text(run, std::string(what) == "busy" ? "busy" : "waiting"));
        tmux_send_keys(run, {"C-c"});
        ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
        EXPECT_EQ(tmux_exit_status(run), 0);
        EXPECT_TRUE(std::filesystem::exists(dir.at("break-ran")));
        expect_terminal_given_back(run, std::string(what) == "busy" ? "busy" : "waiting");
    }
}

TEST(TerminalConsole, HandlerReturningNonZeroLetsTheProgramGoOn) {
    scratch_dir dir;
    tmux_run run = start_probe("break-on", dir);
    ASSERT_TRUE(tmux_wait_for_text(run, "waiting"));
    tmux_send_keys(run, {"C-c"});
    ASSERT_TRUE(tmux_wait_for_text(run, "breaks: 1")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"C-c"});
    ASSERT_TRUE(tmux_wait_for_text(run, "breaks: 2")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "q");
    ASSERT_TRUE(tmux_wait_for_end(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
}

TEST(TerminalConsole, EveryWayOutGivesTheTerminalBack) {
    struct way_out {
        const char* what;
        const char* shown;
        int status;
    };
    const way_out ways[] = {
        {"break-none", "waiting", 130},           // a break without a handler
        {"abort", "about to abort", 128 + SIGABRT},  // a crash
        {"pid", "pid written", 128 + SIGTERM},     // killed
    };
    for (const way_out& w : ways) {
        SCOPED_TRACE(w.what);
        scratch_dir dir;
        tmux_run run = start_probe(w.what, dir);
        ASSERT_TRUE(tmux_wait_for_text(run, w.shown)) << tmux_screen_text(tmux_capture(run));
        if (w.status == 130) tmux_send_keys(run, {"C-c"});
        if (w.status == 128 + SIGABRT) tmux_send_text(run, "x");
        if (w.status == 128 + SIGTERM) {
            int pid = std::stoi(read_file(dir.at("pid")));
            ASSERT_GT(pid, 1);
            kill(pid, SIGTERM);
        }
        ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
        EXPECT_EQ(tmux_exit_status(run), w.status);
        expect_terminal_given_back(run, w.shown);
    }
}

TEST(TerminalConsole, SuspendGivesTheTerminalBackAndResumeRedraws) {
    scratch_dir dir;
    tmux_run run = start_probe("pid", dir);
    ASSERT_TRUE(tmux_wait_for_text(run, "pid written")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"C-z"});
    ASSERT_TRUE(tmux_wait_for_stop(run)) << tmux_screen_text(tmux_capture(run));
    tmux_screen stopped = tmux_capture(run);
    EXPECT_NE(stopped.row_text(1).find(tmux_marker_before), std::string::npos) << tmux_screen_text(stopped);
    EXPECT_FALSE(screen_shows(stopped, "pid written")) << tmux_screen_text(stopped);
    tmux_resume(run);
    ASSERT_TRUE(tmux_wait_for_text(run, "pid written")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "q");
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    expect_terminal_given_back(run, "pid written");
}

TEST(TerminalConsole, PlainWritesDoNotTakeTheScreenOver) {
    scratch_dir dir;
    tmux_run run = start_probe("usage", dir);
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 3);
    tmux_screen s = tmux_capture(run);
    // The marker line, a line feed and carriage return, the usage line, two rows on the
    // example line; the after marker follows on the example's row (no line end after it).
    EXPECT_NE(s.row_text(1).find(tmux_marker_before), std::string::npos) << tmux_screen_text(s);
    EXPECT_EQ(s.row_text(3).substr(0, 34), std::string(15, ' ') + "Usage: PROBE {what}") << tmux_screen_text(s);
    EXPECT_EQ(s.row_text(5).substr(0, 38), std::string(15, ' ') + "Example: PROBE keys █")
        << tmux_screen_text(s);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
}

TEST(TerminalConsole, ResizeRedrawsTheScreen) {
    // Shrinking the terminal below 80 x 25 puts the message in the screen's place; growing
    // it back must bring all of the screen back, which only a redraw by the program can do.
    scratch_dir dir;
    tmux_run run = start_probe("screen", dir);
    ASSERT_TRUE(tmux_wait_for_text(run, "ready"));
    tmux_resize(run, 60, 20);
    tmux_screen s;
    // Too small: the message alone stands there. Wait for it, or tmux may fold the two
    // resizes into none.
    for (int attempt = 0; attempt < 100; ++attempt) {
        s = tmux_capture(run);
        if (s.rows == 20 && screen_shows(s, "needs a terminal of 80 x 25")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_TRUE(screen_shows(s, "needs a terminal of 80 x 25")) << "no message at 60 x 20\n" << tmux_screen_text(s);
    EXPECT_NE(s.at(10, 5).ch, "┌") << tmux_screen_text(s);
    tmux_resize(run, 80, 25);
    for (int attempt = 0; attempt < 100; ++attempt) {  // bounded: the redraw comes soon
        s = tmux_capture(run);
        if (s.at(74, 12).ch == "╝" && s.at(10, 5).ch == "┌" && screen_shows(s, "ready")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_EQ(s.at(74, 12).ch, "╝") << tmux_screen_text(s);
    EXPECT_EQ(s.at(74, 12).attr, 0x4E) << tmux_screen_text(s);
    EXPECT_EQ(s.at(10, 5).ch, "┌") << tmux_screen_text(s);
}

/* ---- The model's table on the terminal ---- */

class TerminalScreenTable : public testing::TestWithParam<screen_case> {};

std::string glyphs(const std::string& cp437) {
    std::string text;
    for (char c : cp437) text += cp437_utf8(static_cast<unsigned char>(c));
    return text;
}

// The mismatches between a case's expectations and the terminal's screen ("" if none).
std::string mismatches(const screen_case& c, const tmux_screen& s) {
    std::string found;
    for (const expected_row& r : c.rows) {
        std::string shown;
        for (int i = 0; i < static_cast<int>(r.text.size()); ++i) shown += s.at(r.from_col + i, r.row).ch;
        if (shown != glyphs(r.text))
            found += "row " + std::to_string(r.row) + " from column " + std::to_string(r.from_col) + ": \"" +
                     shown + "\", not \"" + glyphs(r.text) + "\"\n";
    }
    for (const expected_attr& a : c.attrs) {
        tmux_cell cell = s.at(a.col, a.row);
        // Of a blank only the background can be read, and of a cleared one nothing.
        if (cell.ch == " " && (cell.attr < 0 || (cell.attr & 0x70) == (a.attr & 0x70))) continue;
        if (cell.attr != a.attr)
            found += "attribute at (" + std::to_string(a.col) + ", " + std::to_string(a.row) + "): " +
                     std::to_string(cell.attr) + ", not " + std::to_string(a.attr) + "\n";
    }
    if (s.cursor_col != c.cursor_col || s.cursor_row != c.cursor_row)
        found += "cursor at (" + std::to_string(s.cursor_col) + ", " + std::to_string(s.cursor_row) + ")\n";
    return found;
}

TEST_P(TerminalScreenTable, ShowsWhatTheModelHolds) {
    const screen_case& c = GetParam();
    scratch_dir dir;
    tmux_options options;
    options.dir = dir.path.string();
    tmux_run run = tmux_start({probe(), "case", c.name}, options);
    // The probe draws when it waits for its key: wait, bounded, for the screen to match.
    std::string found;
    tmux_screen s;
    for (int attempt = 0; attempt < 100; ++attempt) {
        s = tmux_capture(run);
        found = mismatches(c, s);
        if (found.empty() && screen_shows(s, tmux_marker_before) == false) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_EQ(found, "") << tmux_screen_text(s);
    tmux_send_text(run, "x");
    ASSERT_TRUE(tmux_wait_for_end(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalScreenTable, testing::ValuesIn(console_screen_cases()),
                         [](const testing::TestParamInfo<screen_case>& param_info) { return std::string(param_info.param.name); });

}  // namespace
