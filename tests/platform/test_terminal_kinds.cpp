// End to end, through the console_probe program in tmux: the console in every kind of
// terminal. The screen model's table on a table of terminals (TERM x locale x size),
// with the glyphs and attributes each can show; terminals too small, growing and
// shrinking; keys as every family sends them; terminals that cannot show the screen
// refused; the title.
#include <gtest/gtest.h>

#include "console_cases.h"
#include "cp437.h"
#include "scratch.h"
#include "tmux.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string probe() { return bin_path("console_probe"); }

bool screen_shows(const tmux_screen& screen, const std::string& text) {
    for (int row = 1; row <= screen.rows; ++row)
        if (screen.row_text(row).find(text) != std::string::npos) return true;
    return false;
}

// Captures until done() holds for the screen, for at most about 3 s; the last capture.
template <typename Done>
tmux_screen capture_until(const tmux_run& run, Done done, int attempts = 100) {
    tmux_screen s;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        s = tmux_capture(run);
        if (done(s)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return s;
}

// Terminfo entries that the systems' ones lack, compiled into a directory of the test:
// one without the line-drawing set, one that cannot clear.
std::string own_terminfo(const scratch_dir& dir) {
    std::string source = dir.at("entries.src");
    write_file(source,
               "talvex-noacs|xterm without line drawing,\n"
               "\tacsc@, smacs@, rmacs@, enacs@, use=xterm-256color,\n"
               "talvex-noclear|xterm that cannot clear,\n"
               "\tclear@, use=xterm-256color,\n");
    std::string out = dir.at("terminfo");
    fs::create_directories(out);
    std::string err;
    int status = run_command("tic -x -o " + shell_quote(out) + " " + shell_quote(source), dir.path.string(), nullptr, &err);
    if (status != 0) ADD_FAILURE() << "tic failed: " << err;
    return out;
}

/* ---- What each kind of terminal shows ---- */

enum class colours { many, eight, none };
enum class glyphs { utf8, line_drawing, ascii };

struct terminal_kind {
    const char* name;
    const char* term;
    const char* lang;
    int columns, rows;
    colours colour;
    glyphs glyph;
    bool no_color = false;   // NO_COLOR set
    bool own_entry = false;  // TERM from own_terminfo
    bool arrows_in_set = false;  // the line-drawing set has arrows (tmux shows their letters)
    bool blink = true;           // the terminal can blink
};

void PrintTo(const terminal_kind& k, std::ostream* os) { *os << k.name; }

// The glyph a code page 437 byte shows as on a terminal of this kind (tmux shows the
// line-drawing set as the box characters; double lines are drawn single there).
std::string shown_glyph(unsigned char code, glyphs kind, bool arrows_in_set = false) {
    if (kind == glyphs::utf8) return cp437_utf8(code);
    if (kind == glyphs::line_drawing && arrows_in_set) {
        // tmux has no arrows in its line-drawing set: it shows the letters that name them.
        if (code == 24) return "-";
        if (code == 25) return ".";
        if (code == 26) return "+";
        if (code == 27) return ",";
    }
    if (kind == glyphs::line_drawing) {
        switch (code) {
        case 179: case 186: return "│";
        case 196: case 205: return "─";
        case 218: case 201: return "┌";
        case 191: case 187: return "┐";
        case 192: case 200: return "└";
        case 217: case 188: return "┘";
        default: break;
        }
    }
    return std::string(1, cp437_ascii(code));
}

// The modes a DOS attribute is shown with on a terminal without colours (the mapping
// the README gives).
struct mono_modes {
    bool bold, underline, reverse, blink;
};
mono_modes mono_of(int attr) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 7;
    bool own_background = bg == 0 || bg == 1;
    mono_modes m{false, false, false, (attr & 0x80) != 0};
    if (!own_background) m.reverse = true;
    if (bg == 4) m.bold = true;
    if (fg >= 8) m.bold = true;
    if ((fg & 7) == 2 && own_background) m.reverse = true;
    if ((fg & 7) == 4) m.bold = m.underline = true;
    return m;
}

std::string describe(const tmux_cell& c) {
    return "attr " + std::to_string(c.attr) + (c.bold ? " bold" : "") + (c.underline ? " underline" : "") +
           (c.reverse ? " reverse" : "") + (c.blink ? " blink" : "");
}

// The mismatches between a case's expectations and the screen of a kind ("" if none).
std::string mismatches(const screen_case& c, const tmux_screen& s, const terminal_kind& kind) {
    std::string found;
    for (const expected_row& r : c.rows) {
        std::string shown, wanted;
        for (int i = 0; i < static_cast<int>(r.text.size()); ++i) {
            shown += s.at(r.from_col + i, r.row).ch;
            wanted += shown_glyph(static_cast<unsigned char>(r.text[static_cast<std::size_t>(i)]), kind.glyph,
                                  kind.arrows_in_set);
        }
        if (shown != wanted)
            found += "row " + std::to_string(r.row) + " from column " + std::to_string(r.from_col) + ": \"" + shown +
                     "\", not \"" + wanted + "\"\n";
    }
    for (const expected_attr& a : c.attrs) {
        tmux_cell cell = s.at(a.col, a.row);
        std::string where = "(" + std::to_string(a.col) + ", " + std::to_string(a.row) + "): ";
        if (kind.colour == colours::none) {
            if (cell.ch == " ") continue;  // blanks keep no modes a capture can read
            mono_modes m = mono_of(a.attr);
            if (cell.bold != m.bold || cell.underline != m.underline || cell.reverse != m.reverse ||
                cell.blink != (m.blink && kind.blink) || (cell.attr & 0x77) != (cell.reverse ? 0x70 : 0x07))
                found += "modes at " + where + describe(cell) + " for attribute " + std::to_string(a.attr) + "\n";
            continue;
        }
        // Of a blank only the background can be read, and of a cleared one nothing.
        if (cell.ch == " " && (cell.attr < 0 || (cell.attr & 0x70) == (a.attr & 0x70))) continue;
        if (cell.attr != a.attr)
            found += "attribute at " + where + std::to_string(cell.attr) + ", not " + std::to_string(a.attr) + "\n";
    }
    if (s.cursor_col != c.cursor_col || s.cursor_row != c.cursor_row)
        found += "cursor at (" + std::to_string(s.cursor_col) + ", " + std::to_string(s.cursor_row) + ")\n";
    // Beyond the 80 x 25 screen a larger terminal is blank.
    for (int row = 1; row <= s.rows; ++row)
        for (int col = 1; col <= s.columns; ++col)
            if ((row > 25 || col > 80) && s.at(col, row).ch != " ")
                found += "beyond the screen at (" + std::to_string(col) + ", " + std::to_string(row) + ")\n";
    return found;
}

const terminal_kind kinds[] = {
    {"Xterm256Utf8", "xterm-256color", "C.UTF-8", 80, 25, colours::many, glyphs::utf8},
    {"Xterm256Larger", "xterm-256color", "C.UTF-8", 100, 30, colours::many, glyphs::utf8},
    {"Xterm8Colours", "xterm", "C.UTF-8", 80, 25, colours::eight, glyphs::utf8},
    {"XtermMono", "xterm-mono", "C.UTF-8", 80, 25, colours::none, glyphs::utf8, false, false, false, false},
    {"NoColorSet", "xterm-256color", "C.UTF-8", 81, 26, colours::none, glyphs::utf8, true},
    {"Vt100PlainLocale", "vt100", "C", 80, 25, colours::none, glyphs::line_drawing},
    {"Vt220Posix", "vt220", "POSIX", 90, 25, colours::none, glyphs::line_drawing},
    {"LinuxConsolePlain", "linux", "C", 80, 25, colours::eight, glyphs::line_drawing, false, false, true},
    {"RxvtUtf8", "rxvt", "C.UTF-8", 80, 25, colours::eight, glyphs::utf8},
    {"ScreenPlain", "screen", "C", 80, 25, colours::eight, glyphs::line_drawing, false, false, true},
    {"Tmux256Utf8", "tmux-256color", "C.UTF-8", 80, 25, colours::many, glyphs::utf8},
    {"NoLineDrawingPlain", "talvex-noacs", "C", 80, 25, colours::many, glyphs::ascii, false, true},
};

class TerminalKinds : public testing::TestWithParam<terminal_kind> {
protected:
    scratch_dir dir;
    tmux_options options() {
        const terminal_kind& k = GetParam();
        tmux_options o;
        o.dir = dir.path.string();
        o.term = k.term;
        o.columns = k.columns;
        o.rows = k.rows;
        o.env = {{"LANG", k.lang}};
        if (k.no_color) o.env.push_back({"NO_COLOR", "1"});
        if (k.own_entry) o.env.push_back({"TERMINFO", own_terminfo(dir)});
        return o;
    }
};

// The probe runs every case of the table in turn; each is compared once it is drawn.
TEST_P(TerminalKinds, ShowTheModelTable) {
    const terminal_kind& kind = GetParam();
    tmux_run run = tmux_start({probe(), "cases"}, options());
    const std::vector<screen_case>& cases = console_screen_cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const screen_case& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string number = std::to_string(i) + "\n";
        bool reached = false;
        for (int attempt = 0; attempt < 200 && !reached; ++attempt) {
            reached = fs::exists(dir.at("case")) && read_file(dir.at("case")) == number;
            if (!reached) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(reached) << tmux_screen_text(tmux_capture(run));
        std::string found;
        tmux_screen s = capture_until(run, [&](const tmux_screen& screen) {
            found = mismatches(c, screen, kind);
            return found.empty();
        });
        EXPECT_EQ(found, "") << tmux_screen_text(s);
        tmux_send_text(run, "x");
    }
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
}

// Frames and glyphs of the probe's screen: the terminal's own set, or ASCII stand-ins;
// only printable ASCII and the line-drawing set reach a terminal in a plain locale.
TEST_P(TerminalKinds, DrawFramesAndGlyphs) {
    const terminal_kind& kind = GetParam();
    tmux_run run = tmux_start({probe(), "screen"}, options());
    ASSERT_TRUE(tmux_wait_for_text(run, "ready")) << tmux_screen_text(tmux_capture(run));
    tmux_screen s = capture_until(run, [&](const tmux_screen& screen) { return screen.at(74, 12).ch != " "; });
    std::string dump = tmux_screen_text(s);
    const struct {
        int col, row;
        unsigned char code;
    } cells[] = {{10, 5, 218}, {11, 5, 196}, {39, 5, 191}, {10, 6, 179}, {10, 12, 192}, {39, 12, 217},
                 {45, 5, 201}, {46, 5, 205}, {74, 5, 187}, {45, 6, 186}, {45, 12, 200}, {74, 12, 188}};
    for (const auto& c : cells)
        EXPECT_EQ(s.at(c.col, c.row).ch, shown_glyph(c.code, kind.glyph)) << "(" << c.col << ", " << c.row << ")\n"
                                                                          << dump;
    std::string sample;
    for (unsigned char code : std::string("glyphs:\x01\x03\x18\x19\x7f\x82\xe1"))
        sample += shown_glyph(code, kind.glyph, kind.arrows_in_set);
    EXPECT_EQ(s.row_text(20).substr(0, sample.size()), sample) << dump;
    if (kind.glyph != glyphs::utf8) {
        for (int row = 1; row <= s.rows; ++row)
            for (int col = 1; col <= s.columns; ++col) {
                const std::string& ch = s.at(col, row).ch;
                bool ascii = ch.size() == 1 && ch[0] >= 0x20 && ch[0] < 0x7F;
                bool line = std::string("│─┌┐└┘┼├┤┬┴▒█").find(ch) != std::string::npos;
                EXPECT_TRUE(ascii || (kind.glyph == glyphs::line_drawing && line))
                    << "\"" << ch << "\" at (" << col << ", " << row << ")\n" << dump;
            }
    }
    tmux_send_text(run, "x");
    ASSERT_TRUE(tmux_wait_for_end(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
}

INSTANTIATE_TEST_SUITE_P(Terminal, TerminalKinds, testing::ValuesIn(kinds),
                         [](const testing::TestParamInfo<terminal_kind>& param_info) { return std::string(param_info.param.name); });

/* ---- Without colours: the attributes stay apart ---- */

TEST(TerminalWithoutColours, ColourSamplesBecomeModes) {
    for (const char* term : {"xterm-mono", "vt100"}) {
        SCOPED_TRACE(term);
        scratch_dir dir;
        tmux_options o;
        o.dir = dir.path.string();
        o.term = term;
        tmux_run run = tmux_start({probe(), "screen"}, o);
        ASSERT_TRUE(tmux_wait_for_text(run, "ready")) << tmux_screen_text(tmux_capture(run));
        tmux_screen s = tmux_capture(run);
        for (int colour = 0; colour < 16; ++colour) {
            SCOPED_TRACE(colour);
            mono_modes m = mono_of(colour);
            tmux_cell c = s.at(1 + colour, 22);
            EXPECT_EQ(c.bold, m.bold);
            EXPECT_EQ(c.underline, m.underline);
            EXPECT_EQ(c.reverse, m.reverse);
        }
        // What colour sets apart stays apart: green (the highlighted field), red (a
        // message), yellow (the ordinary text) and grey all differ.
        auto modes = [&](int colour) { return describe(s.at(1 + colour, 22)); };
        EXPECT_NE(modes(2), modes(14));
        EXPECT_NE(modes(4), modes(14));
        EXPECT_NE(modes(2), modes(4));
        EXPECT_NE(modes(7), modes(2));
        // White on red (an error dialog) against white on blue (the menu).
        EXPECT_NE(describe(s.at(5, 23)), describe(s.at(2, 23))) << tmux_screen_text(s);
        EXPECT_TRUE(s.at(5, 23).reverse);
        EXPECT_FALSE(s.at(2, 23).reverse);
        if (std::string(term) == "vt100") {
            EXPECT_TRUE(s.at(30, 22).blink);  // xterm-mono cannot blink
        }
    }
}

/* ---- Sizes ---- */

const char* message_start = "This program needs a terminal of 80 x 25 or more";

// Only the message, centred: no cell of the screen.
void expect_only_the_message(const tmux_screen& s, const std::string& message) {
    std::string dump = tmux_screen_text(s);
    int rows_with_text = 0;
    for (int row = 1; row <= s.rows; ++row) {
        std::string text = s.row_text(row);
        if (text.find_first_not_of(' ') == std::string::npos) continue;
        ++rows_with_text;
        if (static_cast<int>(message.size()) <= s.columns) {
            EXPECT_EQ(row, (s.rows - 1) / 2 + 1) << dump;
            std::size_t left = static_cast<std::size_t>((s.columns - static_cast<int>(message.size())) / 2);
            EXPECT_EQ(text, std::string(left, ' ') + message + std::string(s.columns - left - message.size(), ' '))
                << dump;
        }
    }
    EXPECT_GE(rows_with_text, 1) << dump;
}

TEST(TerminalSizes, StartedTooSmallShowsTheMessageAndHoldsKeysUntilItGrows) {
    scratch_dir dir;
    tmux_options o;
    o.dir = dir.path.string();
    o.columns = 64;
    o.rows = 20;
    tmux_run run = tmux_start({probe(), "keys"}, o);
    ASSERT_TRUE(tmux_wait_for_text(run, message_start)) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "ab");
    tmux_send_keys(run, {"NPage"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tmux_screen small = tmux_capture(run);
    expect_only_the_message(small, std::string(message_start) + " (now 64 x 20)");
    EXPECT_EQ(tmux_exit_status(run), -1);

    tmux_resize(run, 80, 25);
    // The keys typed while it was too small are acted on now, in order.
    ASSERT_TRUE(tmux_wait_for_text(run, "97 98 0,81 ")) << tmux_screen_text(tmux_capture(run));
    tmux_screen s = tmux_capture(run);
    EXPECT_EQ(s.row_text(1).substr(0, 5), "keys:") << tmux_screen_text(s);
    EXPECT_FALSE(screen_shows(s, message_start));
    tmux_send_text(run, "q");
    ASSERT_TRUE(tmux_wait_for_end(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
}

// A key that ends the program is held back too: nothing happens blind.
TEST(TerminalSizes, AKeyTypedWhileTooSmallActsOnlyOnceTheScreenShows) {
    scratch_dir dir;
    tmux_run run = tmux_start({probe(), "keys"}, dir.path.string());
    ASSERT_TRUE(tmux_wait_for_text(run, "keys:"));
    tmux_resize(run, 80, 23);
    ASSERT_TRUE(tmux_wait_for_text(run, "(now 80 x 23)")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "q");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(tmux_exit_status(run), -1) << "the key was acted on while the screen could not show";
    tmux_resize(run, 80, 25);
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
}

// Resized while stopped (Ctrl-Z): the program looks at the size again when it goes on.
TEST(TerminalSizes, ResizedWhileStoppedShowsTheMessageOnResume) {
    scratch_dir dir;
    tmux_run run = tmux_start({probe(), "pid"}, dir.path.string());
    ASSERT_TRUE(tmux_wait_for_text(run, "pid written"));
    tmux_send_keys(run, {"C-z"});
    ASSERT_TRUE(tmux_wait_for_stop(run)) << tmux_screen_text(tmux_capture(run));
    tmux_resize(run, 70, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    tmux_resume(run);
    ASSERT_TRUE(tmux_wait_for_text(run, "(now 70 x 20)")) << tmux_screen_text(tmux_capture(run));
    tmux_resize(run, 80, 25);
    ASSERT_TRUE(tmux_wait_for_text(run, "pid written")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "q");
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
}

TEST(TerminalSizes, ShrinkShowsTheMessageAndGrowRedrawsExactly) {
    scratch_dir dir;
    tmux_run run = tmux_start({probe(), "screen"}, dir.path.string());
    ASSERT_TRUE(tmux_wait_for_text(run, "ready"));
    const tmux_screen before = tmux_capture(run);
    struct size_step {
        int columns, rows;
        bool whole;
    };
    const size_step steps[] = {{79, 25, false}, {80, 23, false}, {40, 12, false}, {80, 25, true},
                               {120, 40, true}, {64, 20, false}, {100, 30, true}, {80, 25, true}};
    for (const size_step& step : steps) {
        SCOPED_TRACE(std::to_string(step.columns) + " x " + std::to_string(step.rows));
        tmux_resize(run, step.columns, step.rows);
        std::string now = "(now " + std::to_string(step.columns) + " x " + std::to_string(step.rows) + ")";
        tmux_screen s = capture_until(run, [&](const tmux_screen& screen) {
            if (screen.columns != step.columns || screen.rows != step.rows) return false;
            if (!step.whole) return screen_shows(screen, now);
            // The cursor comes last, after every cell.
            return screen.at(74, 12).ch == "╝" && screen_shows(screen, "ready") &&
                   !screen_shows(screen, "needs a terminal") && screen.cursor_col == before.cursor_col &&
                   screen.cursor_row == before.cursor_row;
        });
        if (!step.whole) {
            if (step.columns >= 66)
                expect_only_the_message(s, std::string(message_start) + " " + now);
            else
                EXPECT_TRUE(screen_shows(s, "needs a terminal")) << tmux_screen_text(s);
            for (int row = 1; row <= s.rows; ++row)
                EXPECT_EQ(s.row_text(row).find("ready"), std::string::npos) << tmux_screen_text(s);
            continue;
        }
        // Whole again: every cell of the 80 x 25 screen as before, the rest blank.
        std::string wrong;
        for (int row = 1; row <= s.rows; ++row)
            for (int col = 1; col <= s.columns; ++col) {
                tmux_cell got = s.at(col, row);
                tmux_cell want = row <= 25 && col <= 80 ? before.at(col, row) : tmux_cell{};
                if (got.ch != want.ch || (got.ch != " " && got.attr != want.attr))
                    wrong += "(" + std::to_string(col) + ", " + std::to_string(row) + ") ";
            }
        EXPECT_EQ(wrong, "") << tmux_screen_text(s);
        EXPECT_EQ(s.cursor_col, before.cursor_col);
        EXPECT_EQ(s.cursor_row, before.cursor_row);
    }
    tmux_send_text(run, "x");
    ASSERT_TRUE(tmux_wait_for_end(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
}

TEST(TerminalSizes, NarrowTerminalBreaksTheMessageBetweenWords) {
    scratch_dir dir;
    tmux_options o;
    o.dir = dir.path.string();
    o.columns = 30;
    o.rows = 10;
    tmux_run run = tmux_start({probe(), "pid"}, o);
    tmux_screen s = capture_until(run, [](const tmux_screen& screen) { return screen_shows(screen, "10)"); });
    std::string words;
    for (int row = 1; row <= s.rows; ++row) {
        std::string text = s.row_text(row);
        std::size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        std::size_t last = text.find_last_not_of(' ');
        // Centred: the blanks on either side differ by one at most.
        EXPECT_LE(std::abs(static_cast<int>(first) - static_cast<int>(text.size() - 1 - last)), 1) << text;
        words += (words.empty() ? "" : " ") + text.substr(first, last - first + 1);
    }
    EXPECT_EQ(words, std::string(message_start) + " (now 30 x 10)") << tmux_screen_text(s);
}

TEST(TerminalSizes, ABusyProgramShowsTheMessageAndComesBack) {
    scratch_dir dir;
    tmux_run run = tmux_start({probe(), "busy"}, dir.path.string());
    ASSERT_TRUE(tmux_wait_for_text(run, "busy"));
    tmux_resize(run, 70, 20);
    EXPECT_TRUE(tmux_wait_for_text(run, "(now 70 x 20)", 3000)) << tmux_screen_text(tmux_capture(run));
    tmux_resize(run, 80, 25);
    tmux_screen s = capture_until(run, [](const tmux_screen& screen) {
        return screen.row_text(1).substr(0, 4) == "busy" && !screen_shows(screen, "needs");
    });
    EXPECT_EQ(s.row_text(1).substr(0, 4), "busy") << tmux_screen_text(s);
    tmux_send_keys(run, {"C-c"});
    ASSERT_TRUE(tmux_wait_for_end(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
}

/* ---- Terminals that cannot show the screen ---- */

TEST(TerminalRefused, WithoutCursorAddressingOrClearing) {
    struct refusal {
        const char* term;  // null: TERM not set at all
        const char* message;
    };
    const refusal refusals[] = {
        {"dumb", "console_probe: cannot use the terminal type \"dumb\": it has no cursor addressing (cup) and no "
                 "clearing (clear)"},
        {"talvex-noclear", "console_probe: cannot use the terminal type \"talvex-noclear\": it has no clearing (clear)"},
        {"no-such-terminal", "console_probe: cannot use the terminal type \"no-such-terminal\""},
        {nullptr, "console_probe: cannot use the terminal: TERM is not set"},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.term ? r.term : "(unset)");
        scratch_dir dir;
        tmux_options o;
        o.dir = dir.path.string();
        if (r.term) o.term = r.term;
        o.env = {{"TERMINFO", own_terminfo(dir)}};
        const std::string unset = r.term ? "" : "unset TERM; ";
        tmux_run run = tmux_start({"sh", "-c", unset + probe() + " screen 2>err"}, o);
        ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
        EXPECT_EQ(tmux_exit_status(run), 1);
        EXPECT_EQ(read_file(dir.at("err")), std::string(r.message) + "\n");
        // Nothing drawn: the wrapper's lines alone, one after the other.
        tmux_screen s = tmux_capture(run);
        EXPECT_NE(s.row_text(1).find(tmux_marker_before), std::string::npos) << tmux_screen_text(s);
        EXPECT_NE(s.row_text(2).find(tmux_marker_after), std::string::npos) << tmux_screen_text(s);
        EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    }
}

// Standard input and output that are no terminal (a script's files): refused with one
// line that says so and names the size that works, nothing written to standard output.
TEST(TerminalRefused, WhenStandardInputAndOutputAreNoTerminal) {
    scratch_dir dir;
    std::string err;
    const int status = run_command(shell_quote(probe()) + " screen </dev/null >out", dir.path.string(), nullptr, &err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "console_probe: needs a terminal of at least 80 columns and 24 rows (standard input or output is "
                   "not a terminal)\n");
    EXPECT_EQ(read_file(dir.at("out")), "");
}

/* ---- The title ---- */

TEST(TerminalTitle, SetWhereTheTerminalHasOne) {
    struct title_case {
        const char* term;
        bool shown;
    };
    for (const title_case& t : {title_case{"xterm-256color", true}, title_case{"tmux-256color", true},
                                title_case{"vt100", false}}) {
        SCOPED_TRACE(t.term);
        scratch_dir dir;
        tmux_options o;
        o.dir = dir.path.string();
        o.term = t.term;
        tmux_run run = tmux_start({probe(), "title", "TALVEX Disk 2 \x82"}, o);
        ASSERT_TRUE(tmux_wait_for_text(run, "title set")) << tmux_screen_text(tmux_capture(run));
        std::string title;
        for (int attempt = 0; attempt < 50; ++attempt) {
            title = tmux_pane_title(run);
            if (title == "TALVEX Disk 2 é") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (t.shown)
            EXPECT_EQ(title, "TALVEX Disk 2 é");
        else
            EXPECT_EQ(title.find("TALVEX"), std::string::npos) << title;
        EXPECT_EQ(tmux_capture(run).row_text(1).substr(0, 9), "title set");  // the screen as it was
        tmux_send_text(run, "q");
        ASSERT_TRUE(tmux_wait_for_end(run));
        EXPECT_EQ(tmux_exit_status(run), 0);
    }
}

/* ---- Keys, whatever TERM says ---- */

struct sent_key {
    std::string key;  // a tmux key name, or bytes sent as they are when raw
    bool raw;
    std::string codes;
};

// Keys as tmux sends them (the xterm family's forms) and the other families' forms sent
// as bytes, under terminals whose terminfo names few keys or none of these.
TEST(TerminalKeys, EveryFamilysFormsGiveTheDosKeys) {
    const std::string esc = "\x1b";
    const sent_key keys[] = {
        {"NPage", false, "0,81"},     {"PPage", false, "0,73"},      {"Up", false, "0,72"},
        {"Home", false, "0,71"},      {"End", false, "0,79"},        {"IC", false, "0,82"},
        {"DC", false, "0,83"},        {"F1", false, "0,59"},         {"F10", false, "0,68"},
        {"F11", false, "0,133"},      {"F12", false, "0,134"},       {"S-F3", false, "0,86"},
        {"C-Home", false, "0,119"},   {"C-End", false, "0,117"},     {"C-Left", false, "0,115"},
        {"C-Right", false, "0,116"},  {"C-PPage", false, "0,132"},   {"C-NPage", false, "0,118"},
        {"S-F1", false, "0,84"},      {"C-F1", false, "0,94"},       {"M-F1", false, "0,104"},
        {esc + "[[A", true, "0,59"},  {esc + "[[E", true, "0,63"},   {esc + "[24~", true, "0,134"},
        {esc + "[7~", true, "0,71"},  {esc + "[8^", true, "0,117"},  {esc + "[1;2R", true, "0,86"},
        {esc + "Oq", true, "49"},     {esc + "[99~", true, ""},      {esc + "[1;5Y", true, ""},
        {"a", true, "97"},
    };
    for (const char* term : {"vt100", "xterm-256color", "linux", "rxvt"}) {
        SCOPED_TRACE(term);
        scratch_dir dir;
        tmux_options o;
        o.dir = dir.path.string();
        o.term = term;
        tmux_run run = tmux_start({probe(), "keys"}, o);
        ASSERT_TRUE(tmux_wait_for_text(run, "keys:")) << tmux_screen_text(tmux_capture(run));
        int count = 0;
        for (const sent_key& k : keys) {
            if (k.raw)
                tmux_send_text(run, k.key);
            else
                tmux_send_keys(run, {k.key});
            if (k.codes.empty()) continue;  // dropped: the next key's number shows it
            std::string expected = "key " + std::to_string(++count) + ": " + k.codes + " ";
            ASSERT_TRUE(tmux_wait_for_text(run, expected, 3000))
                << "after " << k.key << "\n" << tmux_screen_text(tmux_capture(run));
        }
        tmux_send_text(run, "q");
        ASSERT_TRUE(tmux_wait_for_end(run));
        EXPECT_EQ(tmux_exit_status(run), 0);
    }
}

// Under a terminal whose terminfo names no PgDn, PgDn and the arrows type nothing into
// a line being read.
TEST(TerminalKeys, NoSequenceTypesIntoALine) {
    scratch_dir dir;
    tmux_options o;
    o.dir = dir.path.string();
    o.term = "vt100";
    tmux_run run = tmux_start({probe(), "typed"}, o);
    ASSERT_TRUE(tmux_wait_for_text(run, "typed:")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "ab");
    tmux_send_keys(run, {"NPage", "PPage", "Up", "Left", "F5", "F12", "C-Home", "S-F3"});
    tmux_send_text(run, "\x1b[1;5Y\x1b[99~cd");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, "line: ", 3000)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_capture(run).row_text(3).substr(0, 11), "line: abcd|") << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "q");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_end(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
}

}  // namespace
