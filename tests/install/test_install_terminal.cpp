// The installer binary in a real terminal (tmux, 80 x 25): glyphs, colours, keys as a
// terminal sends them, and a break in the middle of a copy.
#include "install_fixture.h"

#include "install_tables.h"
#include "tmux.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct Terminal : install_fixture {
    tmux_options options() const {
        tmux_options o;
        o.dir = scratch.path.string();
        o.env = {{"TALVEX_DRIVES", "A=" + link + ";C=" + c_dir}};
        return o;
    }
};

#define WAIT_FOR(run, text) \
    ASSERT_TRUE(tmux_wait_for_text(run, text)) << tmux_screen_text(tmux_capture(run))

TEST_F(Terminal, OptionAInstallsEverythingWithTheMenuInItsGlyphsAndColours) {
    tmux_run run = tmux_start({bin_path("install")}, options());
    WAIT_FOR(run, "Type one of the letters listed:");
    const tmux_screen menu = tmux_capture(run);
    EXPECT_EQ(menu.at(8, 2).ch, "╔");
    EXPECT_EQ(menu.at(71, 2).ch, "╗");
    EXPECT_EQ(menu.at(8, 12).ch, "║");
    EXPECT_EQ(menu.at(30, 23).ch, "═");
    EXPECT_EQ(menu.at(8, 2).attr, 31);
    EXPECT_EQ(menu.at(35, 4).attr, 31);
    EXPECT_EQ(menu.at(6, 12).attr & 0x70, 0x00);  // the shadow band is black
    EXPECT_EQ(menu.at(40, 24).attr & 0x70, 0x00);
    EXPECT_EQ(menu.at(75, 12).attr & 0x70, 0x10);  // the screen beside it is blue
    EXPECT_NE(menu.row_text(11).find("                A  -  Install TALVEX Program Files"), std::string::npos);
    EXPECT_EQ(menu.cursor_col, 57);
    EXPECT_EQ(menu.cursor_row, 20);

    tmux_send_text(run, "a");
    WAIT_FOR(run, "Type in the source drive letter: A:");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Type in the destination drive letter: C:");
    tmux_send_keys(run, {"C-j"});  // a line feed acts as Return
    WAIT_FOR(run, "Return for suggested path");
    tmux_send_keys(run, {"Enter"});
    for (const char* label : {"TVXDISK1", "TVXDISK2", "TVXDISK3", "SPECS"}) {
        WAIT_FOR(run, std::string("Place ") + disk_name_of(label) + " in Drive A:");
        const tmux_screen notice = tmux_capture(run);
        EXPECT_EQ(notice.at(10, 15).ch, "┌");
        EXPECT_EQ(notice.at(24, 18).attr, 32);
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

// Under a Turkish locale the C library's upper case of "i" is not "I"; the installer
// folds letters as DOS did, so the disk labelled "tvxdisk1" is the disk TVXDISK1.
TEST_F(Terminal, UnderATurkishLocaleADiskLabelledInLowerCaseIsTheRightDisk) {
    ASSERT_TRUE(locale_installed("tr_TR.UTF-8")) << "tr_TR.UTF-8 is missing: generate it (locale-gen), as .ci/run does";
    write_file(disks_dir + "/TVXDISK1/.volume-label", "tvxdisk1\n");
    tmux_options o = options();
    o.env.push_back({"LANG", "tr_TR.UTF-8"});
    o.env.push_back({"LC_ALL", "tr_TR.UTF-8"});
    tmux_run run = tmux_start({bin_path("install"), "a:", "c:"}, o);
    WAIT_FOR(run, "Type one of the letters listed:");
    tmux_send_text(run, "a");
    WAIT_FOR(run, "Type in the destination drive letter: c:");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Return for suggested path");
    tmux_send_keys(run, {"Enter"});
    for (const char* label : {"TVXDISK1", "TVXDISK2", "TVXDISK3", "SPECS"}) {
        WAIT_FOR(run, std::string("Place ") + disk_name_of(label) + " in Drive a:");
        insert(label);
        tmux_send_keys(run, {"Space"});
    }
    WAIT_FOR(run, "Type one of the letters listed:");
    EXPECT_EQ(tmux_screen_text(tmux_capture(run)).find("Incorrect Disk"), std::string::npos);
    tmux_send_text(run, "q");
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(host_tree(c_dir), expected_install('A'));
}

TEST_F(Terminal, OneArgumentPrintsTheUsageOnTheOrdinaryScreen) {
    tmux_run run = tmux_start({bin_path("install"), "A:"}, options());
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 1);
    const tmux_screen screen = tmux_capture(run);
    bool usage = false, example = false;
    for (int row = 1; row <= 25; ++row) {
        usage |= screen.row_text(row).rfind(std::string(15, ' ') + "Usage: INSTALL {source drive} {destination drive}", 0) == 0;
        example |= screen.row_text(row).rfind(std::string(15, ' ') + "Example: INSTALL A: C:", 0) == 0;
    }
    EXPECT_TRUE(usage && example) << tmux_screen_text(screen);
    // The text ends with a line end: what the shell writes next starts a row of its own.
    bool after_at_column_1 = false;
    for (int row = 1; row <= 25; ++row) after_at_column_1 |= screen.row_text(row).rfind(tmux_marker_after, 0) == 0;
    EXPECT_TRUE(after_at_column_1) << tmux_screen_text(screen);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
}

// A break while a large file is being written: the program ends with status 0, the
// terminal comes back as it was, and the file that stood under the name is still whole
// (or the new one is, had the copy finished first); no temporary file is left.
TEST_F(Terminal, ABreakDuringACopyEndsCleanlyAndInstallsNoTruncatedFile) {
    make_big_file();
    if (HasFatalFailure()) return;

    tmux_run run = tmux_start({bin_path("install")}, options());
    WAIT_FOR(run, "Type one of the letters listed:");
    tmux_send_text(run, "B");
    WAIT_FOR(run, "Type in the source drive letter: A:");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Type in the destination drive letter: C:");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Return for suggested path");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "already exists");
    tmux_send_text(run, "O");

    // The copy is under way once its temporary file is there.
    auto temp_files = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(c_dir + "/SPECS"))
            if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
        return names;
    };
    bool copying = false;
    for (int k = 0; k < 2000 && !copying; ++k) {
        copying = !temp_files().empty();
        if (!copying) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(copying) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"C-c"});
    const bool ended = tmux_wait_for_end(run, 20000);
    ASSERT_TRUE(ended) << tmux_screen_text(tmux_capture(run)) << "status " << tmux_exit_status(run);
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    // The installer's screen was the alternate one: the ordinary screen comes back
    // with nothing of it.
    const std::string after = tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(after.find("Copying From:"), std::string::npos) << after;
    EXPECT_EQ(after.find("TALVEX"), std::string::npos) << after;

    EXPECT_TRUE(temp_files().empty());
    const auto size = fs::file_size(c_dir + "/SPECS/BIG.DAT");
    if (size != big_file_size) {
        EXPECT_EQ(read_file(c_dir + "/SPECS/BIG.DAT"), "the version installed before");
    }
}

}  // namespace
