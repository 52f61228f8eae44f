// The whole-terminal view on the scripted console: the screen as large as the terminal,
// following its resizes with key_resized, and the 80 x 25 screen back as it was after.
#include <gtest/gtest.h>

#include "console.h"
#include "console_script.h"

#include <string>
#include <vector>

namespace {

TEST(WholeTerminal, TheScreenIsAsLargeAsTheTerminalAndAtLeastEightyByTwentyFour) {
    struct size_case {
        int columns, rows;
        int width, height;
    };
    const size_case sizes[] = {{80, 25, 80, 25}, {200, 60, 200, 60}, {80, 24, 80, 24},
                               {60, 20, 80, 24}, {5000, 3000, 1000, 500}};
    for (const size_case& s : sizes) {
        SCOPED_TRACE(std::to_string(s.columns) + " x " + std::to_string(s.rows));
        con_use_script({}, {}, s.columns, s.rows);
        con_begin_whole_terminal();
        EXPECT_TRUE(con_whole_terminal_shown());
        EXPECT_EQ(con_screen_size().columns, s.width);
        EXPECT_EQ(con_screen_size().rows, s.height);
        const text_info info = con_text_info();
        EXPECT_EQ(info.winright, s.width > 255 ? 255 : s.width);
        EXPECT_EQ(info.screenheight, s.height > 255 ? 255 : s.height);
        EXPECT_EQ(con_row_text(s.height), std::string(static_cast<std::size_t>(s.width), ' '));
    }
}

// Every operation works on the larger screen as on the 80 x 25 one: windows, writes to the
// last cell, scrolling, saved rectangles.
TEST(WholeTerminal, WindowsWritesAndRectanglesReachEveryCell) {
    con_use_script({}, {}, 120, 40);
    con_begin_whole_terminal();
    con_goto(120, 40);
    con_put_char('z');  // the bottom right cell: the screen scrolls up a row
    EXPECT_EQ(con_cell(120, 39).ch, 'z');
    con_window(100, 30, 120, 40);
    con_set_attr(0x1E);
    con_clear_window();
    con_put_text("corner");
    EXPECT_EQ(con_row_text(30, 100, 105), "corner");
    EXPECT_EQ(con_cell(120, 40).attr, 0x1E);
    EXPECT_EQ(con_cursor_col(), 106);
    std::vector<unsigned char> saved;
    con_save_rect(100, 30, 120, 40, saved);
    EXPECT_EQ(saved.size(), 21u * 11u * 2u);
    con_window(1, 1, 121, 40);  // off the screen: ignored
    EXPECT_EQ(con_text_info().winleft, 100);
    con_text_mode();  // clears, and keeps the terminal's size
    EXPECT_EQ(con_screen_size().columns, 120);
    EXPECT_EQ(con_row_text(30, 100, 105), "      ");
}

TEST(WholeTerminal, LeavingPutsTheScreenBackAsItWas) {
    con_use_script({}, {}, 132, 43);
    con_text_mode();
    con_put_text("walk");
    con_window(10, 15, 70, 20);
    con_set_attr(0x4F);
    con_clear_window();
    con_goto(5, 3);
    const std::string before = con_dump();
    const text_info info_before = con_text_info();

    con_begin_whole_terminal();
    con_set_attr(0x70);
    con_put_text("grid");
    con_end_whole_terminal();

    EXPECT_FALSE(con_whole_terminal_shown());
    EXPECT_EQ(con_screen_size().columns, 80);
    EXPECT_EQ(con_screen_size().rows, 25);
    EXPECT_EQ(con_dump(), before);
    const text_info info = con_text_info();
    EXPECT_EQ(info.attribute, info_before.attribute);
    EXPECT_EQ(info.curx, info_before.curx);
    EXPECT_EQ(info.cury, info_before.cury);
    EXPECT_EQ(info.winleft, info_before.winleft);
    EXPECT_EQ(info.winbottom, info_before.winbottom);
    EXPECT_EQ(info.screenwidth, 80);

    // Beginning twice keeps the screen under the first; ending twice changes nothing.
    con_begin_whole_terminal();
    con_put_text("one");
    con_begin_whole_terminal();
    EXPECT_EQ(con_row_text(1, 1, 3), "one");
    con_end_whole_terminal();
    con_end_whole_terminal();
    EXPECT_EQ(con_dump(), before);
}

// A resize hands out key_resized at the next key wait, with the screen at its new size and
// the cells that stay on it kept; line input and the DOS pair never see it.
TEST(WholeTerminal, AResizeComesAsAKeyWithTheScreenAtItsNewSize) {
    std::vector<int> sizes_seen;
    con_use_script(con_keys("ab{PgDn}c"), [](std::size_t used) {
        if (used == 1) con_script_resize(100, 30);
        if (used == 2) con_script_resize(90, 26);
        if (used == 3) con_script_resize(40, 10);
    }, 120, 40);
    con_begin_whole_terminal();
    con_goto(1, 1);
    con_put_text("kept");
    con_goto(95, 28);
    con_put_text("gone");
    std::vector<int> keys;
    for (int i = 0; i < 7; ++i) {
        keys.push_back(con_read_key());
        sizes_seen.push_back(con_screen_size().columns * 1000 + con_screen_size().rows);
    }
    EXPECT_EQ(keys, (std::vector<int>{'a', key_resized, 'b', key_resized, key_ext(scan_pgdn), key_resized, 'c'}));
    EXPECT_EQ(sizes_seen, (std::vector<int>{120040, 100030, 100030, 90026, 90026, 80024, 80024}));
    EXPECT_EQ(con_row_text(1, 1, 4), "kept");
    EXPECT_EQ(con_text_info().winright, 80);
    EXPECT_LE(con_cursor_col(), 80);
    EXPECT_LE(con_cursor_row(), 24);

    con_use_script(con_keys("x"), [](std::size_t used) { if (used == 0) con_script_resize(100, 30); }, 120, 40);
    con_begin_whole_terminal();
    EXPECT_EQ(con_get_key(), 'x');
    con_use_script(con_keys("yz{Enter}"), [](std::size_t used) { if (used == 0) con_script_resize(100, 30); }, 120, 40);
    con_begin_whole_terminal();
    EXPECT_EQ(con_read_line(10), "yz");
}

// A window over the whole screen grows and shrinks with it; a smaller one stays where it
// still lies on the screen.
TEST(WholeTerminal, AWholeScreenWindowFollowsTheSize) {
    con_use_script({}, {}, 100, 30);
    con_begin_whole_terminal();
    con_script_resize(140, 45);
    EXPECT_EQ(con_text_info().winright, 140);
    EXPECT_EQ(con_text_info().winbottom, 45);
    con_window(10, 10, 90, 28);
    con_goto(3, 4);
    con_script_resize(120, 40);
    EXPECT_EQ(con_text_info().winright, 90);
    EXPECT_EQ(con_cursor_col(), 12);
    EXPECT_EQ(con_cursor_row(), 13);
    con_script_resize(85, 24);
    EXPECT_EQ(con_text_info().winleft, 1);
    EXPECT_EQ(con_text_info().winright, 85);
}

TEST(WholeTerminal, OnTheEightyByTwentyFiveScreenAResizeIsNoKey) {
    con_use_script(con_keys("a"), [](std::size_t used) { if (used == 0) con_script_resize(100, 30); });
    EXPECT_EQ(con_read_key(), 'a');
    EXPECT_EQ(con_screen_size().columns, 80);
}

TEST(WholeTerminal, ANewSessionStartsOnTheEightyByTwentyFiveScreen) {
    con_use_script({}, {}, 150, 50);
    con_begin_whole_terminal();
    con_use_script({}, {}, 150, 50);
    EXPECT_FALSE(con_whole_terminal_shown());
    EXPECT_EQ(con_screen_size().columns, 80);
    EXPECT_EQ(con_screen_size().rows, 25);
    con_end_whole_terminal();  // nothing to leave
    EXPECT_EQ(con_screen_size().rows, 25);
}

}  // namespace
