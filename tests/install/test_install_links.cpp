// Links standing in a destination folder: the overwrite question counts them, and the
// copy replaces each by the file it installs, never writing where the link points. A
// destination folder that is a link is refused, and a source folder or file that is a
// link out of its disk is skipped and named. And what a killed install left in a
// destination folder.
#include "install_fixture.h"

#include "install_copy.h"
#include "install_screen_front.h"

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using prompts = std::vector<std::string>;

struct link_case {
    std::string name;
    bool dangling;  // the link points at nothing, else at a file outside the drive
};

class DestinationLinks : public install_fixture, public ::testing::WithParamInterface<link_case> {};

TEST_P(DestinationLinks, AreAskedAboutAndReplacedByTheInstalledFile) {
    const link_case& c = GetParam();
    scratch_dir outside;
    const std::string target = outside.at("precious");
    if (!c.dangling) write_file(target, "not the installer's to write");
    fs::create_directories(c_dir + "/SPECS");
    fs::create_symlink(target, c_dir + "/SPECS/SPECS1.DAT");
    insert("SPECS");
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}OQ"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:", "directory: C:\\SPECS",
                             "error: C:\\SPECS already exists | Press C - Cancel  O - Overwrite", "menu"}));
    EXPECT_FALSE(fs::is_symlink(c_dir + "/SPECS/SPECS1.DAT"));
    EXPECT_EQ(host_tree(c_dir), expected_install('B'));
    if (c.dangling) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    } else {
        EXPECT_EQ(read_file(target), "not the installer's to write");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DestinationLinks,
                         ::testing::Values(link_case{"ToAFileOutside", false}, link_case{"ToNothing", true}),
                         [](const auto& param_info) { return param_info.param.name; });

// Cancelled at the question, a link stays as it was.
TEST_F(install_fixture, ALinkInTheDestinationStaysWhenTheOptionIsCancelled) {
    scratch_dir outside;
    write_file(outside.at("precious"), "kept");
    fs::create_directories(c_dir + "/SPECS");
    fs::create_symlink(outside.at("precious"), c_dir + "/SPECS/SPECS1.DAT");
    insert("SPECS");
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}CQ"), 0);
    EXPECT_TRUE(fs::is_symlink(c_dir + "/SPECS/SPECS1.DAT"));
    EXPECT_EQ(read_file(outside.at("precious")), "kept");
}

// An install killed outright leaves the temporary of its copy; the next install into
// that folder removes it.
TEST_F(install_fixture, AnInstallRemovesTheTemporaryOfAKilledOne) {
    fs::create_directories(c_dir + "/SPECS");
    write_file(c_dir + "/SPECS/.talvex-k1LLed", "40 MB of a half copy");
    insert("SPECS");
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}Q"), 0);
    EXPECT_EQ(host_tree(c_dir), expected_install('B'));
    EXPECT_FALSE(fs::exists(c_dir + "/SPECS/.talvex-k1LLed"));
}

/* ---- Linked folders ---- */

// Runs install_main unattended in-process; err gets what it wrote on standard error.
int run_unattended(install_fixture& f, const std::vector<std::string>& args, std::string& err) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = f.run(args, "");
    ::testing::internal::GetCapturedStdout();
    err = ::testing::internal::GetCapturedStderr();
    return status;
}

struct folder_link_case {
    std::string name;
    bool inside_drive;  // the link points at a folder of C: itself, else at one outside it
};
void PrintTo(const folder_link_case& c, std::ostream* os) { *os << c.name; }

class LinkedDestination : public install_fixture, public ::testing::WithParamInterface<folder_link_case> {
  protected:
    scratch_dir outside;
    std::string target;  // where the link C:\SPECS points
    void SetUp() override {
        install_fixture::SetUp();
        target = GetParam().inside_drive ? c_dir + "/ELSEWHERE" : outside.at("root-only");
        fs::create_directories(target);
        chmod(target.c_str(), 0700);
        fs::create_directory_symlink(target, c_dir + "/SPECS");
        insert("SPECS");
    }
    // Nothing was written: the link stands as it was and its folder is still empty.
    void expect_nothing_written() {
        EXPECT_TRUE(fs::is_symlink(c_dir + "/SPECS"));
        EXPECT_TRUE(fs::is_empty(target));
        EXPECT_EQ(host_tree(c_dir), file_set{});
    }
};

TEST_P(LinkedDestination, IsRefusedByTheOpenDialogAndNothingIsWritten) {
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}CQ"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:", "directory: C:\\SPECS",
                             "error: Cannot Open Destination File | Press R - Retry, C - Cancel, A - Abort", "menu"}));
    expect_nothing_written();
}

TEST_P(LinkedDestination, EndsAnUnattendedRunWithALineNamingTheLink) {
    std::string err;
    EXPECT_EQ(run_unattended(*this, {"--options", "B", "A:", "C:"}, err), 3);
    EXPECT_EQ(err.substr(err.find(": ") + 2), "Cannot Open Destination File: C:\\SPECS: a link out of the disk\n");
    expect_nothing_written();
}

// A link further up is named too: the folder above the destination that is one.
TEST_F(install_fixture, ALinkedFolderAboveTheDestinationIsNamed) {
    scratch_dir outside;
    fs::create_directory_symlink(outside.path, c_dir + "/APPS");
    insert("SPECS");
    std::string err;
    EXPECT_EQ(run_unattended(*this, {"--options", "B", "--dir", "\\APPS\\TVX", "A:", "C:"}, err), 3);
    EXPECT_EQ(err.substr(err.find(": ") + 2), "Cannot Open Destination File: C:\\APPS: a link out of the disk\n");
    EXPECT_TRUE(fs::is_empty(outside.path));
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkedDestination,
                         ::testing::Values(folder_link_case{"ToAFolderOutside", false},
                                           folder_link_case{"ToAFolderOfTheDrive", true}),
                         [](const auto& param_info) { return param_info.param.name; });

// A folder of the distribution disk that is a link out of it is not read: its row is
// skipped and named, and the others install.
struct LinkedSource : install_fixture {
    scratch_dir outside;
    void SetUp() override {
        install_fixture::SetUp();
        fs::create_directories(outside.at("secret"));
        write_file(outside.at("secret/KEY.LSP"), "root's alone");
        chmod(outside.at("secret/KEY.LSP").c_str(), 0600);
        fs::remove_all(disks_dir + "/TVXDISK1/LISP");
        fs::create_directory_symlink(outside.at("secret"), disks_dir + "/TVXDISK1/LISP");
    }
    // Option A's files without those of \LISP.
    static file_set expected_without_lisp() {
        file_set expected = expected_install('A');
        for (const auto& [name, bytes] : disk_contents().at("TVXDISK1").at("LISP")) expected.erase("TALVEX/" + name);
        return expected;
    }
};

TEST_F(LinkedSource, FolderIsSkippedAndNamedInTheMenu) {
    EXPECT_EQ(run({}, "A{Enter}{Enter}{Enter}.x...Q"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:", "directory: C:\\TALVEX",
                             "notice: Place TALVEX DISK #1 in Drive A:",
                             "error: A:\\LISP skipped: a link out of the disk | Press any key to continue...",
                             "notice: Place TALVEX DISK #2 in Drive A:", "notice: Place TALVEX DISK #3 in Drive A:",
                             "notice: Place SPECS DISK in Drive A:", "menu"}));
    EXPECT_EQ(host_tree(c_dir), expected_without_lisp());
}

TEST_F(LinkedSource, FolderIsSkippedAndNamedByAnUnattendedRun) {
    env_guard drive_map("TALVEX_DRIVES", "A=" + disks_dir + "/*;C=" + c_dir);
    std::string err;
    EXPECT_EQ(run_unattended(*this, {"--options", "A", "A:", "C:"}, err), 3);
    EXPECT_EQ(err.substr(err.find(": ") + 2), "A:\\LISP skipped: a link out of the disk\n");
    EXPECT_EQ(host_tree(c_dir), expected_without_lisp());
}

// A file of the disk that is a link out of it is named as skipped; one to another file of
// the disk is passed over as a search passes it; the other files install.
struct LinkedSourceFile : install_fixture {
    scratch_dir outside;
    void SetUp() override {
        install_fixture::SetUp();
        write_file(outside.at("secret"), "root's alone");
        const std::string folder = disks_dir + "/SPECS/SPECS";
        fs::create_symlink(outside.at("secret"), folder + "/SECRET.DAT");
        fs::create_symlink(disk_contents().at("SPECS").at("SPECS").begin()->first, folder + "/SAME.DAT");
        insert("SPECS");
    }
};

TEST_F(LinkedSourceFile, IsSkippedAndNamedInTheMenu) {
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}xQ"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:", "directory: C:\\SPECS",
                             "error: A:\\SPECS\\SECRET.DAT skipped: a link out of the disk | Press any key to continue...",
                             "menu"}));
    EXPECT_EQ(host_tree(c_dir), expected_install('B'));
}

TEST_F(LinkedSourceFile, IsSkippedAndNamedByAnUnattendedRun) {
    env_guard drive_map("TALVEX_DRIVES", "A=" + disks_dir + "/SPECS;C=" + c_dir);
    std::string err;
    EXPECT_EQ(run_unattended(*this, {"--options", "B", "A:", "C:"}, err), 3);
    EXPECT_EQ(err.substr(err.find(": ") + 2), "A:\\SPECS\\SECRET.DAT skipped: a link out of the disk\n");
    EXPECT_EQ(host_tree(c_dir), expected_install('B'));
}

// A file swapped for a link out of the disk after the folder was listed is not read
// either: the copy skips it, names it and leaves the destination alone.
TEST_F(install_fixture, ASourceFileThatIsALinkOutOfTheDiskIsSkipped) {
    scratch_dir outside;
    write_file(outside.at("secret"), "root's alone");
    fs::create_directories(disks_dir + "/WORK/SRC");
    fs::create_symlink(outside.at("secret"), disks_dir + "/WORK/SRC/FILE.DAT");
    fs::create_directories(c_dir + "/DST");
    insert("WORK");
    install_state state;
    screen_front front;
    start_script("x");
    EXPECT_EQ(copy_file(state, front, "A:\\SRC\\FILE.DAT", "C:\\DST", "FILE.DAT"), dialog_answer::give_up);
    EXPECT_EQ(seen, (prompts{"error: A:\\SRC\\FILE.DAT skipped: a link out of the disk | Press any key to continue..."}));
    EXPECT_EQ(host_tree(c_dir), file_set{});
}

}  // namespace
