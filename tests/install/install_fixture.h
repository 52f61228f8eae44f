// A scratch machine for running the installer in-process against the scripted console:
// the six distribution disks as directories, drive A: (and B:) a symbolic link that the
// key-wait hook re-points, drive C: (and D:) empty directories.
#pragma once

#include "console_script.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The files of one disk directory: name -> bytes.
using file_set = std::map<std::string, std::string>;

// Bytes of a given size that a text-mode copy would spoil (CR, LF, Ctrl-Z, NUL).
std::string binary_bytes(std::size_t size, unsigned seed);

// Every regular file under a host directory, by path relative to it ("TALVEX/LISP1.DAT").
file_set host_tree(const std::string& dir);
// The bytes of the files, summed.
std::uint64_t bytes_of(const file_set& files);
// The unattended run's last line, "27 files copied, 2255 bytes, 0.01 s", checked for its
// files and bytes (the seconds vary).
void expect_summary(const std::string& line, std::size_t files, std::uint64_t bytes);

// The prompt or dialog in front of the user, described for comparison:
// "menu", "source drive: A:", "destination drive: C:", "directory: C:\TALVEX",
// "notice: Place ... in Drive A:", "error: <first line> | <second line>", or "?";
// empty for a directory prompt already typed into (the same prompt going on).
std::string prompt_on_screen();

struct install_fixture : ::testing::Test {
    scratch_dir scratch;
    std::unique_ptr<env_guard> drives;
    std::string disks_dir;  // host directory holding one directory per disk, named by label
    std::string link;       // host path of the link that is drives A: and B:
    std::string c_dir;      // host directory of C:
    std::string d_dir;      // host directory of D:

    // Answer every disk request by pointing the link at the disk asked for.
    bool auto_disks = true;
    // Called at every key wait with the prompt on screen, after it is logged.
    std::function<void(const std::string& prompt)> on_prompt;
    // The prompts seen at the key waits, in order.
    std::vector<std::string> seen;

    void SetUp() override;
    void TearDown() override;

    // The disk's files as the fixture made them: (root directory, name) -> bytes.
    static const std::map<std::string, std::map<std::string, file_set>>& disk_contents();
    // The files of the rows of one option, as they should stand under C: after it ran
    // with the suggested directories ("TALVEX/LISP1.DAT" -> bytes).
    static file_set expected_install(char letter, const std::string& prefix = "");
    // The name the installer asks for the disk of this volume label by ("SPECS DISK" for
    // SPECS). Pre: a disk of the table has the label.
    static std::string disk_name_of(const std::string& label);

    // Points A: (and B:) at the disk of this label, or at an empty directory for "".
    void insert(const std::string& label);
    // A large sparse file BIG.DAT on the SPECS disk (quick to make and to read), a
    // version of it installed before under C:\SPECS, and the SPECS disk in the drive:
    // a copy long enough to act on while it runs.
    static constexpr std::uintmax_t big_file_size = std::uintmax_t{2} << 30;
    void make_big_file();
    // Starts a scripted session whose hook logs prompts and answers disk requests.
    void start_script(const std::string& keys);
    // Runs install_main with these arguments and keys; returns the exit code, or -1
    // (with a failure) when the keys ran out first.
    int run(const std::vector<std::string>& args, const std::string& keys);
};
