// What the installer calls done is on the disk: the copies are forced to the disk before
// an option ends, a disk that does not take them fails the option, and replacements of
// old files are put in place in batches that leave every name old or new and whole.
#include "install_fixture.h"

#include "dos_testing.h"
#include "install_tables.h"
#include "small_disk.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using prompts = std::vector<std::string>;

const char* const write_failure = "error: Cannot Write Destination File | Press R - Retry, C - Cancel, A - Abort";

// Names of the files in a folder that begin with a dot: temporaries left behind.
std::vector<std::string> dot_files(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
    return names;
}

// A source folder SPECS\SPECS of count files named prefix + first, first + 1, ... (".DAT"),
// each "new", over a destination C:\SPECS holding an "old" file under each name; returns
// the names in order.
std::vector<std::string> old_and_new_files(const std::string& disks_dir, const std::string& c_dir,
                                           const std::string& prefix, std::size_t first, std::size_t count) {
    const std::string source = disks_dir + "/SPECS/SPECS";
    fs::remove_all(source);
    fs::create_directories(source);
    fs::create_directories(c_dir + "/SPECS");
    std::vector<std::string> names;
    for (std::size_t k = 0; k < count; ++k) {
        names.push_back(prefix + std::to_string(first + k) + ".DAT");
        write_file(source + "/" + names.back(), "new");
        write_file(c_dir + "/SPECS/" + names.back(), "old");
    }
    return names;
}

// An unattended run of the installer in this process, its output kept: the exit status
// and what it wrote on the standard error stream.
struct captured_run {
    int status;
    std::string err;
};
captured_run run_captured(install_fixture& fixture, const std::vector<std::string>& args) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int status = fixture.run(args, "");
    ::testing::internal::GetCapturedStdout();
    return {status, ::testing::internal::GetCapturedStderr()};
}

// A large sparse file ZBIG.DAT in the source folder over an old one: quick to make, long
// to copy, so that a run can be stopped while it copies.
void add_big_file(const std::string& disks_dir, const std::string& c_dir) {
    const std::string big = disks_dir + "/SPECS/SPECS/ZBIG.DAT";
    write_file(big, "");
    fs::resize_file(big, std::uintmax_t{2} << 30);
    write_file(c_dir + "/SPECS/ZBIG.DAT", "old");
}

}  // namespace

/* ---- Forced to the disk before the option is done ---- */

// A disk that did not take the copies shows the copy's failure dialog after them; Retry
// runs the option again, which then ends as any does.
TEST_F(install_fixture, ADiskThatDoesNotTakeTheCopiesFailsTheOptionAndRetryRunsItAgain) {
    insert("SPECS");
    dos_inject_fault(dos_fault::sync);
    on_prompt = [](const std::string& prompt) {
        if (prompt == write_failure) dos_clear_faults();
    };
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}R{Enter}OQ"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:", "directory: C:\\SPECS", write_failure,
                             "directory: C:\\SPECS", "error: C:\\SPECS already exists | Press C - Cancel  O - Overwrite",
                             "menu"}));
    EXPECT_EQ(host_tree(c_dir), expected_install('B'));
}

// The installer as a process onto a disk whose write-back fails: the run does not call
// the option done; it names the destination with the system's reason and exits 3.
TEST_F(install_fixture, AnUnattendedRunOntoAFailingDiskExitsWithTheFailure) {
    failing_disk failing;
    ASSERT_TRUE(failing.mounted) << "cannot mount an ext4 disk on a loop device over a small tmpfs (the tests run as root)";
    // More than the disk beneath can take.
    for (int k = 0; k < 4; ++k)
        write_file(disks_dir + "/SPECS/SPECS/BIG" + std::to_string(k) + ".DAT", binary_bytes(3 << 20, 40 + k));
    std::string out, err;
    const int status = run_command("env TALVEX_DRIVES=" + shell_quote("A=" + disks_dir + "/SPECS;C=" + failing.mount_point) +
                                       " " + shell_quote(bin_path("install")) + " --options B A: C:",
                                   scratch.path.string(), &out, &err);
    EXPECT_EQ(status, 3) << out << err;
    // The failure shows when the disk is forced at the option's end, or earlier where the
    // file system has given up meanwhile (turned read-only): never an option called done.
    EXPECT_EQ(err.rfind("install: Cannot Write Destination File: ", 0), 0u) << err;
    EXPECT_NE(err.find("C:\\SPECS"), std::string::npos) << err;
}

/* ---- Replacements in batches ---- */

// Many more old files than a batch holds, each replaced; a failure part way leaves the
// names before it new and those after it old, every one whole, and no temporary.
struct batch_case {
    std::string name;
    dos_fault fault;
    long after;            // renames, or forcings of a batch to the disk, that succeed first
    std::size_t new_ones;  // the files, in name order, then in place
};
void PrintTo(const batch_case& c, std::ostream* os) { *os << c.name; }

// Memory that runs out while the disk's label is read is a read that failed, told as the
// copy errors are (unattended: the line and status 2), never a wrong disk.
TEST_F(install_fixture, ShortMemoryReadingTheLabelIsNoWrongDisk) {
    env_guard drive_map("TALVEX_DRIVES", "A=" + disks_dir + "/SPECS;C=" + c_dir);
    dos_inject_fault(dos_fault::memory, 0);
    const auto [status, err] = run_captured(*this, {"--options", "B", "A:", "C:"});
    dos_clear_faults();
    EXPECT_EQ(status, 2) << err;
    EXPECT_EQ(err.find("Incorrect Disk Inserted"), std::string::npos) << err;
    EXPECT_NE(err.find(": Cannot Read Source File: A:: " + std::string(std::strerror(ENOMEM))), std::string::npos) << err;
    EXPECT_TRUE(host_tree(c_dir).empty());
}

class OverwriteBatches : public install_fixture, public ::testing::WithParamInterface<batch_case> {};

// More than two batches, the last one part full.
const std::size_t many_files = 2 * dos_replace_batch_room() + 44;

TEST_P(OverwriteBatches, LeaveEveryNameOldOrNewAndWhole) {
    const batch_case& c = GetParam();
    const std::string source = disks_dir + "/SPECS/SPECS";
    fs::remove_all(source);
    fs::create_directories(source);
    fs::create_directories(c_dir + "/SPECS");
    std::vector<std::string> names;
    for (std::size_t k = 0; k < many_files; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "F%04zu.DAT", k);
        names.push_back(name);
        write_file(source + "/" + name, "new " + std::string(name));
        write_file(c_dir + "/SPECS/" + name, "old " + std::string(name));
    }
    env_guard drive_map("TALVEX_DRIVES", "A=" + disks_dir + "/SPECS;C=" + c_dir);
    dos_inject_fault(c.fault, c.after);
    const auto [status, err] = run_captured(*this, {"--options", "B", "--overwrite", "A:", "C:"});
    dos_clear_faults();
    file_set expected;
    for (std::size_t k = 0; k < many_files; ++k)
        expected["SPECS/" + names[k]] = (k < c.new_ones ? "new " : "old ") + names[k];
    EXPECT_EQ(host_tree(c_dir), expected);
    EXPECT_TRUE(dot_files(c_dir + "/SPECS").empty());
    if (c.new_ones == many_files) {
        EXPECT_EQ(status, 0) << err;
    } else {
        EXPECT_EQ(status, 3);
        // The line names a file of the batch that failed: the first not in place, or
        // for a forcing, the first of its batch.
        const std::string first_line = err.substr(0, err.find('\n'));
        EXPECT_NE(first_line.find(": Cannot Write Destination File: A:\\SPECS\\" + names[c.new_ones] + " -> C:\\SPECS\\" +
                                  names[c.new_ones] + ": "),
                  std::string::npos)
            << err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Many, OverwriteBatches,
    ::testing::Values(batch_case{"AllReplaced", dos_fault::none, 0, many_files},
                      batch_case{"ARenameFailsPartWay", dos_fault::rename, 200, 200},
                      batch_case{"ARenameOfTheSecondBatchFails", dos_fault::rename, long(dos_replace_batch_room()) + 30,
                                 dos_replace_batch_room() + 30},
                      batch_case{"TheSecondBatchIsNotForced", dos_fault::sync, 1, dos_replace_batch_room()}),
    [](const auto& param_info) { return param_info.param.name; });

// The descriptors open in this process.
std::size_t open_descriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Once an option is done, every file it replaced is let go (so freed) and nothing it
// opened for them stays open, however many batches there were: a second run over the
// first leaves as many descriptors open as the first (the drive's root and the watch on
// listed folders are kept by design), and none of them is a file the second replaced.
TEST_F(install_fixture, AnOverwriteLetsEveryOldFileGo) {
    const std::string source = disks_dir + "/SPECS/SPECS";
    const std::vector<std::string> names =
        old_and_new_files(disks_dir, c_dir, "H", 10000, 2 * dos_replace_batch_room() + 10);
    env_guard drive_map("TALVEX_DRIVES", "A=" + disks_dir + "/SPECS;C=" + c_dir);
    auto overwrite = [&] {
        const auto [status, err] = run_captured(*this, {"--options", "B", "--overwrite", "A:", "C:"});
        EXPECT_EQ(status, 0) << err;
    };
    overwrite();
    const std::size_t after_first = open_descriptors();
    std::vector<std::pair<dev_t, ino_t>> replaced;
    for (const std::string& name : names) {
        struct stat st {};
        ASSERT_EQ(stat((c_dir + "/SPECS/" + name).c_str(), &st), 0);
        replaced.emplace_back(st.st_dev, st.st_ino);
        write_file(source + "/" + name, "newer");
    }
    overwrite();
    EXPECT_EQ(open_descriptors(), after_first);
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        struct stat st {};
        if (stat(entry.path().c_str(), &st) != 0) continue;
        EXPECT_EQ(std::count(replaced.begin(), replaced.end(), std::make_pair(st.st_dev, st.st_ino)), 0)
            << "a replaced file is still held: " << entry.path();
    }
    for (const auto& [path, bytes] : host_tree(c_dir)) EXPECT_EQ(bytes, "newer") << path;
}

// A batch is put in place once it holds dos_replace_batch_bytes, however few its files:
// with the second forcing failing, the files of the first batch are new and the rest old.
TEST_F(install_fixture, ABatchEndsAtItsBytes) {
    const std::uintmax_t size = dos_replace_batch_bytes / 2 + 1;  // two fill a batch
    for (const std::string& name : old_and_new_files(disks_dir, c_dir, "B", 1, 3))
        fs::resize_file(disks_dir + "/SPECS/SPECS/" + name, size);
    env_guard drive_map("TALVEX_DRIVES", "A=" + disks_dir + "/SPECS;C=" + c_dir);
    dos_inject_fault(dos_fault::sync, 1);
    const auto [status, err] = run_captured(*this, {"--options", "B", "--overwrite", "A:", "C:"});
    dos_clear_faults();
    EXPECT_EQ(status, 3) << err;
    EXPECT_EQ(fs::file_size(c_dir + "/SPECS/B1.DAT"), size);
    EXPECT_EQ(fs::file_size(c_dir + "/SPECS/B2.DAT"), size);
    EXPECT_EQ(read_file(c_dir + "/SPECS/B3.DAT"), "old");
    EXPECT_TRUE(dot_files(c_dir + "/SPECS").empty());
}

/* ---- A folder swapped for a link while root installs ---- */

// Another user, who may write in C:, swaps the destination folder for a link to a folder
// only root may write, and back, as fast as the shell goes, while root installs into it
// fifty times over: no run writes anything outside C:.
TEST_F(install_fixture, AFolderSwappedForALinkDuringARootInstallLeadsNoWriteOutOfTheDrive) {
    ASSERT_EQ(geteuid(), 0u) << "the test runs as root";
    const std::string source = disks_dir + "/SPECS/SPECS";
    for (int k = 0; k < 200; ++k) write_file(source + "/M" + std::to_string(k) + ".DAT", "small file " + std::to_string(k));
    scratch_dir outside;
    const std::string root_only = outside.at("root-only");
    fs::create_directories(root_only);
    chmod(root_only.c_str(), 0700);
    // The other user reaches C: and may write in it.
    chmod(scratch.path.c_str(), 0755);
    chmod(c_dir.c_str(), 0777);
    const std::string stop = scratch.at("stop"), pid_file = scratch.at("swapper.pid");
    // It counts its swaps, so that the test knows the race was run.
    const std::string swapper = "cd " + shell_quote(c_dir) + " && n=0 && while [ ! -e " + shell_quote(stop) +
                                " ]; do mv SPECS SPECS.real; ln -s " + shell_quote(root_only) +
                                " SPECS; rm -f SPECS; mv SPECS.real SPECS; n=$((n+1)); done 2>/dev/null; echo $n > swaps";
    ASSERT_EQ(run_command("setpriv --reuid=65534 --regid=65534 --clear-groups sh -c " + shell_quote(swapper) +
                              " >/dev/null 2>&1 & echo $! > " + shell_quote(pid_file),
                          "/"),
              0);
    const pid_t swapper_pid = std::stoi(read_file(pid_file));
    const std::string install = "env TALVEX_DRIVES=" + shell_quote("A=" + disks_dir + "/SPECS;C=" + c_dir) + " " +
                                shell_quote(bin_path("install")) + " --options B --overwrite A: C:";
    for (int run = 0; run < 50; ++run) {
        std::string out, err;
        const int status = run_command(install, scratch.path.string(), &out, &err);
        EXPECT_TRUE(status == 0 || status == 3) << "run " << run << ": " << status << " " << err;
        ASSERT_TRUE(fs::is_empty(root_only)) << "run " << run << " wrote outside C:";
    }
    write_file(stop, "");
    for (int k = 0; k < 500 && kill(swapper_pid, 0) == 0; ++k) usleep(10000);
    EXPECT_NE(kill(swapper_pid, 0), 0) << "the swapper did not stop";
    // The folder was swapped many times over while the runs went on.
    EXPECT_GE(std::stoi(read_file(c_dir + "/swaps")), 50);
}

/* ---- Ended while a batch waits ---- */

// A signal while replacements wait in their batch (a large file copied after them holds
// the run): every waiting temporary goes and every name keeps its old file.
class EndedWithABatchWaiting : public install_fixture, public ::testing::WithParamInterface<int> {};

TEST_P(EndedWithABatchWaiting, LeavesEveryOldFileAndNoTemporary) {
    const int sig = GetParam();
    constexpr int waiting = 100;  // fewer than a batch: none is put in place before the large file
    old_and_new_files(disks_dir, c_dir, "F", 1000, waiting);
    add_big_file(disks_dir, c_dir);
    const std::string script =
        "env TALVEX_DRIVES=" + shell_quote("A=" + disks_dir + "/SPECS;C=" + c_dir) + " " +
        shell_quote(bin_path("install")) + " --options B --overwrite A: C: >out 2>err & pid=$!\n" +
        "for i in $(seq 2000); do [ $(ls -A " + shell_quote(c_dir + "/SPECS") + " | grep -c '^\\.') -gt " +
        std::to_string(waiting) + " ] && break; sleep 0.005; done\n" + "kill -" + std::to_string(sig) +
        " $pid; wait $pid; echo $? >status\n";
    ASSERT_EQ(run_command("bash -c " + shell_quote(script), scratch.path.string()), 0);
    EXPECT_EQ(read_file(scratch.at("status")), std::to_string(128 + sig) + "\n") << read_file(scratch.at("err"));
    EXPECT_TRUE(dot_files(c_dir + "/SPECS").empty());
    for (const auto& [path, bytes] : host_tree(c_dir)) EXPECT_EQ(bytes, "old") << path;
}

// The same with a full batch handed over to be put in place just before: whether it was
// still being renamed when the signal came or not, every name holds its old file or its
// new one, no temporary stays, and the batch still waiting keeps every old file.
TEST_F(install_fixture, EndedWhileABatchIsPutInPlaceLeavesEveryNameOldOrNew) {
    const std::size_t handed = dos_replace_batch_room(), waiting = 100;
    old_and_new_files(disks_dir, c_dir, "F", 10000, handed + waiting);
    add_big_file(disks_dir, c_dir);
    // The big file's temporary shows once the waiting batch is written.
    const std::string script =
        "env TALVEX_DRIVES=" + shell_quote("A=" + disks_dir + "/SPECS;C=" + c_dir) + " " +
        shell_quote(bin_path("install")) + " --options B --overwrite A: C: >out 2>err & pid=$!\n" +
        "for i in $(seq 4000); do [ -n \"$(find " + shell_quote(c_dir + "/SPECS") +
        " -name '.*' -size +1M)\" ] && break; sleep 0.002; done\n" + "kill -TERM $pid; wait $pid; echo $? >status\n";
    ASSERT_EQ(run_command("bash -c " + shell_quote(script), scratch.path.string()), 0);
    EXPECT_EQ(read_file(scratch.at("status")), std::to_string(128 + SIGTERM) + "\n") << read_file(scratch.at("err"));
    EXPECT_TRUE(dot_files(c_dir + "/SPECS").empty());
    std::size_t new_ones = 0;
    for (const auto& [path, bytes] : host_tree(c_dir)) {
        EXPECT_TRUE(bytes == "old" || bytes == "new") << path;
        const bool in_waiting_batch = path >= "SPECS/F" + std::to_string(10000 + handed);
        if (in_waiting_batch) {
            EXPECT_EQ(bytes, "old") << path;
        }
        new_ones += bytes == "new";
    }
    EXPECT_LE(new_ones, handed);
}

// However few files the process may open, an overwrite of more files than a batch holds
// replaces them all: the batch is made to fit the limit (raised where the system lets
// it), and no copy fails for want of a descriptor.
TEST_F(install_fixture, OverwritingManyFilesFitsTheOpenFileLimit) {
    const std::vector<std::string> names = old_and_new_files(disks_dir, c_dir, "G", 1000, 700);
    const std::string install = "env TALVEX_DRIVES=" + shell_quote("A=" + disks_dir + "/SPECS;C=" + c_dir) + " " +
                                shell_quote(bin_path("install")) + " --options B --overwrite A: C:";
    // Soft and hard limit alike low; a low soft limit under a high hard one; the usual one.
    for (const std::string limit : {"ulimit -n 64", "ulimit -S -n 64", "ulimit -S -n 1024"}) {
        for (const std::string& name : names) write_file(c_dir + "/SPECS/" + name, "old");
        std::string out, err;
        EXPECT_EQ(run_command("bash -c " + shell_quote(limit + " && " + install), scratch.path.string(), &out, &err), 0)
            << limit << ": " << err;
        for (const auto& [path, bytes] : host_tree(c_dir)) EXPECT_EQ(bytes, "new") << limit << ": " << path;
        EXPECT_TRUE(dot_files(c_dir + "/SPECS").empty()) << limit;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedWithABatchWaiting, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& param_info) {
                             return std::string(param_info.param == SIGINT    ? "Interrupt"
                                                : param_info.param == SIGTERM ? "Terminate"
                                                                              : "HangUp");
                         });
