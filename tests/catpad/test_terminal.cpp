// The built program in a real terminal (tmux at 80 x 25) with real keys: the glyphs, the
// colours and the keys as a terminal sends them.
#include "scratch.h"
#include "tmux.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

const char* walk_prompt_utf8 = "PgUp: Previous Line   PgDn: Next Line    \u2191\u2193 :Change Field    Esc: Edit";

class Terminal : public testing::Test {
protected:
    scratch_dir dir;
    std::string example = read_file(source_path("examples/GATE150.CAT"));
    void SetUp() override { write_file(dir.at("GATE150.CAT"), example); }
    tmux_run start() {
        tmux_run run = tmux_start({bin_path("catpad")}, dir.path.string());
        EXPECT_TRUE(tmux_wait_for_text(run, "File Name:")) << tmux_screen_text(tmux_capture(run));
        return run;
    }
};

std::string cols(const tmux_screen& s, int row, int from, int to) {
    std::string out;
    for (int c = from; c <= to; ++c) out += s.at(c, row).ch;
    return out;
}

TEST_F(Terminal, OpenWalkEditSaveQuit) {
    tmux_run run = start();
    tmux_send_text(run, "gate150.cat");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    tmux_screen s = tmux_capture(run);
    EXPECT_EQ(cols(s, 2, 23, 44), "File Name: GATE150.CAT") << tmux_screen_text(s);
    EXPECT_EQ(s.at(34, 2).attr, 0x02);
    EXPECT_EQ(s.at(23, 2).attr, 0x0E);
    EXPECT_EQ(cols(s, 4, 12, 33), "Layer Name: VALVE-GATE");
    EXPECT_EQ(cols(s, 8, 40, 64), "Catalog:  GATE VALVES 150");
    EXPECT_EQ(cols(s, 10, 3, 13), "PARM1: Size");
    EXPECT_EQ(cols(s, 10, 25, 26), "2 ");
    EXPECT_EQ(cols(s, 12, 3, 25), "PARM3: Face to face   7");
    EXPECT_EQ(s.at(25, 10).attr, 0x02);
    EXPECT_EQ(s.at(25, 11).attr, 0x0E);
    EXPECT_EQ(cols(s, 25, 2, 71), walk_prompt_utf8) << tmux_screen_text(s);
    EXPECT_EQ(s.cursor_col, 25);
    EXPECT_EQ(s.cursor_row, 10);

    // Down twice, PgDn, and a new value for the third field of the second line.
    tmux_send_keys(run, {"Down", "Down", "NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "(GV2H")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"Escape"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in a new value")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "7.25");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, "(GV2H 2.5 150 7.25 ")) << tmux_screen_text(tmux_capture(run));
    s = tmux_capture(run);
    EXPECT_EQ(cols(s, 12, 25, 28), "7.25");
    EXPECT_EQ(s.at(25, 12).attr, 0x02);

    // PgUp goes back, then PgDn to the end saves.
    tmux_send_keys(run, {"PPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "    (GV2 2 150")) << tmux_screen_text(tmux_capture(run));
    for (int i = 0; i < 12; ++i) tmux_send_keys(run, {"NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));

    std::string edited = example;
    edited.replace(edited.find("7.50"), 4, "7.25");
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), edited);
    EXPECT_EQ(read_file(dir.at("GATE150.BAK")), example);
}

TEST_F(Terminal, NotFoundThenQuit) {
    tmux_run run = start();
    tmux_send_text(run, "nosuch");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, "File not found")) << tmux_screen_text(tmux_capture(run));
    tmux_screen s = tmux_capture(run);
    EXPECT_EQ(s.at(2, 24).attr & 0x0F, 4) << tmux_screen_text(s);
    EXPECT_EQ(cols(s, 2, 34, 39), "NOSUCH");
    tmux_send_text(run, "quit");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
}

// The quit question's "no" goes round to the prompt with the last name offered.
TEST_F(Terminal, SecondFileAfterNo) {
    tmux_run run = start();
    tmux_send_text(run, "gate150.cat");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    for (int i = 0; i < 12; ++i) tmux_send_keys(run, {"NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"n"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in the name")) << tmux_screen_text(tmux_capture(run));
    tmux_screen s = tmux_capture(run);
    EXPECT_EQ(cols(s, 2, 23, 44), "File Name: GATE150.CAT") << tmux_screen_text(s);
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    s = tmux_capture(run);
    EXPECT_EQ(cols(s, 2, 23, 44), "File Name: GATE150.CAT") << tmux_screen_text(s);
    EXPECT_EQ(cols(s, 4, 12, 33), "Layer Name: VALVE-GATE") << tmux_screen_text(s);
    for (int i = 0; i < 12; ++i) tmux_send_keys(run, {"NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"Y"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    // Walked twice without an edit: nothing written, no backup made.
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), example);
    EXPECT_FALSE(std::filesystem::exists(dir.at("GATE150.BAK")));
}

}  // namespace
