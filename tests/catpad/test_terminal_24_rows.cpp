// The built editor in tmux at 80 x 24, a terminal that stays so when asked to grow: the
// screen is shown from its row 2 (row 1 never holds text), so the file prompt, the fields,
// the message row and the prompt line are all read where they stand one row higher, and
// the file is saved as at 80 x 25.
#include "scratch.h"
#include "tmux.h"

#include <gtest/gtest.h>

namespace {

const char* walk_prompt_utf8 = "PgUp: Previous Line   PgDn: Next Line    \u2191\u2193 :Change Field    Esc: Edit";

std::string cols(const tmux_screen& s, int row, int from, int to) {
    std::string out;
    for (int c = from; c <= to; ++c) out += s.at(c, row).ch;
    return out;
}

// The terminal row that shows screen row `row`.
int shown(int row) { return row - 1; }

#define WAIT_FOR(run, text) \
    ASSERT_TRUE(tmux_wait_for_text(run, text)) << tmux_screen_text(tmux_capture(run))

TEST(Terminal24Rows, AWalkWithAnEditAndASaveReadsEveryPrompt) {
    scratch_dir dir;
    const std::string example = read_file(source_path("examples/GATE150.CAT"));
    write_file(dir.at("GATE150.CAT"), example);
    tmux_options options;
    options.dir = dir.path.string();
    options.rows = 24;
    tmux_run run = tmux_start({bin_path("catpad")}, options);

    WAIT_FOR(run, "Type in the name of the file to edit");
    tmux_screen s = tmux_capture(run);
    EXPECT_EQ(s.rows, 24);
    EXPECT_EQ(cols(s, shown(2), 23, 33), "File Name: ") << tmux_screen_text(s);
    EXPECT_EQ(cols(s, shown(25), 2, 37), "Type in the name of the file to edit") << tmux_screen_text(s);
    EXPECT_EQ(s.cursor_row, shown(2));
    EXPECT_EQ(s.cursor_col, 34);
    EXPECT_EQ(s.at(80, 1).ch, " ") << "row 1 holds nothing: no mark\n" << tmux_screen_text(s);

    tmux_send_text(run, "nosuch");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "File not found -- reenter");
    s = tmux_capture(run);
    EXPECT_EQ(cols(s, shown(24), 2, 15), "File not found") << tmux_screen_text(s);
    EXPECT_EQ(s.at(2, shown(24)).attr & 0x0F, 4);

    tmux_send_keys(run, {"BSpace", "BSpace", "BSpace", "BSpace", "BSpace", "BSpace"});
    tmux_send_text(run, "gate150.cat");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, ":Change Field");
    s = tmux_capture(run);
    EXPECT_EQ(cols(s, shown(2), 23, 44), "File Name: GATE150.CAT") << tmux_screen_text(s);
    EXPECT_EQ(cols(s, shown(4), 12, 33), "Layer Name: VALVE-GATE");
    EXPECT_EQ(cols(s, shown(10), 3, 13), "PARM1: Size");
    EXPECT_EQ(s.at(25, shown(10)).attr, 0x02);
    EXPECT_EQ(cols(s, shown(25), 2, 71), walk_prompt_utf8) << tmux_screen_text(s);
    EXPECT_EQ(s.cursor_col, 25);
    EXPECT_EQ(s.cursor_row, shown(10));

    // The help window and the find prompt on the message row are read whole.
    tmux_send_keys(run, {"F1"});
    WAIT_FOR(run, "Press any key to go back");
    tmux_send_keys(run, {"Space"});
    WAIT_FOR(run, ":Change Field");
    tmux_send_keys(run, {"F3"});
    WAIT_FOR(run, "Find:");
    s = tmux_capture(run);
    EXPECT_EQ(cols(s, shown(24), 2, 6), "Find:") << tmux_screen_text(s);
    EXPECT_EQ(s.cursor_row, shown(24));
    tmux_send_keys(run, {"Escape"});
    // The Esc is read alone before the next keys are sent (else they would make one key).
    for (int attempt = 0; attempt < 100 && cols(tmux_capture(run), shown(24), 2, 6) == "Find:"; ++attempt)
        tmux_wait_for_text(run, "no such text", 30);
    ASSERT_NE(cols(tmux_capture(run), shown(24), 2, 6), "Find:");

    // Down twice, PgDn, and a new value for the third field of the second line.
    tmux_send_keys(run, {"Down", "Down", "NPage"});
    WAIT_FOR(run, "(GV2H");
    tmux_send_keys(run, {"Escape"});
    WAIT_FOR(run, "Type in a new value");
    s = tmux_capture(run);
    EXPECT_EQ(cols(s, shown(25), 12, 30), "Type in a new value") << tmux_screen_text(s);
    EXPECT_EQ(s.cursor_row, shown(12));
    EXPECT_EQ(s.cursor_col, 40);
    tmux_send_text(run, "7.25");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "(GV2H 2.5 150 7.25 ");
    s = tmux_capture(run);
    EXPECT_EQ(cols(s, shown(12), 25, 28), "7.25") << tmux_screen_text(s);

    for (int i = 0; i < 11; ++i) tmux_send_keys(run, {"NPage"});  // from the second line to the end
    WAIT_FOR(run, "Quit (Y/N):<N>");
    s = tmux_capture(run);
    EXPECT_EQ(cols(s, shown(25), 2, 15), "Quit (Y/N):<N>") << tmux_screen_text(s);
    EXPECT_EQ(s.cursor_row, shown(25));
    EXPECT_EQ(s.cursor_col, 17);
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));

    std::string edited = example;
    edited.replace(edited.find("7.50"), 4, "7.25");
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), edited);
    EXPECT_EQ(read_file(dir.at("GATE150.BAK")), example);
}

}  // namespace
