// The installer with a set of disks in drive A:: F12 changes the disk at any key wait
// without the program seeing the key, and a disk request is answered from the set.
#include "install_fixture.h"

#include "dos_drives.h"
#include "dos_case.h"
#include "dosfs.h"
#include "install_tables.h"
#include "tmux.h"
#include "required_tool.h"

#include <csignal>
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

// At the disk request, F12 three times puts TVXDISK1 in: the request stays until a key
// the program sees, and the title names the disk each time.
TEST_F(DiskSet, F12ChangesTheDiskAndTheProgramNeverSeesIt) {
    std::vector<std::string> titles;
    on_prompt = [&](const std::string&) { titles.push_back(con_title()); };
    EXPECT_EQ(run({"A:", "C:"}, "A{Enter}{Enter}{F12}{F12}{F12} ...Q"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "destination drive: C:", "directory: C:\\TALVEX",
                             "notice: Place TALVEX DISK #1 in Drive A:", "notice: Place TALVEX DISK #1 in Drive A:",
                             "notice: Place TALVEX DISK #1 in Drive A:", "notice: Place TALVEX DISK #1 in Drive A:",
                             "notice: Place TALVEX DISK #2 in Drive A:", "notice: Place TALVEX DISK #3 in Drive A:",
                             "notice: Place SPECS DISK in Drive A:", "menu"}));
    ASSERT_GE(titles.size(), 7u);
    EXPECT_EQ(titles[3], "");
    EXPECT_EQ(titles[4], "A: CATALOG2 (2 of 6)");
    EXPECT_EQ(titles[5], "A: SPECS (3 of 6)");
    EXPECT_EQ(titles[6], "A: TVXDISK1 (4 of 6)");
    EXPECT_EQ(host_tree(c_dir), expected_install('A'));
}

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

// The title names no disk once the installer has ended, also in terminals that keep no
// stack of titles to bring the old one back from (rxvt, screen).
TEST_F(DiskSet, TheTitleGoesWhenTheInstallerEnds) {
    for (const char* term : {"xterm-256color", "rxvt", "screen"}) {
        SCOPED_TRACE(term);
        tmux_options options;
        options.dir = scratch.path.string();
        options.term = term;
        options.env = {{"TALVEX_DRIVES", "A=" + disks_dir + "/*;C=" + c_dir}};
        tmux_run run = tmux_start({bin_path("install")}, options);
        WAIT_FOR(run, "Type one of the letters listed:");
        tmux_send_keys(run, {"F12"});
        EXPECT_TRUE(tmux_wait_for_title(run, "A: CATALOG2 (2 of 6)")) << tmux_title(run);
        tmux_send_text(run, "Q");
        ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
        EXPECT_EQ(tmux_exit_status(run), 0);
        EXPECT_EQ(tmux_title(run).find("CATALOG2"), std::string::npos) << tmux_title(run);
    }
}

// The same when SIGTERM ends the installer.
TEST_F(DiskSet, TheTitleGoesWhenTheInstallerIsTerminated) {
    for (const char* term : {"rxvt", "screen"}) {
        SCOPED_TRACE(term);
        tmux_options options;
        options.dir = scratch.path.string();
        options.term = term;
        options.env = {{"TALVEX_DRIVES", "A=" + disks_dir + "/*;C=" + c_dir}};
        tmux_run run = tmux_start({bin_path("install")}, options);
        WAIT_FOR(run, "Type one of the letters listed:");
        tmux_send_keys(run, {"F12"});
        EXPECT_TRUE(tmux_wait_for_title(run, "A: CATALOG2 (2 of 6)")) << tmux_title(run);
        const int pid = tmux_program_pid(run);
        ASSERT_GT(pid, 1);
        kill(pid, SIGTERM);
        ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
        EXPECT_EQ(tmux_exit_status(run), 128 + SIGTERM);
        EXPECT_EQ(tmux_title(run).find("CATALOG2"), std::string::npos) << tmux_title(run);
        EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    }
}

namespace {

const prompts option_a_prompts = {"menu", "source drive: A:", "destination drive: C:", "directory: C:\\TALVEX",
                                  "notice: Place TALVEX DISK #1 in Drive A:",
                                  "notice: Place TALVEX DISK #2 in Drive A:",
                                  "notice: Place TALVEX DISK #3 in Drive A:",
                                  "notice: Place SPECS DISK in Drive A:", "menu"};

bool image_tools() {
    static const bool available =
        run_command("PATH=$PATH:/usr/sbin:/sbin; command -v mkfs.fat && command -v mcopy", "/") == 0;
    return available;
}

// The fixture's disk of this label as a FAT image at path.
void make_image(const std::string& disks_dir, const std::string& label, const std::string& path) {
    const std::string tools = "PATH=$PATH:/usr/sbin:/sbin MTOOLS_SKIP_CHECK=1 ";
    std::string command = tools + "mkfs.fat -F 12 -n " + label + " -C " + shell_quote(path) + " 1440 >/dev/null";
    for (const auto& entry : install_fixture::disk_contents().at(label))
        command += " && " + tools + "mcopy -s -m -i " + shell_quote(path) + " " +
                   shell_quote(disks_dir + "/" + label + "/" + entry.first) + " ::";
    ASSERT_EQ(run_command(command, "/"), 0) << command;
}

// What option A installs from the example disks: every file of its source directories.
file_set example_option_a() {
    file_set expected;
    const std::string disks = source_path("examples/disks");
    for (int i = 0; procedure[i].option_number != 0; ++i) {
        if (procedure[i].option_number != 1) continue;
        const std::string dir = disks + "/" + disk[procedure[i].disk_number - 1].volume_label + "/" +
                                (procedure[i].source_path + 1);
        for (const auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file())
                expected[std::string(procedure[i].dest_path + 1) + "/" + e.path().filename().string()] =
                    read_file(e.path().string());
    }
    return expected;
}

}  // namespace

// Option A takes only the keys the screens ask for: each disk request is answered by
// any key, and the installer puts the disk asked for in from the set.
TEST_F(DiskSet, OptionAFromASetOfFoldersTakesOnlyTheScreensKeys) {
    EXPECT_EQ(run({}, "A{Enter}{Enter}{Enter}....Q"), 0);
    EXPECT_EQ(seen, option_a_prompts);
    EXPECT_EQ(host_tree(c_dir), expected_install('A'));
    EXPECT_EQ(con_title(), "A: SPECS (3 of 6)");
}

TEST_F(DiskSet, EveryOptionFromTheSet) {
    for (const char* keys : {"B{Enter}{Enter}{Enter}Q", "C{Enter}{Enter}{Enter}..Q", "D{Enter}{Enter}{Enter}.Q",
                             "E{Enter}{Enter}{Enter}Q"})
        EXPECT_EQ(run({}, keys), 0) << keys;
    // Option F adds the tablet files to the \TALVEX that option A fills.
    EXPECT_EQ(run({}, "F{Enter}{Enter}{Enter}.Q"), 0);
    file_set expected;
    for (char letter : std::string("BCDEF"))
        for (const auto& [path, bytes] : expected_install(letter)) expected[path] = bytes;
    EXPECT_EQ(host_tree(c_dir), expected);
}

TEST_F(DiskSet, OptionAFromTheExampleDisks) {
    use_drives("A=" + source_path("examples/disks") + "/*;C=" + c_dir);
    EXPECT_EQ(run({}, "A{Enter}{Enter}{Enter}....Q"), 0);
    EXPECT_EQ(seen, option_a_prompts);
    EXPECT_EQ(host_tree(c_dir), example_option_a());
}

TEST_F(DiskSet, OptionAFromASetOfImages) {
    REQUIRE_TOOLS(image_tools(), "mkfs.fat and the mtools are");
    const std::string images = scratch.at("images");
    fs::create_directories(images);
    for (const char* label : {"TVXDISK1", "TVXDISK2", "TVXDISK3", "SPECS"})
        make_image(disks_dir, label, images + "/" + dos_upper(std::string(label)) + ".img");
    use_drives("A=" + images + "/*;C=" + c_dir);
    EXPECT_EQ(run({}, "A{Enter}{Enter}{Enter}....Q"), 0);
    EXPECT_EQ(seen, option_a_prompts);
    EXPECT_EQ(host_tree(c_dir), expected_install('A'));
}

// Folders and images in one set, listed one by one.
TEST_F(DiskSet, OptionAFromASetOfFoldersAndImages) {
    REQUIRE_TOOLS(image_tools(), "mkfs.fat and the mtools are");
    const std::string disk2 = scratch.at("disk2.img"), specs = scratch.at("specs.img");
    make_image(disks_dir, "TVXDISK2", disk2);
    make_image(disks_dir, "SPECS", specs);
    use_drives("A=" + disk2 + "," + disks_dir + "/TVXDISK3," + specs + "," + disks_dir + "/TVXDISK1;C=" + c_dir);
    EXPECT_EQ(run({}, "A{Enter}{Enter}{Enter}....Q"), 0);
    EXPECT_EQ(seen, option_a_prompts);
    EXPECT_EQ(host_tree(c_dir), expected_install('A'));
}

// A set without the disk asked for: "Incorrect Disk Inserted" as with a single disk, and
// the disk in the drive stays the one that was in. Retry looks through the set again.
TEST_F(DiskSet, ASetLackingADiskGivesIncorrectDiskInserted) {
    use_drives("A=" + disks_dir + "/TVXDISK1," + disks_dir + "/TVXDISK3;C=" + c_dir);
    EXPECT_EQ(run({}, "A{Enter}{Enter}{Enter}..RCQ"), 0);
    const std::string wrong = "error: Incorrect Disk Inserted | Press R - Retry, C - Cancel";
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:", "directory: C:\\TALVEX",
                             "notice: Place TALVEX DISK #1 in Drive A:",
                             "notice: Place TALVEX DISK #2 in Drive A:", wrong, wrong, "menu"}));
    EXPECT_EQ(label_in_a(), "TVXDISK1");
    // The rows of the first disk stay installed.
    file_set first_disk;
    for (const auto& [path, bytes] : expected_install('A'))
        for (const auto& [dir, files] : disk_contents().at("TVXDISK1"))
            if (files.count(path.substr(path.find('/') + 1))) first_disk[path] = bytes;
    EXPECT_EQ(host_tree(c_dir), first_disk);
}

// A single disk, and the link way, work as before: no set to look through.
TEST_F(DiskSet, ASingleDiskIsNotASet) {
    use_drives("A=" + disks_dir + "/SPECS;C=" + c_dir);
    EXPECT_EQ(run({}, "A{Enter}{Enter}{Enter}.CQ"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:", "directory: C:\\TALVEX",
                             "notice: Place TALVEX DISK #1 in Drive A:",
                             "error: Incorrect Disk Inserted | Press R - Retry, C - Cancel", "menu"}));
    EXPECT_EQ(con_title(), "");
}
