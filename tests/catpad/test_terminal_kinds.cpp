// The editor binary in tmux when the terminal is not a plain 80 x 25 colour one: shrunk
// and grown during the walk and during a field edit, a VT100 in a plain locale, no
// colours, and a walk ended by a closed window or a hang-up, which keeps the files on
// disk as they were.
#include "scratch.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

bool screen_shows(const tmux_screen& screen, const std::string& text) {
    for (int row = 1; row <= screen.rows; ++row)
        if (screen.row_text(row).find(text) != std::string::npos) return true;
    return false;
}

template <typename Done>
tmux_screen capture_until(const tmux_run& run, Done done) {
    tmux_screen s;
    for (int attempt = 0; attempt < 150; ++attempt) {
        s = tmux_capture(run);
        if (done(s)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return s;
}

std::string differences(const tmux_screen& a, const tmux_screen& b) {
    std::string out;
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            tmux_cell x = a.at(col, row), y = b.at(col, row);
            if (x.ch != y.ch || (x.ch != " " && x.attr != y.attr))
                out += "(" + std::to_string(col) + ", " + std::to_string(row) + ") ";
        }
    return out;
}

std::string cols(const tmux_screen& s, int row, int from, int to) {
    std::string out;
    for (int c = from; c <= to; ++c) out += s.at(c, row).ch;
    return out;
}

class TerminalKinds : public testing::Test {
protected:
    scratch_dir dir;
    std::string example = read_file(source_path("examples/GATE150.CAT"));
    void SetUp() override { write_file(dir.at("GATE150.CAT"), example); }
    tmux_options options() const {
        tmux_options o;
        o.dir = dir.path.string();
        return o;
    }
    // Opens the example and waits for its first line.
    void open_example(const tmux_run& run) {
        ASSERT_TRUE(tmux_wait_for_text(run, "File Name:")) << tmux_screen_text(tmux_capture(run));
        tmux_send_text(run, "gate150.cat");
        tmux_send_keys(run, {"Enter"});
        ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    }
    void shrink_and_wait(const tmux_run& run, int columns, int rows) {
        tmux_resize(run, columns, rows);
        std::string now = "(now " + std::to_string(columns) + " x " + std::to_string(rows) + ")";
        tmux_screen s = capture_until(run, [&](const tmux_screen& screen) { return screen_shows(screen, now); });
        ASSERT_TRUE(screen_shows(s, now)) << tmux_screen_text(s);
        EXPECT_FALSE(screen_shows(s, "PARM1")) << tmux_screen_text(s);
    }
    // PgDn one line at a time until the walk ends at the quit question (a key more would
    // answer it).
    void walk_to_the_end(const tmux_run& run) {
        for (int i = 0; i < 20 && !screen_shows(tmux_capture(run), "Quit (Y/N):<N>"); ++i) {
            const std::string before = tmux_screen_text(tmux_capture(run));
            tmux_send_keys(run, {"NPage"});
            capture_until(run, [&](const tmux_screen& s) { return tmux_screen_text(s) != before; });
        }
        ASSERT_TRUE(tmux_wait_for_text(run, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(run));
    }
    void files_as_they_were() {
        EXPECT_EQ(read_file(dir.at("GATE150.CAT")), example);
        EXPECT_FALSE(fs::exists(dir.at("GATE150.BAK")));
        for (const auto& e : fs::directory_iterator(dir.path))
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
    }
};

TEST_F(TerminalKinds, ShrunkDuringTheWalkAndAFieldEditComesBackExactly) {
    tmux_run run = tmux_start({bin_path("catpad")}, options());
    open_example(run);
    tmux_send_keys(run, {"Down", "Down", "NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "(GV2H")) << tmux_screen_text(tmux_capture(run));
    const tmux_screen walk = tmux_capture(run);

    // The walk: shrunk, then grown, the screen comes back cell for cell.
    shrink_and_wait(run, 79, 25);
    tmux_resize(run, 80, 25);
    tmux_screen back = capture_until(run, [&](const tmux_screen& s) { return differences(s, walk).empty() && s.cursor_col == walk.cursor_col &&
                                                          s.cursor_row == walk.cursor_row;
    });
    EXPECT_EQ(differences(back, walk), "") << tmux_screen_text(back);
    EXPECT_EQ(back.cursor_col, walk.cursor_col);
    EXPECT_EQ(back.cursor_row, walk.cursor_row);

    // A field edit: keys typed while the terminal is too small wait, and are typed into
    // the field once it shows again.
    tmux_send_keys(run, {"Escape"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in a new value")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "7.2");
    ASSERT_TRUE(tmux_wait_for_text(run, "7.2")) << tmux_screen_text(tmux_capture(run));
    shrink_and_wait(run, 64, 20);
    tmux_send_text(run, "5");
    tmux_send_keys(run, {"Enter"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(screen_shows(tmux_capture(run), "(GV2H 2.5 150 7.25 ")) << tmux_screen_text(tmux_capture(run));
    tmux_resize(run, 80, 25);
    ASSERT_TRUE(tmux_wait_for_text(run, "(GV2H 2.5 150 7.25 ")) << tmux_screen_text(tmux_capture(run));

    walk_to_the_end(run);
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    std::string edited = example;
    edited.replace(edited.find("7.50"), 4, "7.25");
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), edited);
}

// A VT100 names neither PgUp nor PgDn, and the C locale has no UTF-8: the walk works with
// the keys as terminals send them, the frames of ASCII, and the file is saved byte for
// byte (its code page 437 bytes untranslated).
TEST_F(TerminalKinds, Vt100InAPlainLocaleWalksEditsAndSavesTheBytes) {
    std::string with_high = example;
    std::size_t gate = with_high.find("GATE VALVES 150");
    ASSERT_NE(gate, std::string::npos);
    with_high.replace(gate, 4, "G\x8Ate");  // a code page 437 e-grave
    write_file(dir.at("GATE150.CAT"), with_high);
    tmux_options o = options();
    o.term = "vt100";
    o.env = {{"LANG", "C"}};
    tmux_run run = tmux_start({bin_path("catpad")}, o);
    open_example(run);
    tmux_screen s = tmux_capture(run);
    EXPECT_EQ(cols(s, 8, 40, 64), "Catalog:  Gete VALVES 150") << tmux_screen_text(s);  // nearest ASCII
    EXPECT_EQ(cols(s, 25, 2, 71), "PgUp: Previous Line   PgDn: Next Line    ^v :Change Field    Esc: Edit")
        << tmux_screen_text(s);
    tmux_send_keys(run, {"Down", "Down", "NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "(GV2H")) << tmux_screen_text(tmux_capture(run));
    EXPECT_FALSE(screen_shows(tmux_capture(run), "[6~")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"Escape"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in a new value")) << tmux_screen_text(tmux_capture(run));
    // Keys this terminal's terminfo does not name type nothing into the value.
    tmux_send_text(run, "7.");
    tmux_send_keys(run, {"NPage", "Up", "Right", "F5"});
    tmux_send_text(run, "25");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, "(GV2H 2.5 150 7.25 ")) << tmux_screen_text(tmux_capture(run));
    walk_to_the_end(run);
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    std::string edited = with_high;
    edited.replace(edited.find("7.50"), 4, "7.25");
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), edited);
}

// Without colours the field being edited (green) stands out from the other values
// (yellow), and a red message from both.
TEST_F(TerminalKinds, WithoutColoursTheHighlightedFieldAndMessagesStandOut) {
    for (const char* how : {"xterm-mono", "NO_COLOR"}) {
        SCOPED_TRACE(how);
        tmux_options o = options();
        if (std::string(how) == "NO_COLOR")
            o.env = {{"NO_COLOR", "1"}};
        else
            o.term = how;
        tmux_run run = tmux_start({bin_path("catpad")}, o);
        ASSERT_TRUE(tmux_wait_for_text(run, "File Name:")) << tmux_screen_text(tmux_capture(run));
        tmux_send_text(run, "nosuch");
        tmux_send_keys(run, {"Enter"});
        ASSERT_TRUE(tmux_wait_for_text(run, "File not found")) << tmux_screen_text(tmux_capture(run));
        tmux_screen s = tmux_capture(run);
        EXPECT_TRUE(s.at(2, 24).underline) << tmux_screen_text(s);
        EXPECT_TRUE(s.at(2, 24).bold);
        tmux_send_text(run, "gate150.cat");
        tmux_send_keys(run, {"Enter"});
        ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
        s = tmux_capture(run);
        tmux_cell field = s.at(25, 10), other = s.at(25, 11);
        EXPECT_EQ(field.ch, "2");
        EXPECT_TRUE(field.reverse) << tmux_screen_text(s);
        EXPECT_FALSE(other.reverse);
        EXPECT_TRUE(other.bold);
        EXPECT_FALSE(other.underline);
        tmux_send_keys(run, {"C-c"});
        ASSERT_TRUE(tmux_wait_for_end(run));
        EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    }
}

TEST_F(TerminalKinds, ClosedWindowDuringTheWalkEndsWith129AndKeepsTheFiles) {
    tmux_run run = tmux_start({"sh", "-c", "trap '' HUP; " + shell_quote(bin_path("catpad")) + "; echo $? >status"},
                              options());
    open_example(run);
    tmux_send_keys(run, {"NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "(GV2H")) << tmux_screen_text(tmux_capture(run));
    tmux_close_terminal(run);
    bool ended = false;
    // Up to 15 s: a sanitizer build's leak check at the end is slow on a busy machine.
    for (int attempt = 0; attempt < 1500 && !ended; ++attempt) {
        ended = fs::exists(dir.at("status")) && !read_file(dir.at("status")).empty();
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(ended) << "still running after its window closed";
    EXPECT_EQ(read_file(dir.at("status")), "129\n");
    fs::remove(dir.at("status"));
    files_as_they_were();
}

TEST_F(TerminalKinds, HangUpOrTermDuringTheWalkKeepsTheFiles) {
    for (int sig : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(sig);
        tmux_run run = tmux_start({bin_path("catpad")}, options());
        open_example(run);
        tmux_send_keys(run, {"NPage"});
        ASSERT_TRUE(tmux_wait_for_text(run, "(GV2H")) << tmux_screen_text(tmux_capture(run));
        int pid = tmux_program_pid(run);
        ASSERT_GT(pid, 1);
        kill(pid, sig);
        ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
        EXPECT_EQ(tmux_exit_status(run), 128 + sig);
        EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
        files_as_they_were();
    }
}

}  // namespace
