// A faulty TALVEX_DRIVES, told by the installer binary before it takes the terminal:
// one line on standard error naming the entry, exit status 2, nothing on standard output.
#include "scratch.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// One row of the table below. The name becomes the last part of the test's name, so it has to be
// unique in the table and made of letters, digits and underscores only.
struct map_fault {
    const char* name;
    const char* map;       // the variable, "@" standing for the scratch folder
    // "@" is expanded here too; the test itself adds the prefix and the closing newline.
    const char* message;   // what standard error says after "install: "
};

// The table's rows are fixed before a test has its scratch folder, so the path is filled in here.
// With dir "/tmp/x", "A=@/c;C=@/c" becomes "A=/tmp/x/c;C=/tmp/x/c". There is no escape: a row
// cannot hold a literal "@".
std::string with_scratch(const std::string& text, const std::string& dir) {
    std::string out;
    for (char c : text) out += c == '@' ? dir : std::string(1, c);
    return out;
}

class DriveMapFault : public ::testing::TestWithParam<map_fault> {
protected:
    scratch_dir scratch;
    void SetUp() override {
        fs::create_directories(scratch.at("disks/TVXDISK1"));
        fs::create_directories(scratch.at("c"));
        // Has to exist: without it the FolderWithoutDisks row would be told "no such directory"
        // instead.
        fs::create_directories(scratch.at("empty"));
    }
};

TEST_P(DriveMapFault, IsToldOnStandardErrorWithExitStatus2) {
    const map_fault& f = GetParam();
    const std::string dir = scratch.path.string();
    std::string out, err;
    // The map is quoted because the shell would otherwise end the command at its ";".
    const int status = run_command("TALVEX_DRIVES=" + shell_quote(with_scratch(f.map, dir)) + " " +
                                       shell_quote(bin_path("install")),
                                   dir, &out, &err);
    EXPECT_EQ(status, 2) << err;
    // The whole text is compared, so a second line or a missing newline fails as well.
    EXPECT_EQ(err, "install: " + with_scratch(f.message, dir) + "\n");
    EXPECT_EQ(out, "");
}

// In LetterTwice the clash is between "A" and "a": the message repeats the entry as written but
// names the drive in upper case.
INSTANTIATE_TEST_SUITE_P(
    Install, DriveMapFault,
    ::testing::Values(
        map_fault{"MissingDirectory", "A=@/disks/*;C=/nonexistent", "TALVEX_DRIVES: C=/nonexistent: no such directory"},
        map_fault{"MissingImage", "A=@/disk1.img;C=@/c", "TALVEX_DRIVES: A=@/disk1.img: no such image"},
        map_fault{"MissingMemberOfASet", "A=@/disks/TVXDISK1,@/disks/TVXDISK2",
                  "TALVEX_DRIVES: A=@/disks/TVXDISK1,@/disks/TVXDISK2: @/disks/TVXDISK2: no such directory"},
        map_fault{"MissingFolderOfDisks", "A=@/nodisks/*", "TALVEX_DRIVES: A=@/nodisks/*: no such directory"},
        map_fault{"FolderWithoutDisks", "A=@/empty/*",
                  "TALVEX_DRIVES: A=@/empty/*: no disk directory or .img file in it"},
        map_fault{"LetterTwice", "A=@/disks/*;C=@/c;a=@/c", "TALVEX_DRIVES: a=@/c: drive A: is mapped twice"},
        map_fault{"NoEquals", "A=@/disks/*;C", "TALVEX_DRIVES: C: not a drive letter, '=' and a path"},
        map_fault{"NoLetter", "=@/c", "TALVEX_DRIVES: =@/c: not a drive letter, '=' and a path"},
        map_fault{"TwoLetters", "CD=@/c", "TALVEX_DRIVES: CD=@/c: not a drive letter, '=' and a path"},
        map_fault{"NotADisk", "A=/dev/null", "TALVEX_DRIVES: A=/dev/null: not a directory or a disk image"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The message stands on the ordinary screen of a terminal: the installer never took it.
TEST(DriveMapFaultInATerminal, StandsOnTheOrdinaryScreen) {
    scratch_dir scratch;
    tmux_options options;
    options.dir = scratch.path.string();
    options.env = {{"TALVEX_DRIVES", "C=/nonexistent"}};
    tmux_run run = tmux_start({bin_path("install")}, options);
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 2);
    const std::string screen = tmux_screen_text(tmux_capture(run));
    EXPECT_NE(screen.find("install: TALVEX_DRIVES: C=/nonexistent: no such directory"), std::string::npos) << screen;
    // Equal modes before and after show that the run left the terminal's settings as they were.
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
}

// A dangling link is a drive with no disk in it: the installer starts.
TEST(DriveMapSound, ADanglingLinkStartsTheInstaller) {
    scratch_dir scratch;
    // The target "gone" is never created; the link itself exists, unlike the path in the
    // MissingDirectory row.
    fs::create_directory_symlink(scratch.at("gone"), scratch.at("floppy"));
    fs::create_directories(scratch.at("c"));
    tmux_options options;
    options.dir = scratch.path.string();
    options.env = {{"TALVEX_DRIVES", "A=" + scratch.at("floppy") + ";C=" + scratch.at("c")}};
    tmux_run run = tmux_start({bin_path("install")}, options);
    // Q is sent only once the menu's prompt is on the screen, which also proves that the map was
    // accepted.
    ASSERT_TRUE(tmux_wait_for_text(run, "Type one of the letters listed:")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "Q");
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
}

}  // namespace
