// The installer as an administrator scripts it: build/bin/install run from shell scripts
// in a scratch folder, with no terminal (standard input from /dev/null), the six disks as
// a folder of disks in drive A:. What each script does to the folders of C: is compared
// whole, and what it writes is compared line for line.
#include "install_fixture.h"

#include "install_arguments.h"
#include "install_tables.h"
#include "small_disk.h"
#include "tmux.h"

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

struct script_result {
    int status = -1;
    std::string out, err;
};

// Every line but the last (the summary).
std::vector<std::string> file_lines(const std::string& text) {
    std::vector<std::string> lines = lines_of(text);
    if (!lines.empty()) lines.pop_back();
    return lines;
}

// A dry run's last line: "27 files to copy, 2255 bytes, 123456 bytes free on C:".
void expect_dry_summary(const std::string& line, std::size_t files, std::uint64_t bytes) {
    const std::regex form(std::to_string(files) + (files == 1 ? " file" : " files") + " to copy, " +
                          std::to_string(bytes) + " bytes, [0-9]+ bytes free on C:");
    EXPECT_TRUE(std::regex_match(line, form)) << line;
}

struct Admin : install_fixture {
    std::string home;  // HOME of the scripts: nothing may land there
    std::string map;   // TALVEX_DRIVES of the scripts

    void SetUp() override {
        install_fixture::SetUp();
        fs::remove_all(disks_dir + "/EMPTY");
        home = scratch.at("home");
        fs::create_directories(home);
        map = "A=" + disks_dir + "/*;C=" + c_dir + ";D=" + d_dir;
    }
    // Runs the lines with $install naming the binary, in the scratch folder.
    script_result script(const std::string& lines) const {
        const std::string text = "set -u\n"
                                 "install=" + shell_quote(bin_path("install")) + "\n"
                                 "export HOME=" + shell_quote(home) + " TALVEX_DRIVES=" + shell_quote(map) + "\n"
                                 "unset TERM\n" + lines;
        script_result result;
        result.status = run_command("bash -c " + shell_quote(text) + " </dev/null", scratch.path.string(),
                                    &result.out, &result.err);
        return result;
    }
    static file_set expected_options(const std::string& letters) {
        file_set expected;
        for (char letter : letters)
            for (const auto& [path, bytes] : expected_install(letter)) expected[path] = bytes;
        return expected;
    }
    // The files of the options with the folder `from` of each path ("TALVEX/...") put
    // as `to` ("APPS/TVX/...").
    static file_set moved(const file_set& files, const std::string& from, const std::string& to) {
        file_set out;
        for (const auto& [path, bytes] : files)
            out[path.rfind(from + "/", 0) == 0 ? to + path.substr(from.size()) : path] = bytes;
        return out;
    }
};

/* ---- --list ---- */

// The whole list, without a terminal and with a drive map that would stop a run.
TEST_F(Admin, ListTellsEachOptionsNameDisksAndFolders) {
    map = "C=/nonexistent";
    const script_result r = script("\"$install\" --list");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "A  Install TALVEX Program Files\n"
                     "   disk    TVXDISK1  TALVEX DISK #1\n"
                     "   disk    TVXDISK2  TALVEX DISK #2\n"
                     "   disk    TVXDISK3  TALVEX DISK #3\n"
                     "   disk    SPECS     SPECS DISK\n"
                     "   folder  \\TALVEX   asked (--dir A=PATH sets it)\n"
                     "   folder  \\NIMBRA   fixed\n"
                     "\n"
                     "B  Install VARNOCK Programs\n"
                     "   disk    SPECS     SPECS DISK\n"
                     "   folder  \\SPECS    asked (--dir B=PATH sets it)\n"
                     "\n"
                     "C  Install CATALOG\n"
                     "   disk    CATALOG1  CATALOG DISK #1\n"
                     "   disk    CATALOG2  CATALOG DISK #2\n"
                     "   folder  \\CATALOG  asked (--dir C=PATH sets it)\n"
                     "\n"
                     "D  Install 300lb Sample Specification\n"
                     "   disk    SPECS     SPECS DISK\n"
                     "   folder  \\300      asked (--dir D=PATH sets it)\n"
                     "\n"
                     "E  Install 600lb Sample Specification\n"
                     "   disk    SPECS     SPECS DISK\n"
                     "   folder  \\600      asked (--dir E=PATH sets it)\n"
                     "\n"
                     "F  Install TALVEX Template Drawings\n"
                     "   disk    TVXDISK2  TALVEX DISK #2\n"
                     "   folder  \\TALVEX   asked (--dir F=PATH sets it)\n");
    EXPECT_TRUE(fs::is_empty(home));
}

/* ---- A folder per option ---- */

// A per-option --dir wins over the bare one, which serves the rest; fixed rows stay.
TEST_F(Admin, DirWithALetterSetsThatOptionsFolderAlone) {
    const script_result r = script("\"$install\" --options A,C,F --dir c=\\\\APPS\\\\CAT --dir \\\\TVX A: C:");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    file_set expected = moved(expected_options("AF"), "TALVEX", "TVX");
    for (const auto& [path, bytes] : moved(expected_options("C"), "CATALOG", "APPS/CAT")) expected[path] = bytes;
    EXPECT_EQ(host_tree(c_dir), expected);
    ASSERT_FALSE(r.out.empty());
    expect_summary(lines_of(r.out).back(), expected.size(), bytes_of(expected));
}

struct wrong_dir {
    const char* name;
    const char* arguments;
    const char* fault;  // after "install: "
};

class WrongDir : public Admin, public ::testing::WithParamInterface<wrong_dir> {};

TEST_P(WrongDir, IsAWrongCommandLine) {
    const script_result r = script(std::string("\"$install\" ") + GetParam().arguments + " A: C:");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("install: ") + GetParam().fault + "\nUsage: install " + unattended_usage + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::is_empty(c_dir));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongDir,
    ::testing::Values(
        wrong_dir{"LetterNotAmongTheOptions", "--options A,F --dir C=\\\\CAT",
                  "--dir C=... is for option C, which --options does not name"},
        wrong_dir{"NotAnOptionLetter", "--options A --dir G=\\\\X",
                  "--dir L=PATH takes an option letter A to F, as in --dir C=\\CATALOG"},
        wrong_dir{"LetterTwice", "--options A,C --dir C=\\\\X --dir c=\\\\Y", "--dir C=... is given twice"},
        wrong_dir{"BareTwice", "--options A --dir \\\\X --dir \\\\Y",
                  "--dir PATH is given twice (--dir L=PATH sets one option's)"},
        wrong_dir{"LetterWithoutPath", "--options A --dir A=",
                  "--dir takes a directory of 1 to 31 characters, as in --dir \\TALVEX"},
        wrong_dir{"LetterWithADrive", "--options A --dir A=D:\\\\X",
                  "--dir takes a directory without a drive letter, as in --dir \\TALVEX"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

/* ---- Nested folders ---- */

struct nested_case {
    const char* name;
    const char* dir;     // --dir, as the shell passes it
    const char* folder;  // where the files land under C:
};

class NestedFolder : public Admin, public ::testing::WithParamInterface<nested_case> {};

TEST_P(NestedFolder, HasItsMissingParentsMadeWithinTheDrive) {
    const script_result r = script(std::string("\"$install\" --options C --dir '") + GetParam().dir + "' A: C:");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(host_tree(c_dir), moved(expected_options("C"), "CATALOG", GetParam().folder));
    EXPECT_EQ(host_tree(scratch.path.string() + "/APPS"), file_set{});
}

INSTANTIATE_TEST_SUITE_P(Cases, NestedFolder,
                         ::testing::Values(nested_case{"ThreeLevels", "\\APPS\\TALVEX\\CAT", "APPS/TALVEX/CAT"},
                                           nested_case{"DoubledSeparators", "\\APPS\\\\CAT\\", "APPS/CAT"},
                                           nested_case{"AboveTheRoot", "\\..\\..\\APPS\\CAT", "APPS/CAT"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A file standing where a parent folder goes: the copy cannot open, nothing is replaced.
TEST_F(Admin, AFileInTheWayOfAParentEndsTheRun) {
    write_file(c_dir + "/APPS", "a file");
    const script_result r = script("\"$install\" --options C --dir '\\APPS\\CAT' A: C:");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err.rfind("install: Cannot Open Destination File: A:\\FLANGES\\", 0), 0u) << r.err;
    EXPECT_EQ(host_tree(c_dir), (file_set{{"APPS", "a file"}}));
}

// The menu in a real terminal, started with both drives: waits for a text, with the
// screen on failure.
struct menu_run {
    tmux_run run;
    menu_run(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& env)
        : run(tmux_start({bin_path("install"), "A:", "C:"}, tmux_options{dir, env})) {}
    bool shows(const std::string& text) {
        const bool shown = tmux_wait_for_text(run, text);
        EXPECT_TRUE(shown) << text << "\n" << tmux_screen_text(tmux_capture(run));
        return shown;
    }
};

// A nested path typed at the directory prompt.
TEST_F(Admin, TheMenuMakesANestedFolderTypedAtItsPrompt) {
    menu_run menu(scratch.path.string(), {{"TALVEX_DRIVES", map}});
    ASSERT_TRUE(menu.shows("Type one of the letters listed:"));
    tmux_send_text(menu.run, "C");
    ASSERT_TRUE(menu.shows("Type in the destination drive letter: C:"));
    tmux_send_keys(menu.run, {"Enter"});
    ASSERT_TRUE(menu.shows("Return for suggested path"));
    tmux_send_text(menu.run, "\\APPS\\TALVEX\\CAT");
    tmux_send_keys(menu.run, {"Enter"});
    // The disk requests of option C, each answered from the set.
    for (const char* wanted : {"Place CATALOG DISK #1 in Drive A:", "Place CATALOG DISK #2 in Drive A:"}) {
        ASSERT_TRUE(menu.shows(wanted));
        tmux_send_keys(menu.run, {"Space"});
    }
    ASSERT_TRUE(menu.shows("Type one of the letters listed:"));
    tmux_send_text(menu.run, "Q");
    ASSERT_TRUE(tmux_wait_for_end(menu.run));
    EXPECT_EQ(tmux_exit_status(menu.run), 0);
    EXPECT_EQ(host_tree(c_dir), moved(expected_options("C"), "CATALOG", "APPS/TALVEX/CAT"));
}

// A person at the menu keeps the home folder as an unmapped C:, which a script may not.
TEST_F(Admin, TheMenuStillTakesTheHomeFolderForAnUnmappedC) {
    menu_run menu(scratch.path.string(), {{"TALVEX_DRIVES", "A=" + disks_dir + "/*"}, {"HOME", home}});
    ASSERT_TRUE(menu.shows("Type one of the letters listed:"));
    tmux_send_text(menu.run, "D");
    ASSERT_TRUE(menu.shows("Type in the destination drive letter: C:"));
    tmux_send_keys(menu.run, {"Enter"});
    ASSERT_TRUE(menu.shows("Return for suggested path"));
    tmux_send_keys(menu.run, {"Enter"});
    ASSERT_TRUE(menu.shows("Place SPECS DISK in Drive A:"));
    tmux_send_keys(menu.run, {"Space"});
    ASSERT_TRUE(menu.shows("Type one of the letters listed:"));
    tmux_send_text(menu.run, "Q");
    ASSERT_TRUE(tmux_wait_for_end(menu.run));
    EXPECT_EQ(tmux_exit_status(menu.run), 0);
    EXPECT_EQ(host_tree(home), expected_options("D"));
}

/* ---- --dry-run ---- */

// The dry run tells the lines the real run then writes, makes no folder, and sums up
// with the free space.
TEST_F(Admin, DryRunTellsWhatTheRunCopiesAndWritesNothing) {
    const std::string run = "\"$install\" --options A,C,F --dir C=\\\\APPS\\\\CAT A: C:";
    const script_result dry = script(run + " --dry-run");
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(dry.err, "");
    EXPECT_TRUE(fs::is_empty(c_dir));
    const script_result real = script(run);
    ASSERT_EQ(real.status, 0) << real.err;
    EXPECT_EQ(file_lines(dry.out), file_lines(real.out));
    const file_set installed = host_tree(c_dir);
    ASSERT_FALSE(dry.out.empty());
    expect_dry_summary(lines_of(dry.out).back(), installed.size(), bytes_of(installed));
}

struct stopping_case {
    const char* name;
    const char* arguments;
    std::function<void(Admin&)> set_up;  // what stands in the way
    const char* fault;                   // the line on standard error
};

class DryRunStops : public Admin, public ::testing::WithParamInterface<stopping_case> {};

// Where the real run stops at a dialog, the dry run stops with the same text and status
// 3, having told the same files before it, and leaves C: as it found it.
TEST_P(DryRunStops, WhereTheRunWouldWithTheSameText) {
    const stopping_case& c = GetParam();
    c.set_up(*this);
    const file_set before = host_tree(c_dir);
    const std::string run = std::string("\"$install\" ") + c.arguments + " A: C:";
    const script_result dry = script(run + " --dry-run");
    EXPECT_EQ(dry.status, 3);
    EXPECT_EQ(dry.err, c.fault);
    EXPECT_EQ(host_tree(c_dir), before);
    const script_result real = script(run);
    EXPECT_EQ(real.status, 3);
    EXPECT_EQ(real.err, c.fault);
    EXPECT_EQ(file_lines(dry.out), file_lines(real.out));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DryRunStops,
    ::testing::Values(
        stopping_case{"MissingDisk", "--options A",
                      [](Admin& a) {
                          a.map = "A=" + a.disks_dir + "/TVXDISK1," + a.disks_dir + "/TVXDISK3;C=" + a.c_dir;
                      },
                      "install: Incorrect Disk Inserted: TALVEX DISK #2 (volume label TVXDISK2) is not in drive A:\n"},
        stopping_case{"MissingSourceFolder", "--options D,E",
                      [](Admin& a) { fs::remove_all(a.disks_dir + "/SPECS/600"); },
                      "install: Invalid Source Path Name: A:\\600\\\n"},
        stopping_case{"FullDestination", "--options B,D",
                      [](Admin& a) {
                          fs::create_directories(a.c_dir + "/SPECS");
                          write_file(a.c_dir + "/SPECS/OLD.DAT", "old");
                      },
                      "install: C:\\SPECS already exists: option B stopped (--overwrite copies over it)\n"},
        stopping_case{"FileInTheWayOfTheFolder", "--options C --dir \\\\APPS\\\\CAT",
                      [](Admin& a) { write_file(a.c_dir + "/APPS", "a file"); },
                      "install: Cannot Open Destination File: A:\\FLANGES\\FLANGES1.DAT -> "
                      "C:\\APPS\\CAT\\FLANGES1.DAT: Not a directory\n"},
        stopping_case{"DestinationFolderIsALink", "--options A",
                      [](Admin& a) {
                          fs::create_directories(a.scratch.at("outside"));
                          fs::create_directory_symlink(a.scratch.at("outside"), a.c_dir + "/TALVEX");
                      },
                      "install: Cannot Open Destination File: C:\\TALVEX: a link out of the disk\n"},
        // F fills \TALVEX, which A then finds full, though the dry run wrote nothing there.
        stopping_case{"FilledByAnEarlierOption", "--options F,A", [](Admin&) {},
                      "install: C:\\TALVEX already exists: option A stopped (--overwrite copies over it)\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Files that would not fit the destination's free space: status 3, nothing written.
TEST_F(Admin, DryRunStopsWhenTheFilesWouldNotFit) {
    small_disk c_disk("8k");
    ASSERT_FALSE(c_disk.path.empty());
    map = "A=" + disks_dir + "/*;C=" + c_disk.path;
    const script_result dry = script("\"$install\" --options A --dry-run A: C:");
    EXPECT_EQ(dry.status, 3);
    const std::string bytes = std::to_string(bytes_of(expected_options("A")));
    EXPECT_EQ(dry.err, "install: Cannot Write Destination File: C: has 8192 bytes free, fewer than the " + bytes +
                           " bytes to copy\n");
    EXPECT_EQ(lines_of(dry.out).back(), std::to_string(expected_options("A").size()) + " files to copy, " + bytes +
                                            " bytes, 8192 bytes free on C:");
    EXPECT_TRUE(fs::is_empty(c_disk.path));
}

// Files whose bytes fit but whose room on the disk does not (each takes whole units of
// the file system): status 3 as the real run's, nothing written.
TEST_F(Admin, DryRunCountsTheRoomEachFileTakes) {
    small_disk c_disk("32k");
    ASSERT_FALSE(c_disk.path.empty());
    map = "A=" + disks_dir + "/*;C=" + c_disk.path;
    const file_set files = expected_options("A");
    std::uint64_t room = 0;
    for (const auto& [path, bytes] : files) room += (bytes.size() + 4095) / 4096 * 4096;
    ASSERT_LT(bytes_of(files), 32768u);
    ASSERT_GT(room, 32768u);
    const script_result dry = script("\"$install\" --options A --dry-run A: C:");
    EXPECT_EQ(dry.status, 3);
    EXPECT_EQ(dry.err, "install: Cannot Write Destination File: C: has 32768 bytes free, fewer than the " +
                           std::to_string(room) + " bytes that the " + std::to_string(bytes_of(files)) +
                           " bytes to copy take there\n");
    EXPECT_TRUE(fs::is_empty(c_disk.path));
    EXPECT_EQ(script("\"$install\" --options A A: C:").status, 3);
}

/* ---- Drives a script must map ---- */

struct unmapped_case {
    const char* name;
    const char* map;        // "@" stands for the scratch folder
    const char* arguments;
    const char* fault;
};

class UnmappedDrive : public Admin, public ::testing::WithParamInterface<unmapped_case> {};

// Refused before anything is read or written; the home folder gets nothing.
TEST_P(UnmappedDrive, IsRefusedWithStatus2) {
    const unmapped_case& c = GetParam();
    map.clear();
    for (const char* p = c.map; *p; ++p) map += *p == '@' ? scratch.path.string() : std::string(1, *p);
    const script_result r = script(std::string("\"$install\" ") + c.arguments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, std::string("install: ") + c.fault + " is not mapped in TALVEX_DRIVES\n");
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::is_empty(home));
    EXPECT_TRUE(fs::is_empty(c_dir));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnmappedDrive,
    ::testing::Values(unmapped_case{"Destination", "A=@/disks/*", "--options D A: C:", "C:"},
                      unmapped_case{"DestinationInLowerCase", "A=@/disks/*", "--options D a: c:", "C:"},
                      unmapped_case{"DestinationMappedToNothing", "A=@/disks/*; C = ", "--options D A: C:", "C:"},
                      unmapped_case{"Source", "C=@/c", "--options D B: C:", "B:"},
                      unmapped_case{"NoMapAtAll", "", "--options D A: C:", "A:"},
                      unmapped_case{"InADryRun", "A=@/disks/*", "--dry-run --options D A: C:", "C:"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Under the name it is installed as, the fault names it so.
TEST_F(Admin, TheInstalledProgramNamesItselfInTheFault) {
    map = "A=" + disks_dir + "/*";
    const script_result r = script(shell_quote(bin_path("talvex-install")) + " --options D A: C:");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "talvex-install: C: is not mapped in TALVEX_DRIVES\n");
    EXPECT_TRUE(fs::is_empty(home));
}

/* ---- --quiet ---- */

// Only the summary line on standard output, and the faults on standard error.
TEST_F(Admin, QuietWritesOnlyTheSummaryAndTheFaults) {
    fs::create_directories(c_dir + "/SPECS");
    write_file(c_dir + "/SPECS/OLD.DAT", "old");
    const script_result r = script("\"$install\" --quiet --options B,C A: C:");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "install: C:\\SPECS already exists: option B stopped (--overwrite copies over it)\n");
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    expect_summary(lines[0], expected_options("C").size(), bytes_of(expected_options("C")));

    const script_result dry = script("\"$install\" --quiet --dry-run --options D A: D:");
    EXPECT_EQ(dry.status, 0) << dry.err;
    const std::vector<std::string> dry_lines = lines_of(dry.out);
    ASSERT_EQ(dry_lines.size(), 1u) << dry.out;
    EXPECT_TRUE(std::regex_match(dry_lines[0], std::regex(std::to_string(expected_options("D").size()) +
                                                          " files to copy, " +
                                                          std::to_string(bytes_of(expected_options("D"))) +
                                                          " bytes, [0-9]+ bytes free on D:")))
        << dry_lines[0];
}

}  // namespace
