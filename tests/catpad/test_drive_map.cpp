// The drive map as the editor binary meets it: a faulty TALVEX_DRIVES is told before the
// terminal is taken (one line on standard error naming the entry, exit status 2), and F12
// changes the disk of a set without the editor seeing the key.
#include "scratch.h"
#include "tmux.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct map_fault {
    const char* name;
    const char* map;
    const char* message;
};

class DriveMapFault : public ::testing::TestWithParam<map_fault> {};

TEST_P(DriveMapFault, IsToldOnStandardErrorWithExitStatus2) {
    const map_fault& f = GetParam();
    scratch_dir scratch;
    std::filesystem::create_directories(scratch.at("c"));
    std::string out, err;
    const int status =
        run_command("TALVEX_DRIVES=" + shell_quote(f.map) + " " + shell_quote(bin_path("catpad")),
                    scratch.path.string(), &out, &err);
    EXPECT_EQ(status, 2) << err;
    EXPECT_EQ(err, std::string("catpad: ") + f.message + "\n");
    EXPECT_EQ(out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Catpad, DriveMapFault,
    ::testing::Values(map_fault{"MissingDirectory", "C=/nonexistent", "TALVEX_DRIVES: C=/nonexistent: no such directory"},
                      map_fault{"LetterTwice", "C=c;C=c", "TALVEX_DRIVES: C=c: drive C: is mapped twice"},
                      map_fault{"Malformed", "C=c;x", "TALVEX_DRIVES: x: not a drive letter, '=' and a path"},
                      map_fault{"MissingMemberOfASet", "A=c,d", "TALVEX_DRIVES: A=c,d: d: no such directory"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// F12 at the file prompt: the title names the next disk, and the editor sees nothing of
// the key; the catalog on the disk now in drive A: is then opened by its DOS name.
TEST(DiskSetInATerminal, F12ChangesTheDiskAtTheFilePrompt) {
    scratch_dir scratch;
    for (const char* disk : {"ONE", "TWO"}) {
        std::filesystem::create_directories(scratch.at(std::string("disks/") + disk));
        write_file(scratch.at(std::string("disks/") + disk + "/.volume-label"), std::string("CAT") + disk + "\n");
    }
    write_file(scratch.at("disks/TWO/GATE150.CAT"), read_file(source_path("examples/GATE150.CAT")));
    tmux_options options;
    options.dir = scratch.path.string();
    options.env = {{"TALVEX_DRIVES", "A=" + scratch.at("disks") + "/*"}};
    tmux_run run = tmux_start({bin_path("catpad")}, options);
    ASSERT_TRUE(tmux_wait_for_text(run, "File Name:")) << tmux_screen_text(tmux_capture(run));
    const std::string before = tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"F12"});
    EXPECT_TRUE(tmux_wait_for_title(run, "A: CATTWO (2 of 2)")) << tmux_title(run);
    EXPECT_EQ(tmux_screen_text(tmux_capture(run)), before);
    tmux_send_text(run, "a:\\gate150.cat");
    tmux_send_keys(run, {"Enter"});
    EXPECT_TRUE(tmux_wait_for_text(run, "Catalog:  GATE VALVES 150")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"F12"});
    EXPECT_TRUE(tmux_wait_for_title(run, "A: CATONE (1 of 2)")) << tmux_title(run);
}

// F12 in every kind of terminal: read as the one key whatever TERM says, taken by the
// disk change and never typed into the file name (a name with "[24~" in it would not be
// found); the catalog lies on the second disk only.
TEST(DiskSetInATerminal, F12ChangesTheDiskInEveryKindOfTerminal) {
    struct kind {
        const char* term;
        const char* lang;
    };
    for (const kind& k : {kind{"xterm-256color", "C.UTF-8"}, kind{"vt100", "C"}, kind{"vt220", "POSIX"},
                          kind{"linux", "C"}, kind{"rxvt", "C.UTF-8"}, kind{"screen", "C"}}) {
        SCOPED_TRACE(k.term);
        scratch_dir scratch;
        for (const char* disk : {"ONE", "TWO"}) {
            std::filesystem::create_directories(scratch.at(std::string("disks/") + disk));
            write_file(scratch.at(std::string("disks/") + disk + "/.volume-label"), std::string("CAT") + disk + "\n");
        }
        write_file(scratch.at("disks/TWO/GATE150.CAT"), read_file(source_path("examples/GATE150.CAT")));
        tmux_options options;
        options.dir = scratch.path.string();
        options.term = k.term;
        options.env = {{"TALVEX_DRIVES", "A=" + scratch.at("disks") + "/*"}, {"LANG", k.lang}};
        tmux_run run = tmux_start({bin_path("catpad")}, options);
        ASSERT_TRUE(tmux_wait_for_text(run, "File Name:")) << tmux_screen_text(tmux_capture(run));
        tmux_send_text(run, "a:\\gate");
        tmux_send_keys(run, {"F12"});
        tmux_send_text(run, "150.cat");
        tmux_send_keys(run, {"Enter"});
        EXPECT_TRUE(tmux_wait_for_text(run, "Catalog:  GATE VALVES 150")) << tmux_screen_text(tmux_capture(run));
        tmux_send_keys(run, {"C-c"});
        ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
        EXPECT_EQ(tmux_exit_status(run), 0);
        EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    }
}

}  // namespace
