// The install options run whole, in-process: disk requests, checks, guards and copies.
#include "install_fixture.h"

#include "dos_testing.h"
#include "dosfs.h"
#include "install_tables.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using prompts = std::vector<std::string>;

struct InstallRun : install_fixture {};

/* ---- Option A whole ---- */

TEST_F(InstallRun, OptionAAsksForFourDisksAndOneDirectoryAndCopiesEveryFile) {
    EXPECT_EQ(run({}, "A{Enter}{Enter}{Enter}....Q"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:",
                             "directory: C:\\TALVEX",
                             "notice: Place TALVEX DISK #1 in Drive A:",
                             "notice: Place TALVEX DISK #2 in Drive A:",
                             "notice: Place TALVEX DISK #3 in Drive A:",
                             "notice: Place SPECS DISK in Drive A:", "menu"}));
    const file_set installed = host_tree(c_dir);
    EXPECT_EQ(installed, expected_install('A'));
    EXPECT_EQ(installed.size(), 20u);  // nine directories into TALVEX, one into NIMBRA
}

/* ---- Options B to F ---- */

struct option_case {
    char letter;
    std::string disk_in_drive;  // the disk in the drive when the option starts
    std::string keys;           // after the option letter
    prompts expected;
};
// A case prints as its name (in the test listing and in failure messages), not as
// the bytes of the struct.
void PrintTo(const option_case& c, std::ostream* os) { *os << "option " << c.letter; }

class OptionRuns : public install_fixture, public ::testing::WithParamInterface<option_case> {};

TEST_P(OptionRuns, RunTheirRowsIntoTheSuggestedDirectory) {
    const option_case& c = GetParam();
    insert(c.disk_in_drive);
    EXPECT_EQ(run({}, std::string(1, c.letter) + c.keys + "Q"), 0);
    EXPECT_EQ(seen, c.expected);
    EXPECT_EQ(host_tree(c_dir), expected_install(c.letter));
}

INSTANTIATE_TEST_SUITE_P(
    BToF, OptionRuns,
    ::testing::Values(
        // B and E follow a row of the same disk in the table: no disk request.
        option_case{'B', "SPECS", "{Enter}{Enter}{Enter}",
                    {"menu", "source drive: A:", "destination drive: C:", "directory: C:\\SPECS", "menu"}},
        option_case{'C', "", "{Enter}{Enter}{Enter}..",
                    {"menu", "source drive: A:", "destination drive: C:", "directory: C:\\CATALOG",
                     "notice: Place CATALOG DISK #1 in Drive A:",
                     "notice: Place CATALOG DISK #2 in Drive A:", "menu"}},
        option_case{'D', "", "{Enter}{Enter}{Enter}.",
                    {"menu", "source drive: A:", "destination drive: C:", "directory: C:\\300",
                     "notice: Place SPECS DISK in Drive A:", "menu"}},
        option_case{'E', "SPECS", "{Enter}{Enter}{Enter}",
                    {"menu", "source drive: A:", "destination drive: C:", "directory: C:\\600", "menu"}},
        option_case{'F', "", "{Enter}{Enter}{Enter}.",
                    {"menu", "source drive: A:", "destination drive: C:", "directory: C:\\TALVEX",
                     "notice: Place TALVEX DISK #2 in Drive A:", "menu"}}),
    [](const auto& param_info) { return std::string(1, param_info.param.letter); });

/* ---- Choices of drive and directory ---- */

TEST_F(InstallRun, DrivesAndDirectoryTypedAreUsedAndKeptForTheNextOption) {
    insert("SPECS");
    // B: typed source, D: typed destination, a directory of its own; then E offers D:.
    EXPECT_EQ(run({}, "Bbd\\MYSPECS{Enter}E{Enter}{Enter}Q"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:",
                             "directory: D:\\SPECS", "menu", "destination drive: D:",
                             "directory: D:\\600", "menu"}));
    file_set expected;
    for (const auto& [path, bytes] : expected_install('B'))
        expected["MYSPECS" + path.substr(path.find('/'))] = bytes;
    for (const auto& [path, bytes] : expected_install('E')) expected[path] = bytes;
    EXPECT_EQ(host_tree(d_dir), expected);
    EXPECT_TRUE(host_tree(c_dir).empty());
}

// A typed directory that climbs above the drive's root stays on the drive, as on DOS:
// \..\..\OUT is C:\OUT, and nothing is written beside the directory that C: maps to.
TEST_F(InstallRun, ATypedDirectoryNeverClimbsOutOfTheDrive) {
    insert("SPECS");
    EXPECT_EQ(run({}, "B{Enter}{Enter}\\..\\..\\OUT{Enter}D{Enter}..\\..\\..\\300{Enter}.Q"), 0);
    file_set expected;
    for (const auto& [path, bytes] : expected_install('B')) expected["OUT" + path.substr(path.find('/'))] = bytes;
    for (const auto& [path, bytes] : expected_install('D')) expected[path] = bytes;
    EXPECT_EQ(host_tree(c_dir), expected);
    // The scratch folder holds the drives and the disks only.
    for (const auto& e : fs::directory_iterator(scratch.path))
        EXPECT_TRUE(e.path().filename() == "c" || e.path().filename() == "d" || e.path().filename() == "disks" ||
                    e.path().filename() == "floppy")
            << e.path();
    EXPECT_FALSE(fs::exists(scratch.path.parent_path() / "OUT"));
    EXPECT_FALSE(fs::exists(scratch.path.parent_path() / "300"));
}

TEST_F(InstallRun, TheLongestTypedDirectoryIsUsedWholeAndShownWholeLater) {
    const std::string typed = "\\SPECIFICATIONS-OF-THE-PLANT-01";  // 31 characters
    ASSERT_EQ(typed.size(), 31u);
    insert("SPECS");
    // The second run finds the directory full and names it in the overwrite question.
    EXPECT_EQ(run({}, "B{Enter}{Enter}" + typed + "X{Enter}B{Enter}" + typed + "{Enter}CQ"), 0);
    ASSERT_EQ(seen.size(), 9u);
    EXPECT_EQ(seen[7], "error: C:" + typed + " already exists | Press C - Cancel  O - Overwrite");
    EXPECT_EQ(host_tree(c_dir).size(), expected_install('B').size());
    EXPECT_TRUE(fs::is_directory(c_dir + "/" + typed.substr(1)));
}

/* ---- The disk check ---- */

struct disk_check_case {
    std::string name;
    std::string replacement;  // what the hook inserts at the wrong-disk dialog
    std::string answer;
    prompts expected_after_menu;
    bool installed;
};
void PrintTo(const disk_check_case& c, std::ostream* os) { *os << c.name; }

class WrongDisk : public install_fixture, public ::testing::WithParamInterface<disk_check_case> {};

TEST_P(WrongDisk, IsRefusedUntilTheRightDiskIsInOrTheOptionIsCancelled) {
    const disk_check_case& c = GetParam();
    insert("TVXDISK1");
    bool replaced = false;
    on_prompt = [&](const std::string& prompt) {
        if (!replaced && prompt.rfind("error: Incorrect Disk Inserted", 0) == 0) {
            replaced = true;
            insert(c.replacement);
        }
    };
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}" + c.answer + "Q"), 0);
    prompts expected = {"menu", "source drive: A:", "destination drive: C:", "directory: C:\\SPECS"};
    expected.insert(expected.end(), c.expected_after_menu.begin(), c.expected_after_menu.end());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(host_tree(c_dir), c.installed ? expected_install('B') : file_set{});
}

const std::string wrong_disk = "error: Incorrect Disk Inserted | Press R - Retry, C - Cancel";

INSTANTIATE_TEST_SUITE_P(
    Answers, WrongDisk,
    ::testing::Values(
        disk_check_case{"RetryWithTheRightDisk", "SPECS", "R", {wrong_disk, "menu"}, true},
        disk_check_case{"AnyKeyRetries", "SPECS", "x", {wrong_disk, "menu"}, true},
        disk_check_case{"RetryWithAnotherWrongDisk", "CATALOG1", "RC", {wrong_disk, wrong_disk, "menu"}, false},
        disk_check_case{"NoLabelAtAll", "", "rc", {wrong_disk, wrong_disk, "menu"}, false},
        disk_check_case{"Cancel", "SPECS", "C", {wrong_disk, "menu"}, false},
        disk_check_case{"LowerCaseCancel", "SPECS", "c", {wrong_disk, "menu"}, false}),
    [](const auto& param_info) { return param_info.param.name; });

// A label in another letter case is the same label; a longer one is another disk.
TEST_F(InstallRun, TheVolumeLabelIsComparedWithLetterCaseIgnored) {
    write_file(disks_dir + "/SPECS/.volume-label", "specs\n");
    insert("SPECS");
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}Q"), 0);
    EXPECT_EQ(host_tree(c_dir), expected_install('B'));

    write_file(disks_dir + "/SPECS/.volume-label", "SPECSX\n");
    EXPECT_EQ(run({}, "E{Enter}{Enter}{Enter}CQ"), 0);
    EXPECT_EQ(seen.at(4), wrong_disk);
}

/* ---- Guarding a destination that holds files ---- */

struct guard_case {
    std::string name;
    std::vector<std::string> existing;  // host files under C: before the run
    std::string keys;                   // after "A{Enter}{Enter}{Enter}."
    prompts expected_after_disk_one;
    char installed;  // 'A' whole option, '0' nothing, 'T' TALVEX rows only
};
void PrintTo(const guard_case& c, std::ostream* os) { *os << c.name; }

class ExistingDestination : public install_fixture, public ::testing::WithParamInterface<guard_case> {};

TEST_P(ExistingDestination, IsGuardedByTheFirstRowOfItsDestination) {
    const guard_case& c = GetParam();
    file_set before;
    for (const std::string& path : c.existing) {
        fs::create_directories(fs::path(c_dir + "/" + path).parent_path());
        write_file(c_dir + "/" + path, "old " + path);
        before[path] = "old " + path;
    }
    EXPECT_EQ(run({}, "A{Enter}{Enter}{Enter}." + c.keys + "Q"), 0);
    prompts expected = {"menu", "source drive: A:", "destination drive: C:", "directory: C:\\TALVEX",
                        "notice: Place TALVEX DISK #1 in Drive A:"};
    expected.insert(expected.end(), c.expected_after_disk_one.begin(), c.expected_after_disk_one.end());
    EXPECT_EQ(seen, expected);

    file_set want = before;
    for (const auto& [path, bytes] : expected_install('A')) {
        const bool talvex = path.rfind("TALVEX/", 0) == 0;
        if (c.installed == 'A' || (c.installed == 'T' && talvex)) want[path] = bytes;
    }
    EXPECT_EQ(host_tree(c_dir), want);
}

const std::string talvex_exists = "error: C:\\TALVEX already exists | Press C - Cancel  O - Overwrite";
const std::string nimbra_exists = "error: C:\\NIMBRA already exists | Press C - Cancel  O - Overwrite";
const prompts disks_two_to_four = {"notice: Place TALVEX DISK #2 in Drive A:",
                                   "notice: Place TALVEX DISK #3 in Drive A:",
                                   "notice: Place SPECS DISK in Drive A:"};

prompts joined(prompts a, const prompts& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExistingDestination,
    ::testing::Values(
        guard_case{"CancelKeepsEverything", {"TALVEX/OLD.TXT", "TALVEX/LISP1.DAT"}, "C",
                   {talvex_exists, "menu"}, '0'},
        guard_case{"OverwriteReplacesSameNamesAndKeepsOthers", {"TALVEX/OLD.TXT", "TALVEX/LISP1.DAT"},
                   "O...", joined({talvex_exists}, joined(disks_two_to_four, {"menu"})), 'A'},
        guard_case{"LowerCaseOOverwrites", {"TALVEX/LISP2.DAT"}, "o...",
                   joined({talvex_exists}, joined(disks_two_to_four, {"menu"})), 'A'},
        // Any other key rings the bell and the question stays: nothing is overwritten
        // by a slip of a key.
        guard_case{"OtherKeysLeaveTheQuestion", {"TALVEX/LISP2.DAT"}, "z{Enter} {Esc}1{F1}c",
                   {talvex_exists, talvex_exists, talvex_exists, talvex_exists, talvex_exists, talvex_exists,
                    talvex_exists, "menu"},
                   '0'},
        guard_case{"OtherKeysThenOverwrite", {"TALVEX/LISP2.DAT"}, "y{Enter}O...",
                   joined({talvex_exists, talvex_exists, talvex_exists}, joined(disks_two_to_four, {"menu"})),
                   'A'},
        guard_case{"SecondDestinationAskedToo", {"NIMBRA/NIMBRA.CFG"}, "...c",
                   joined(disks_two_to_four, {nimbra_exists, "menu"}), 'T'},
        // Only subdirectories, or hidden names, count as an empty directory.
        guard_case{"SubdirectoriesAndHiddenFilesDoNotCount", {"TALVEX/SUB/X.TXT", "TALVEX/.hidden"},
                   "...", joined(disks_two_to_four, {"menu"}), 'A'}),
    [](const auto& param_info) { return param_info.param.name; });

// A refused key at the overwrite question: the bell, the dialog still there with the
// key's echo blanked, and the files untouched until O.
TEST_F(InstallRun, ARefusedKeyAtTheOverwriteQuestionRingsAndIsBlanked) {
    fs::create_directories(c_dir + "/SPECS");
    write_file(c_dir + "/SPECS/OLD.SPC", "old");
    const file_set before = host_tree(c_dir);
    insert("SPECS");
    int bells_seen = -1;
    std::string echo_cell, question;
    on_prompt = [&](const std::string& prompt) {
        if (prompt.find("already exists") == std::string::npos || seen.size() != 7) return;
        bells_seen = con_bell_count();
        echo_cell = con_row_text(18, 55, 55);
        question = con_row_text(18, 24, 54);
        EXPECT_EQ(host_tree(c_dir), before);
    };
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}x{Enter}OQ"), 0);
    EXPECT_EQ(bells_seen, 2);
    EXPECT_EQ(echo_cell, " ");
    EXPECT_EQ(question, "Press C - Cancel  O - Overwrite");
    file_set expected = before;
    for (const auto& [path, bytes] : expected_install('B')) expected[path] = bytes;
    EXPECT_EQ(host_tree(c_dir), expected);
}

/* ---- The source check ---- */

TEST_F(InstallRun, AnEmptySourceDirectoryIsReportedAndRetriedFromTheDiskCheck) {
    const std::string specs = disks_dir + "/SPECS/SPECS";
    const file_set files = disk_contents().at("SPECS").at("SPECS");
    fs::remove_all(specs);
    fs::create_directories(specs + "/SUBDIR");  // a subdirectory is not a file to install
    insert("SPECS");
    on_prompt = [&](const std::string& prompt) {
        if (prompt.rfind("error: Invalid Source Path Name", 0) == 0 && seen.size() == 6)
            for (const auto& [name, bytes] : files) write_file(specs + "/" + name, bytes);
    };
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}RRQ"), 0);
    const std::string invalid = "error: Invalid Source Path Name | Press R - Retry, C - Cancel";
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:", "directory: C:\\SPECS",
                             invalid, invalid, "menu"}));
    EXPECT_EQ(host_tree(c_dir), expected_install('B'));
}

TEST_F(InstallRun, AMissingSourceDirectoryCanBeCancelled) {
    fs::remove_all(disks_dir + "/SPECS/600");
    insert("SPECS");
    EXPECT_EQ(run({}, "E{Enter}{Enter}{Enter}cQ"), 0);
    EXPECT_EQ(seen.at(4), "error: Invalid Source Path Name | Press R - Retry, C - Cancel");
    EXPECT_EQ(seen.at(5), "menu");
    EXPECT_TRUE(host_tree(c_dir).empty());
}

/* ---- A destination that cannot be written ---- */

struct unwritable_case {
    std::string name;
    std::string keys;  // at the dialogs
    int clear_at;      // the dialog at which the obstacle is taken away; 0 = never
    prompts expected_dialogs;
    bool installed;
};
void PrintTo(const unwritable_case& c, std::ostream* os) { *os << c.name; }

class UnwritableDestination : public install_fixture,
                              public ::testing::WithParamInterface<unwritable_case> {};

// C:\SPECS is a regular file, so the directory cannot be made nor any file put in it;
// the hook may put the file away at a dialog, so that a retry can succeed.
TEST_P(UnwritableDestination, OffersRetryCancelAndAbortForEachFile) {
    const unwritable_case& c = GetParam();
    write_file(c_dir + "/SPECS", "in the way");
    insert("SPECS");
    int dialogs = 0;
    on_prompt = [&](const std::string& prompt) {
        if (prompt.rfind("error: Cannot Open Destination File", 0) == 0 && ++dialogs == c.clear_at)
            fs::remove(c_dir + "/SPECS");
    };
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}" + c.keys + "Q"), 0);
    prompts expected = {"menu", "source drive: A:", "destination drive: C:", "directory: C:\\SPECS"};
    expected.insert(expected.end(), c.expected_dialogs.begin(), c.expected_dialogs.end());
    expected.push_back("menu");
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(host_tree(c_dir),
              (c.installed ? expected_install('B') : file_set{{"SPECS", "in the way"}}));
}

const std::string cannot_open =
    "error: Cannot Open Destination File | Press R - Retry, C - Cancel, A - Abort";

INSTANTIATE_TEST_SUITE_P(
    Answers, UnwritableDestination,
    ::testing::Values(
        unwritable_case{"CancelEndsTheOption", "C", 0, {cannot_open}, false},
        unwritable_case{"AbortGivesUpEachFile", "aa", 0, {cannot_open, cannot_open}, false},
        unwritable_case{"RetryStartsTheRowAgain", "RR", 2, {cannot_open, cannot_open}, true},
        unwritable_case{"AnyOtherKeyRetriesAbortSkips", "AR", 2, {cannot_open, cannot_open}, true}),
    [](const auto& param_info) { return param_info.param.name; });

/* ---- Failures in the middle of a copy ---- */

// A write that fails part way shows its own dialog, leaves no partial file behind,
// and a retry in a row guarded by a question asks it again: the directory now holds
// the files copied before the failure.
TEST_F(InstallRun, AFailedWriteIsReportedAndTheRetryAsksTheOverwriteQuestionAgain) {
    insert("SPECS");
    const file_set files = disk_contents().at("SPECS").at("SPECS");
    const std::string first = files.begin()->first;
    dos_inject_fault(dos_fault::write, static_cast<long>(files.begin()->second.size()) + 10);
    on_prompt = [&](const std::string& prompt) {
        if (prompt.rfind("error: Cannot Write Destination File", 0) == 0) {
            EXPECT_EQ(host_tree(c_dir), (file_set{{"SPECS/" + first, files.at(first)}}));
            dos_clear_faults();
        }
    };
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}ROQ"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:", "directory: C:\\SPECS",
                             "error: Cannot Write Destination File | Press R - Retry, C - Cancel, A - Abort",
                             "error: C:\\SPECS already exists | Press C - Cancel  O - Overwrite", "menu"}));
    EXPECT_EQ(host_tree(c_dir), expected_install('B'));
}

TEST_F(InstallRun, AFailedReadIsReportedAndTheFileGivenUpLeavesNoTrace) {
    insert("SPECS");
    dos_inject_fault(dos_fault::read, 1);  // the second read of the first file, and all after
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}AAQ"), 0);
    EXPECT_EQ(seen.at(4), "error: Cannot Read Source File | Press R - Retry, C - Cancel, A - Abort");
    EXPECT_EQ(seen.at(5), "error: Cannot Read Source File | Press R - Retry, C - Cancel, A - Abort");
    EXPECT_EQ(seen.at(6), "menu");
    // Both files given up: the directory was made, and stays empty.
    EXPECT_TRUE(fs::is_directory(c_dir + "/SPECS"));
    EXPECT_TRUE(host_tree(c_dir).empty());
}

/* ---- Cancelling part way ---- */

TEST_F(InstallRun, CancelPartWayKeepsEarlierRowsAndTheNextRunAsksAfresh) {
    on_prompt = [&](const std::string& prompt) {
        if (prompt == "notice: Place TALVEX DISK #2 in Drive A:") insert("TVXDISK3");
    };
    // This hook runs after the fixture's own answer to the request, so disk 2 stays out.
    EXPECT_EQ(run({}, "A{Enter}{Enter}{Enter}..CA{Enter}{Enter}.CQ"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:", "directory: C:\\TALVEX",
                             "notice: Place TALVEX DISK #1 in Drive A:",
                             "notice: Place TALVEX DISK #2 in Drive A:", wrong_disk, "menu",
                             "destination drive: C:", "directory: C:\\TALVEX", "notice: Place TALVEX DISK #1 in Drive A:",
                             talvex_exists, "menu"}));
    file_set want;
    for (const auto& [path, bytes] : expected_install('A')) {
        const std::string name = path.substr(path.find('/') + 1);
        for (const char* dir : {"LISP", "MISC", "SCRIPTS", "SUPPORT"})
            if (name.rfind(dir, 0) == 0) want[path] = bytes;
    }
    EXPECT_EQ(want.size(), 8u);
    EXPECT_EQ(host_tree(c_dir), want);
}

/* ---- The example disks ---- */

// The disks shipped in examples/ carry the labels and the directories the table names.
TEST(ExampleDisks, HoldEveryDirectoryOfTheTableOnItsLabelledDisk) {
    for (int i = 0; procedure[i].option_number != 0; ++i) {
        const std::string label = disk[procedure[i].disk_number - 1].volume_label;
        const std::string root = source_path("examples/disks/" + label);
        EXPECT_EQ(read_file(root + "/.volume-label"), label + "\n");
        const std::string dir = root + "/" + (procedure[i].source_path + 1);
        std::size_t files = 0;
        if (fs::is_directory(dir))
            for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
        EXPECT_GT(files, 0u) << dir;
    }
}

// Every option installs from the example disks as the README shows, A: pointed at each
// disk when it is asked for.
TEST_F(InstallRun, EveryOptionInstallsFromTheExampleDisks) {
    disks_dir = source_path("examples/disks");
    const struct {
        char letter;
        const char* first_disk;
        const char* keys;
    } options[] = {{'A', "TVXDISK1", "A{Enter}{Enter}{Enter}....Q"}, {'B', "SPECS", "B{Enter}{Enter}{Enter}Q"},
                   {'C', "CATALOG1", "C{Enter}{Enter}{Enter}..Q"},   {'D', "SPECS", "D{Enter}{Enter}{Enter}.Q"},
                   {'E', "SPECS", "E{Enter}{Enter}{Enter}Q"},        {'F', "TVXDISK2", "F{Enter}{Enter}{Enter}.Q"}};
    for (const auto& o : options) {
        fs::remove_all(c_dir);
        fs::create_directories(c_dir);
        insert(o.first_disk);
        EXPECT_EQ(run({}, o.keys), 0) << o.letter;
        file_set want;
        for (int i = 0; procedure[i].option_number != 0; ++i) {
            if (procedure[i].option_number != o.letter - 'A' + 1) continue;
            const std::string dir = disks_dir + "/" + disk[procedure[i].disk_number - 1].volume_label + "/" +
                                    (procedure[i].source_path + 1);
            for (const auto& [name, bytes] : host_tree(dir))
                want[std::string(procedure[i].dest_path + 1) + "/" + name] = bytes;
        }
        EXPECT_FALSE(want.empty());
        EXPECT_EQ(host_tree(c_dir), want) << o.letter;
    }
}

}  // namespace
