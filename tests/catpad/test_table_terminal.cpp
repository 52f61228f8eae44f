// The table view in a real terminal (tmux): the grid over the whole terminal at 80 x 24
// and after the terminal grows, its colours and marks, F8 to a finding, a replace and a
// cell edit saved with F2, and back to the walk; the file saved is clean for the check.
#include "scratch.h"
#include "tmux.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Waits until the row (from 1) holds the text; false after 5 s.
bool row_holds(const tmux_run& run, int row, const std::string& text) {
    for (int i = 0; i < 250; ++i) {
        if (tmux_capture(run).row_text(row).find(text) != std::string::npos) return true;
        usleep(20000);
    }
    return false;
}

// A small catalog whose one finding is a size that is no number where the others are.
const std::string catalog =
    "VALVE\r\nshort\r\nlong\r\nINCHES\r\nCATALOG T\r\nPARM=Size\r\nPARM=Code\r\n====\r\n"
    "(T1 1 A-1 )\r\n"
    "NOTE between\r\n"
    "(T2 two A-1 )\r\n"
    "(T3 3 A-1 )\r\n"
    "(END)\r\n";

TEST(TableTerminal, GridFindingReplaceAndSave) {
    scratch_dir dir;
    write_file(dir.at("T.CAT"), catalog);
    tmux_options options;
    options.dir = dir.path.string();
    options.rows = 24;
    tmux_run run = tmux_start({bin_path("catpad"), "t.cat"}, options);
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"F5"});
    ASSERT_TRUE(tmux_wait_for_text(run, " T.CAT   line 1 of 3   column 1 of 2   1 finding"))
        << tmux_screen_text(tmux_capture(run));
    tmux_screen screen = tmux_capture(run);
    EXPECT_EQ(screen.row_text(2).substr(0, 13), "Key Size Code");
    EXPECT_EQ(screen.row_text(3).substr(0, 12), "(T1 1    A-1");
    EXPECT_EQ(screen.row_text(4).substr(0, 12), "(T2 two  A-1");
    EXPECT_EQ(screen.row_text(5).substr(0, 12), "(T3 3    A-1");
    EXPECT_EQ(screen.row_text(24).substr(0, 12), " Esc: Walk  ");
    EXPECT_EQ(screen.at(5, 3).attr, 0x20);   // the cursor's cell
    EXPECT_EQ(screen.at(5, 4).attr, 0x04);   // "two": no number where the others are
    EXPECT_EQ(screen.at(10, 4).attr, 0x0E);
    EXPECT_EQ(screen.at(2, 1).attr, 0x02);
    // F8 goes to the finding and shows it on the bottom row.
    tmux_send_keys(run, {"F8"});
    ASSERT_TRUE(tmux_wait_for_text(run, " Line 11: field 1 (Size) is not a number: \"two\""))
        << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_capture(run).at(5, 4).attr, 0x4F);
    // The terminal grows: the grid fills it.
    tmux_resize(run, 100, 30);
    EXPECT_TRUE(row_holds(run, 30, " Line 11: field 1 (Size) is not a number")) << tmux_screen_text(tmux_capture(run));
    EXPECT_TRUE(row_holds(run, 1, " T.CAT   line 2 of 3"));
    // The cell edit fixes the finding; the replace changes the code on every line.
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, " Size of (T2: "));
    tmux_send_text(run, "2");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, "(T2 2    A-1")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"Right", "F4"});
    ASSERT_TRUE(tmux_wait_for_text(run, " Replace in Code: A-1"));
    tmux_send_keys(run, {"Enter"});
    tmux_send_text(run, "B-2");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, " 3 lines change. Y: Replace  other key: Cancel"));
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_text(run, " Replaced in 3 lines"));
    tmux_send_keys(run, {"F2"});
    ASSERT_TRUE(tmux_wait_for_text(run, " Saved T.CAT")) << tmux_screen_text(tmux_capture(run));
    // Back to the walk at the cursor's line, on the 80 x 25 screen.
    tmux_send_keys(run, {"Escape"});
    ASSERT_TRUE(tmux_wait_for_text(run, "    (T2 2 B-2 )")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"NPage", "NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(run));
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    std::string expected = catalog;
    for (std::size_t at; (at = expected.find("A-1")) != std::string::npos;) expected.replace(at, 3, "B-2");
    expected.replace(expected.find("two"), 3, "2");
    EXPECT_EQ(read_file(dir.at("T.CAT")), expected);
    EXPECT_EQ(read_file(dir.at("T.BAK")), catalog);
    std::string out;
    EXPECT_EQ(run_command(shell_quote(bin_path("catpad")) + " --check T.CAT", dir.path.string(), &out), 0) << out;
}

}  // namespace
