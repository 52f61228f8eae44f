// The installer with a set of disks in drive A:: F12 changes the disk at any key wait
// without the program seeing the key, and a disk request is answered from the set.
#include "install_fixture.h"

#include "dos_drives.h"
#include "dosfs.h"
#include "install_tables.h"
#include "tmux.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using prompts = std::vector<std::string>;

#define WAIT_FOR(run, text) \
    ASSERT_TRUE(tmux_wait_for_text(run, text)) << tmux_screen_text(tmux_capture(run))

// Drive A: holds the fixture's six disks as a folder of disks (in name order CATALOG1,
// CATALOG2, SPECS, TVXDISK1, TVXDISK2, TVXDISK3); nobody changes them by hand.
struct DiskSet : install_fixture {
    std::unique_ptr<env_guard> set_drives;
    void SetUp() override {
        install_fixture::SetUp();
        fs::remove_all(disks_dir + "/EMPTY");
        auto_disks = false;
        use_drives("A=" + disks_dir + "/*;C=" + c_dir);
    }
    void use_drives(const std::string& map) {
        set_drives.reset();
        set_drives = std::make_unique<env_guard>("TALVEX_DRIVES", map);
    }
    static std::string label_in_a() {
        std::string label;
        return dos_volume_label("A:", label) ? label : "<none>";
    }
};

}  // namespace

// F12 at every other kind of key wait: the menu, the drive prompts and the directory
// prompt; each goes on as if the key had not been pressed. Eight changes from CATALOG1
// leave SPECS in the drive (round the six disks once), so option B finds its disk.
TEST_F(DiskSet, F12IsSwallowedAtEveryKeyWait) {
    EXPECT_EQ(run({}, "{F12}B{F12}{Enter}{F12}{F12}{F12}{Enter}\\SP{F12}{F12}EC{F12}S{Enter}Q"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "menu", "source drive: A:", "source drive: A:", "destination drive: C:",
                             "destination drive: C:", "destination drive: C:", "destination drive: C:",
                             "directory: C:\\SPECS", "menu"}));
    EXPECT_EQ(label_in_a(), "SPECS");
    EXPECT_EQ(con_title(), "A: SPECS (3 of 6)");
    EXPECT_EQ(host_tree(c_dir), expected_install('B'));
    EXPECT_EQ(con_bell_count(), 0);
}

// The binary in a terminal: F12 at the menu names the next disk in the window's title.
TEST_F(DiskSet, F12InATerminalSetsTheTitle) {
    tmux_options options;
    options.dir = scratch.path.string();
    options.env = {{"TALVEX_DRIVES", "A=" + disks_dir + "/*;C=" + c_dir}};
    tmux_run run = tmux_start({bin_path("install")}, options);
    WAIT_FOR(run, "Type one of the letters listed:");
    const tmux_screen before = tmux_capture(run);
    tmux_send_keys(run, {"F12"});
    EXPECT_TRUE(tmux_wait_for_title(run, "A: CATALOG2 (2 of 6)")) << tmux_title(run);
    tmux_send_keys(run, {"F12"});
    EXPECT_TRUE(tmux_wait_for_title(run, "A: SPECS (3 of 6)")) << tmux_title(run);
    // The menu saw nothing: the same screen, the cursor where it was.
    const tmux_screen after = tmux_capture(run);
    EXPECT_EQ(tmux_screen_text(after), tmux_screen_text(before));
    EXPECT_EQ(after.cursor_col, before.cursor_col);
    // Option B now finds the SPECS disk in the drive without a request.
    tmux_send_text(run, "B");
    WAIT_FOR(run, "Type in the source drive letter: A:");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Type in the destination drive letter: C:");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Return for suggested path");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Type one of the letters listed:");
    tmux_send_text(run, "Q");
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(host_tree(c_dir), expected_install('B'));
}
