// What a terminal shows of the 80 x 25 screen, on the scripted console: all of it where
// it fits, 24 rows of it on a terminal of 80 x 24 (which rows, and the marks), and the
// message on smaller ones.
#include <gtest/gtest.h>

#include "console.h"
#include "console_script.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Text at the start of screen rows, the cursor put at (1, cursor_row) last.
void screen_with(const std::vector<std::pair<int, std::string>>& texts, int cursor_row) {
    con_text_mode();
    for (const auto& [row, text] : texts) {
        con_goto(1, row);
        con_put_text(text);
    }
    con_goto(1, cursor_row);
}

struct view_case {
    const char* name;
    std::function<void()> act;
    int first_row;
    bool mark_above, mark_below;
};
void PrintTo(const view_case& c, std::ostream* os) { *os << c.name; }

const view_case view_cases[] = {
    {"BlankScreenShowsItsTop", [] { screen_with({}, 12); }, 1, false, false},
    // The editor: nothing on row 1, the prompt line on row 25.
    {"AnEmptyFirstRowIsLeftOut", [] { screen_with({{2, "File Name:"}, {25, "Type in the name"}}, 2); }, 2, false,
     false},
    // The installer: nothing on row 25; row 1 coloured but without text.
    {"AnEmptyLastRowIsLeftOut",
     [] {
         con_text_mode();
         con_window(1, 1, 79, 24);
         con_set_attr(31);
         con_clear_window();
         con_window(8, 2, 72, 23);
         con_put_text("menu");
         con_goto(50, 19);
     },
     1, false, false},
    {"TheCursorOnTheLastRowBringsItIn", [] { screen_with({{1, "top"}, {25, "bottom"}}, 25); }, 2, true, false},
    {"TheCursorOnTheFirstRowBringsItIn", [] { screen_with({{1, "top"}, {25, "bottom"}}, 1); }, 1, false, true},
    {"TheCursorComesBeforeAnEmptyRow", [] { screen_with({{24, "message"}}, 25); }, 2, false, false},
    {"ARowKeptInViewIsShown",
     [] {
         screen_with({{1, "top"}, {25, "bottom"}}, 12);
         con_keep_in_view(25);
     },
     2, true, false},
    {"TheCursorComesBeforeTheRowKeptInView",
     [] {
         screen_with({{1, "top"}, {25, "bottom"}}, 1);
         con_keep_in_view(25);
     },
     1, false, true},
    {"TextModeForgetsTheRowKeptInView",
     [] {
         con_keep_in_view(25);
         screen_with({{1, "top"}, {25, "bottom"}}, 12);
     },
     1, false, true},
    // Frames count as text: a frame's last row is not left out for an empty first row.
    {"FrameCharactersAreText", [] { screen_with({{25, "\xC0\xC4\xD9"}}, 12); }, 2, false, false},
};

class ShortTerminal : public testing::TestWithParam<view_case> {};

TEST_P(ShortTerminal, ShowsTheRowsThatMatter) {
    const view_case& c = GetParam();
    con_use_script({}, {}, 80, 24);
    c.act();
    const script_view view = con_script_view();
    ASSERT_TRUE(view.shown);
    EXPECT_EQ(view.first_row, c.first_row) << con_dump();
    EXPECT_EQ(view.mark_above, c.mark_above) << con_dump();
    EXPECT_EQ(view.mark_below, c.mark_below) << con_dump();
    ASSERT_EQ(view.rows.size(), 24u);
    // Each row of the terminal is its screen row, but for the marks in the right corners.
    for (int row = 1; row <= 24; ++row) {
        std::string expected = con_row_text(c.first_row + row - 1);
        if (row == 1 && c.mark_above) expected[79] = '\x1E';
        if (row == 24 && c.mark_below) expected[79] = '\x1F';
        EXPECT_EQ(view.rows[static_cast<std::size_t>(row - 1)], expected) << "terminal row " << row;
    }
    EXPECT_EQ(view.cursor_row, con_cursor_row() - c.first_row + 1);
}

INSTANTIATE_TEST_SUITE_P(View, ShortTerminal, testing::ValuesIn(view_cases),
                         [](const testing::TestParamInfo<view_case>& param_info) { return std::string(param_info.param.name); });

TEST(ShortTerminalSizes, EightyByTwentyFourIsTheLeastThatShows) {
    struct size_case {
        int columns, rows;
        bool shown;
        std::size_t rows_shown;
    };
    const size_case sizes[] = {{80, 25, true, 25}, {120, 40, true, 25}, {80, 24, true, 24},
                               {81, 24, true, 24}, {80, 23, false, 0},  {79, 25, false, 0}};
    for (const size_case& s : sizes) {
        SCOPED_TRACE(std::to_string(s.columns) + " x " + std::to_string(s.rows));
        con_use_script({}, {}, s.columns, s.rows);
        screen_with({{1, "top"}, {25, "bottom"}}, 25);
        const script_view view = con_script_view();
        EXPECT_EQ(view.shown, s.shown);
        EXPECT_EQ(view.rows.size(), s.rows_shown);
        if (s.rows_shown == 25) {
            EXPECT_EQ(view.first_row, 1);
            EXPECT_FALSE(view.mark_above || view.mark_below);
            EXPECT_EQ(view.rows[24].substr(0, 6), "bottom");
        }
    }
}

// Where the screen alone does not decide, the view shown at the last key wait stays: the
// screen does not jump back while the cursor leaves the last row.
TEST(ShortTerminalSizes, TheViewShownLastStaysWhereNothingDecides) {
    std::vector<int> first_rows;
    con_use_script(con_keys("abc"), [&](std::size_t) { first_rows.push_back(con_script_view().first_row); }, 80, 24);
    screen_with({{1, "top"}, {25, "bottom"}}, 12);
    con_read_key();     // shown: the top (nothing decides, and it was the first view)
    con_goto(1, 25);
    con_read_key();     // the cursor's row brings the bottom in
    con_goto(1, 12);
    con_read_key();     // nothing decides: the bottom stays
    EXPECT_EQ(first_rows, (std::vector<int>{1, 2, 2}));
    con_goto(1, 1);
    EXPECT_EQ(con_script_view().first_row, 1);
}

TEST(ShortTerminalSizes, ANewSessionForgetsTheViewAndTheRowKeptInView) {
    con_use_script(con_keys("a"), {}, 80, 24);
    screen_with({{1, "top"}, {25, "bottom"}}, 25);
    con_read_key();
    con_keep_in_view(25);
    con_use_script({}, {}, 80, 24);
    screen_with({{1, "top"}, {25, "bottom"}}, 12);
    EXPECT_EQ(con_script_view().first_row, 1);
}

}  // namespace
