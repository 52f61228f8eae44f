// The installer binary in tmux at 80 x 24, a terminal that stays so when asked to grow:
// the installer never writes row 25, so its screen is shown from row 1 as it stands, every
// prompt and notice readable, and option A installs what it installs at 80 x 25.
#include "install_fixture.h"

#include "install_tables.h"
#include "tmux.h"

namespace {

struct Terminal24Rows : install_fixture {
    tmux_options options() const {
        tmux_options o;
        o.dir = scratch.path.string();
        o.env = {{"TALVEX_DRIVES", "A=" + link + ";C=" + c_dir}};
        o.rows = 24;
        return o;
    }
};

#define WAIT_FOR(run, text) \
    ASSERT_TRUE(tmux_wait_for_text(run, text)) << tmux_screen_text(tmux_capture(run))

// Nothing is marked out of view: row 25 holds no text.
void expect_no_mark(const tmux_screen& s) {
    EXPECT_NE(s.at(80, 24).ch, "▼") << tmux_screen_text(s);
    EXPECT_NE(s.at(80, 1).ch, "▲") << tmux_screen_text(s);
}

TEST_F(Terminal24Rows, OptionAInstallsEverythingWithEveryPromptInView) {
    tmux_run run = tmux_start({bin_path("install")}, options());
    WAIT_FOR(run, "Type one of the letters listed:");
    tmux_screen s = tmux_capture(run);
    EXPECT_EQ(s.rows, 24);
    EXPECT_EQ(s.at(8, 2).ch, "╔") << tmux_screen_text(s);
    EXPECT_EQ(s.at(30, 23).ch, "═");
    EXPECT_EQ(s.at(40, 24).attr & 0x70, 0x00);  // the shadow's band, the last row shown
    EXPECT_NE(s.row_text(4).find("TALVEX"), std::string::npos);
    EXPECT_EQ(s.cursor_col, 57);
    EXPECT_EQ(s.cursor_row, 20);
    expect_no_mark(s);

    tmux_send_text(run, "a");
    WAIT_FOR(run, "Type in the source drive letter: A:");
    s = tmux_capture(run);
    EXPECT_EQ(s.cursor_row, 12);
    EXPECT_EQ(s.cursor_col, 52);  // on the default's letter
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Type in the destination drive letter: C:");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Return for suggested path");
    s = tmux_capture(run);
    EXPECT_EQ(s.at(10, 8).ch, "┌") << tmux_screen_text(s);
    EXPECT_EQ(s.cursor_row, 13);
    tmux_send_keys(run, {"Enter"});
    for (const char* label : {"TVXDISK1", "TVXDISK2", "TVXDISK3", "SPECS"}) {
        WAIT_FOR(run, std::string("Place ") + disk_name_of(label) + " in Drive A:");
        s = tmux_capture(run);
        EXPECT_EQ(s.at(10, 15).ch, "┌") << tmux_screen_text(s);
        EXPECT_EQ(s.at(10, 20).ch, "└") << tmux_screen_text(s);
        EXPECT_NE(s.row_text(18).find("Press Any Key to Continue...."), std::string::npos) << tmux_screen_text(s);
        EXPECT_EQ(s.at(24, 18).attr, 32);
        expect_no_mark(s);
        insert(label);
        tmux_send_keys(run, {"Space"});
    }
    WAIT_FOR(run, "Type one of the letters listed:");
    tmux_send_text(run, "Q");
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    EXPECT_EQ(host_tree(c_dir), expected_install('A'));
}

// The red dialog of a wrong disk stands on rows 15 to 20, in view, and its answer works.
TEST_F(Terminal24Rows, TheWrongDiskDialogIsReadAndAnswered) {
    tmux_run run = tmux_start({bin_path("install"), "A:", "C:"}, options());
    WAIT_FOR(run, "Type one of the letters listed:");
    tmux_send_text(run, "a");
    WAIT_FOR(run, "Type in the destination drive letter: C:");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Return for suggested path");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Place ");
    insert("SPECS");  // not the disk asked for
    tmux_send_keys(run, {"Space"});
    WAIT_FOR(run, "Incorrect Disk Inserted");
    tmux_screen s = tmux_capture(run);
    EXPECT_NE(s.row_text(18).find("Press R - Retry, C - Cancel"), std::string::npos) << tmux_screen_text(s);
    EXPECT_EQ(s.at(28, 16).attr, 79);
    tmux_send_text(run, "c");
    WAIT_FOR(run, "Type one of the letters listed:");
    tmux_send_text(run, "q");
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
}

}  // namespace
