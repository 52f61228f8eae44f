// End to end in tmux: the 80 x 25 screen on a terminal of 80 x 24 that does not grow when
// asked (tmux keeps its pane's size), and the whole-terminal view on a terminal of any
// size, through the console_probe program. On a terminal the test holds: the request to
// grow, granted or not, and the request for the old size at the end.
#include <gtest/gtest.h>

#include "scratch.h"
#include "test_terminal_pty.h"
#include "tmux.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace {

std::string probe() { return bin_path("console_probe"); }

tmux_run start_probe(const std::string& what, const scratch_dir& dir, int columns, int rows) {
    tmux_options options;
    options.dir = dir.path.string();
    options.columns = columns;
    options.rows = rows;
    return tmux_start({probe(), what}, options);
}

// Captures until done says the screen is as wanted (bounded: about three seconds).
tmux_screen capture_until(const tmux_run& run, const std::function<bool(const tmux_screen&)>& done) {
    tmux_screen s;
    for (int attempt = 0; attempt < 100; ++attempt) {
        s = tmux_capture(run);
        if (done(s)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return s;
}

bool starts(const tmux_screen& s, int row, const std::string& text) { return s.row_text(row).rfind(text, 0) == 0; }

// What the terminal shows at each step of the probe's screen with text on rows 1 and 25:
// which screen row stands on its first row, the marks, and the cursor.
TEST(TerminalShort, EightyByTwentyFourShowsTheCursorsRowAndMarksTheRowOutOfView) {
    struct step {
        const char* key;  // typed first ("" for none)
        int first_row;    // the screen row on the terminal's first row
        int cursor_row;   // on the terminal
    };
    const step steps[] = {
        {"", 1, 12},   // nothing decides: the top of the screen
        {"b", 2, 24},  // the cursor on row 25
        {"m", 2, 11},  // nothing decides: the view stays
        {"t", 1, 1},   // the cursor on row 1
        {"m", 1, 12},  // nothing decides: the view stays
        {"k", 2, 11},  // row 25 kept in view
        {"n", 1, 12},  // row 1 kept in view
    };
    scratch_dir dir;
    tmux_run run = start_probe("rows", dir, 80, 24);
    for (const step& st : steps) {
        SCOPED_TRACE(std::string("after \"") + st.key + "\"");
        if (*st.key) tmux_send_text(run, st.key);
        const bool top = st.first_row == 1;
        tmux_screen s = capture_until(run, [&](const tmux_screen& screen) {
            return starts(screen, top ? 1 : 24, top ? "top row" : "bottom row") && screen.cursor_row == st.cursor_row &&
                   (top ? screen.at(80, 24).ch == "▼" : screen.at(80, 1).ch == "▲");
        });
        EXPECT_EQ(s.rows, 24) << tmux_screen_text(s);
        EXPECT_TRUE(starts(s, 12 - st.first_row + 1, "keys: t b m")) << tmux_screen_text(s);
        if (top) {
            EXPECT_TRUE(starts(s, 1, "top row")) << tmux_screen_text(s);
            EXPECT_EQ(s.at(80, 24).ch, "▼") << tmux_screen_text(s);
            EXPECT_EQ(s.at(80, 24).attr, 0x70) << tmux_screen_text(s);
            EXPECT_EQ(s.at(80, 1).ch, " ") << tmux_screen_text(s);
        } else {
            EXPECT_TRUE(starts(s, 24, "bottom row")) << tmux_screen_text(s);
            EXPECT_EQ(s.at(80, 1).ch, "▲") << tmux_screen_text(s);
            EXPECT_EQ(s.at(80, 24).ch, " ") << tmux_screen_text(s);
        }
        EXPECT_EQ(s.cursor_row, st.cursor_row) << tmux_screen_text(s);
        EXPECT_EQ(s.cursor_col, 1);
    }
    tmux_send_text(run, "q");
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
}

// A terminal smaller than the screen is asked to grow to 80 x 25 (keeping a wider side)
// before anything is drawn. Where it grows within the wait, the whole screen is shown and
// no row is marked out of view, and at the end the old size is asked back, unless the user
// has resized the terminal since; where it stays, the screen is shown in 24 rows. A
// terminal of 80 x 25 is asked nothing.
TEST(TerminalShort, ASmallTerminalIsAskedToGrowAndForItsOldSizeAtTheEnd) {
    struct request_case {
        const char* name;
        int columns, rows;     // at the start
        const char* request;   // the request to grow ("" none)
        bool grows;            // the terminal honours it
        bool user_resizes;     // the user makes it 100 x 30 afterwards
        const char* old_size;  // the request at the end ("" none)
    };
    const request_case cases[] = {
        {"80 x 25", 80, 25, "", false, false, ""},
        {"grows when asked", 80, 24, "\x1b[8;25;80t", true, false, "\x1b[8;24;80t"},
        {"wider, grows when asked", 120, 24, "\x1b[8;25;120t", true, false, "\x1b[8;24;120t"},
        {"ignores the request", 80, 24, "\x1b[8;25;80t", false, false, ""},
        {"grows, then the user resizes it", 80, 24, "\x1b[8;25;80t", true, true, ""},
    };
    const std::string any_request = "\x1b[8;";
    const std::string mark = "\xe2\x96\xbc";  // the mark of a row out of view below
    for (const request_case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        pty_run run;
        start_in_pty(run, {probe(), "rows"}, dir.path.string(), false, c.columns, c.rows);
        const std::string request = c.request;
        if (!request.empty()) {
            ASSERT_TRUE(read_until(run, request)) << run.output;
            EXPECT_EQ(run.output.find("top row"), std::string::npos) << "drawn before the request";
            if (c.grows) pty_resize(run, c.columns, 25);
        }
        const bool whole = c.grows || c.rows >= 25;
        ASSERT_TRUE(read_until(run, whole ? "bottom row" : mark)) << run.output;
        const std::size_t shown_end = run.output.size();
        EXPECT_NE(run.output.find("top row"), std::string::npos) << run.output;
        if (whole) {
            EXPECT_EQ(run.output.find(mark), std::string::npos) << "the short view was drawn first";
        } else {
            EXPECT_EQ(run.output.find("bottom row"), std::string::npos) << run.output;
        }
        if (request.empty()) {
            EXPECT_EQ(run.output.find(any_request), std::string::npos) << run.output;
        }
        if (c.user_resizes) pty_resize(run, 100, 30);

        ASSERT_EQ(write(run.master, "q", 1), 1);
        ASSERT_TRUE(read_to_end(run)) << run.output;
        const int status = wait_for(run, 3000);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        const std::string at_end = run.output.substr(shown_end);
        const std::string old_size = c.old_size;
        if (old_size.empty()) {
            EXPECT_EQ(at_end.find(any_request), std::string::npos) << at_end;
        } else {
            ASSERT_GE(at_end.size(), old_size.size());
            EXPECT_EQ(at_end.substr(at_end.size() - old_size.size()), old_size) << "the last thing written";
        }
    }
}

// Keys act at once at 80 x 24 (they are held only where no screen shows), and growing
// the terminal to 80 x 25 shows the whole screen again, with no mark.
TEST(TerminalShort, KeysActAtOnceAndGrowingShowsTheWholeScreen) {
    scratch_dir dir;
    tmux_run run = start_probe("keys", dir, 80, 24);
    ASSERT_TRUE(tmux_wait_for_text(run, "keys:")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"NPage"});
    tmux_send_text(run, "a");
    ASSERT_TRUE(tmux_wait_for_text(run, "0,81 97 ")) << tmux_screen_text(tmux_capture(run));

    scratch_dir rows_dir;
    tmux_run rows = start_probe("rows", rows_dir, 80, 24);
    ASSERT_TRUE(tmux_wait_for_text(rows, "top row")) << tmux_screen_text(tmux_capture(rows));
    tmux_resize(rows, 80, 25);
    tmux_screen s = capture_until(rows, [](const tmux_screen& screen) {
        return screen.rows == 25 && starts(screen, 25, "bottom row") && starts(screen, 1, "top row");
    });
    EXPECT_TRUE(starts(s, 25, "bottom row")) << tmux_screen_text(s);
    EXPECT_EQ(s.at(80, 24).ch, " ") << tmux_screen_text(s);
    EXPECT_EQ(s.cursor_row, 12);
    tmux_resize(rows, 80, 24);  // and back: the view again
    s = capture_until(rows, [](const tmux_screen& screen) { return screen.rows == 24 && screen.at(80, 24).ch == "▼"; });
    EXPECT_EQ(s.at(80, 24).ch, "▼") << tmux_screen_text(s);
    EXPECT_TRUE(starts(s, 1, "top row")) << tmux_screen_text(s);
}

// The whole-terminal view fills the terminal, follows its resizes, and gives the 80 x 25
// screen back as it was, with nothing of the view left beyond it.
TEST(TerminalWhole, TheViewFillsTheTerminalFollowsItsSizeAndGivesTheScreenBack) {
    scratch_dir dir;
    tmux_run run = start_probe("whole", dir, 100, 30);
    ASSERT_TRUE(tmux_wait_for_text(run, "under the view")) << tmux_screen_text(tmux_capture(run));
    const tmux_screen under = tmux_capture(run);
    tmux_send_text(run, "x");
    struct size_step {
        int columns, rows;
    };
    for (const size_step& step : {size_step{100, 30}, size_step{132, 43}, size_step{80, 24}, size_step{90, 26}}) {
        SCOPED_TRACE(std::to_string(step.columns) + " x " + std::to_string(step.rows));
        if (step.columns != 100) tmux_resize(run, step.columns, step.rows);
        const std::string size = std::to_string(step.columns) + " x " + std::to_string(step.rows);
        tmux_screen s = capture_until(run, [&](const tmux_screen& screen) {
            return screen.columns == step.columns && screen.rows == step.rows &&
                   screen.row_text(2).find(size) != std::string::npos && screen.at(step.columns, step.rows).ch == "┘";
        });
        EXPECT_EQ(s.at(1, 1).ch, "┌") << tmux_screen_text(s);
        EXPECT_EQ(s.at(step.columns, 1).ch, "┐") << tmux_screen_text(s);
        EXPECT_EQ(s.at(1, step.rows).ch, "└") << tmux_screen_text(s);
        EXPECT_EQ(s.at(step.columns, step.rows).ch, "┘") << tmux_screen_text(s);
        EXPECT_NE(s.row_text(2).find(size), std::string::npos) << tmux_screen_text(s);
    }
    tmux_resize(run, 100, 30);
    ASSERT_TRUE(tmux_wait_for_text(run, "100 x 30")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "yq");
    tmux_screen s = capture_until(run, [](const tmux_screen& screen) {
        return starts(screen, 1, "under the view") && screen.at(100, 30).ch == " " && screen.at(1, 30).ch == " ";
    });
    std::string wrong;
    for (int row = 1; row <= 30; ++row)
        for (int col = 1; col <= 100; ++col) {
            const tmux_cell got = s.at(col, row);
            const tmux_cell want = under.at(col, row);
            if (got.ch != want.ch || (got.ch != " " && got.attr != want.attr))
                wrong += "(" + std::to_string(col) + ", " + std::to_string(row) + ") ";
        }
    EXPECT_EQ(wrong, "") << tmux_screen_text(s);
    EXPECT_EQ(s.at(5, 25).attr, 0x1E) << tmux_screen_text(s);
    tmux_send_text(run, "q");
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
}

}  // namespace
