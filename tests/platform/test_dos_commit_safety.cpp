// Replacing files where the disk is short of room, where the old file lies on another
// file system, where two files belong together, and where earlier runs died: the old
// files stay whole, and the temporaries of dead runs go.
#include "test_dos_fixture.h"

#include "dos_temporaries.h"
#include "small_disk.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

bool begin_with(const std::string& name, const std::string& text, dos_replace& out, std::string& error,
                dos_link rule = dos_link::replace) {
    return dos_replace_begin(name, out, error, rule) && dos_replace_write(out, text.data(), text.size());
}

}  // namespace

/* ---- Backups ---- */

// The backup is a second name of the old file: a save needs the one inode of its new
// file, also when a backup exists.
TEST_F(dos_test, BackupNeedsNoSecondInode) {
    small_disk disk("2M", 32, disk_kind::ext4);
    ASSERT_FALSE(disk.path.empty());
    write_file(disk.at("PIPE.CAT"), "old");
    write_file(disk.at("PIPE.BAK"), "older");
    ASSERT_TRUE(use_up_inodes(disk, 1));
    dos_replace out;
    std::string error;
    ASSERT_TRUE(begin_with(disk.at("PIPE.CAT"), "new", out, error)) << error;
    ASSERT_TRUE(dos_replace_commit_with_backup(out, disk.at("PIPE.BAK"), error)) << error;
    EXPECT_EQ(read_file(disk.at("PIPE.CAT")), "new");
    EXPECT_EQ(read_file(disk.at("PIPE.BAK")), "old");
    EXPECT_EQ(listing(disk.path), "PIPE.BAK PIPE.CAT fill lost+found");
}

// A save through a link goes beside the file the link names, with its backup there
// under that file's name: on another file system too, where no rename from the link's
// folder could reach.
TEST_F(dos_test, BackupBesideAFollowedLinksFile) {
    small_disk disk("256k");
    ASSERT_FALSE(disk.path.empty());
    write_file(disk.at("gate150.cat"), "old");
    write_file(disk.at("GATE150.BAK"), "older");
    fs::create_symlink(disk.at("gate150.cat"), at("MY.CAT"));
    dos_replace out;
    std::string error;
    ASSERT_TRUE(begin_with("MY.CAT", "new", out, error, dos_link::follow)) << error;
    ASSERT_TRUE(dos_replace_commit_with_backup(out, "MY.BAK", error)) << error;
    EXPECT_TRUE(fs::is_symlink(at("MY.CAT")));
    EXPECT_EQ(read_file(at("MY.CAT")), "new");
    EXPECT_EQ(read_file(disk.at("gate150.cat")), "new");
    EXPECT_EQ(read_file(disk.at("GATE150.BAK")), "old");
    EXPECT_EQ(listing(disk.path), "GATE150.BAK gate150.cat");
    EXPECT_EQ(listing(scratch.path.string()), "MY.CAT home");
}

/* ---- Two files together ---- */

struct pair_case {
    const char* what;
    dos_fault fault;
    long after;
    bool first_existed;
    int failed;  // the file named in the failure
};

// The steps: both forced to disk (sync 0 and 1), the first old file linked for a way
// back (link 0: not needed), the first renamed (rename 0), the second (rename 1).
TEST_F(dos_test, PairFailingAtEachStepKeepsBothOldFiles) {
    const pair_case rows[] = {
        {"the first cannot be forced to disk", dos_fault::sync, 0, true, 0},
        {"the second cannot be forced to disk", dos_fault::sync, 1, true, 1},
        {"the first cannot be renamed", dos_fault::rename, 0, true, 0},
        {"the second cannot be renamed: the first old file is put back", dos_fault::rename, 1, true, 1},
        {"the second cannot be renamed: the first new file goes again", dos_fault::rename, 1, false, 1},
    };
    for (const pair_case& r : rows) {
        SCOPED_TRACE(r.what);
        scratch_dir dir;
        if (r.first_existed) write_file(dir.at("quant.in"), "old quant");
        write_file(dir.at("mark.in"), "old mark");
        dos_replace first, second;
        std::string error;
        ASSERT_TRUE(begin_with(dir.at("quant.in"), "new quant", first, error)) << error;
        ASSERT_TRUE(begin_with(dir.at("mark.in"), "new mark", second, error)) << error;
        dos_inject_fault(r.fault, r.after);
        int failed = -1;
        EXPECT_FALSE(dos_replace_commit_pair(first, second, error, failed));
        dos_clear_faults();
        EXPECT_EQ(failed, r.failed);
        EXPECT_FALSE(error.empty());
        if (r.first_existed) {
            EXPECT_EQ(read_file(dir.at("quant.in")), "old quant");
        } else {
            EXPECT_FALSE(fs::exists(dir.at("quant.in")));
        }
        EXPECT_EQ(read_file(dir.at("mark.in")), "old mark");
        EXPECT_EQ(listing(dir.path.string()), r.first_existed ? "mark.in quant.in" : "mark.in");
    }
}

TEST_F(dos_test, PairWithoutALinkOfTheFirstStillCommits) {
    write_file(at("quant.in"), "old quant");
    dos_replace first, second;
    std::string error;
    ASSERT_TRUE(begin_with("quant.in", "new quant", first, error)) << error;
    ASSERT_TRUE(begin_with("mark.in", "new mark", second, error)) << error;
    dos_inject_fault(dos_fault::link, 0);
    int failed = -1;
    ASSERT_TRUE(dos_replace_commit_pair(first, second, error, failed)) << error;
    EXPECT_EQ(read_file(at("quant.in")), "new quant");
    EXPECT_EQ(read_file(at("mark.in")), "new mark");
    EXPECT_EQ(listing(scratch.path.string()), "home mark.in quant.in");
}

// An immutable second file (or one in an append-only folder) is found before the first
// is renamed.
TEST_F(dos_test, PairRefusedBeforeEitherRename) {
    struct row {
        const char* what;
        const char* attribute;  // chattr argument
        const char* on;         // the file or "." for the folder
        int failed;
    };
    const row rows[] = {
        {"an immutable second file", "+i", "mark.in", 1},
        {"an append-only second file", "+a", "mark.in", 1},
        {"an immutable first file", "+i", "quant.in", 0},
        {"an append-only folder", "+a", ".", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        small_disk disk("256k");
        ASSERT_FALSE(disk.path.empty());
        write_file(disk.at("quant.in"), "old quant");
        write_file(disk.at("mark.in"), "old mark");
        dos_replace first, second;
        std::string error;
        ASSERT_TRUE(begin_with(disk.at("quant.in"), "new quant", first, error)) << error;
        ASSERT_TRUE(begin_with(disk.at("mark.in"), "new mark", second, error)) << error;
        ASSERT_EQ(run_command(std::string("chattr ") + r.attribute + " " + r.on, disk.path), 0);
        int failed = -1;
        EXPECT_FALSE(dos_replace_commit_pair(first, second, error, failed));
        EXPECT_EQ(failed, r.failed);
        EXPECT_EQ(error, "Operation not permitted");
        ASSERT_EQ(run_command(std::string("chattr -") + (r.attribute + 1) + " " + r.on, disk.path), 0);
        EXPECT_EQ(read_file(disk.at("quant.in")), "old quant");
        EXPECT_EQ(read_file(disk.at("mark.in")), "old mark");
        // Nothing can be removed from an append-only folder: its temporaries wait for
        // the next run, which finds them unlocked.
        if (std::string(r.on) != ".") {
            EXPECT_EQ(listing(disk.path), "mark.in quant.in");
        }
    }
}

/* ---- Temporaries of dead runs ---- */

// A temporary nobody holds is stale and goes with the next write into its folder; one
// held by a live writer stays, and so do links, folders and other names.
TEST_F(dos_test, StaleTemporariesGoLiveOnesStay) {
    make_file("d/.talvex-Stale1", "left by a killed run");
    make_file("d/.talvex-Held22", "a live run's");
    make_file("d/.talvex-short", "not of the form");
    make_file("d/.talvex-Dir333/INSIDE", "a folder");
    make_file("target", "pointed at");
    fs::create_symlink(at("target"), at("d/.talvex-Link44"));
    make_file("d/OTHER.TXT", "other");
    int held = open(at("d/.talvex-Held22").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    std::string error;
    dos_replace out;
    ASSERT_TRUE(begin_with("d\\NEW.TXT", "new", out, error)) << error;
    ASSERT_TRUE(dos_replace_commit(out, error)) << error;
    close(held);
    EXPECT_EQ(listing(at("d")), ".talvex-Dir333 .talvex-Held22 .talvex-Link44 .talvex-short NEW.TXT OTHER.TXT");
    EXPECT_EQ(read_file(at("target")), "pointed at");
}

// Two writers in one folder: neither takes the other's temporary for a stale one.
TEST_F(dos_test, AWriterInTheSameFolderKeepsItsTemporary) {
    dos_replace first, second;
    std::string error;
    ASSERT_TRUE(begin_with("ONE.TXT", "one", first, error)) << error;
    dos_remove_stale_temporaries(scratch.path.string());
    ASSERT_TRUE(begin_with("TWO.TXT", "two", second, error)) << error;
    dos_remove_stale_temporaries(scratch.path.string());
    ASSERT_TRUE(dos_replace_commit(first, error)) << error;
    ASSERT_TRUE(dos_replace_commit(second, error)) << error;
    EXPECT_EQ(read_file(at("ONE.TXT")), "one");
    EXPECT_EQ(read_file(at("TWO.TXT")), "two");
    EXPECT_EQ(listing(scratch.path.string()), "ONE.TXT TWO.TXT home");
}

// The run's own temporaries are noted until they have their names: a signal's way out
// removes them, never a file in place.
TEST_F(dos_test, DiscardRemovesTheRunsTemporariesOnly) {
    make_file("PIPE.CAT", "old");
    dos_replace out;
    std::string error;
    ASSERT_TRUE(begin_with("PIPE.CAT", "new", out, error)) << error;
    std::string temp = out.temp_path;
    ASSERT_TRUE(fs::exists(temp));
    dos_discard_temporaries();
    EXPECT_FALSE(fs::exists(temp));
    dos_replace_abandon(out);

    ASSERT_TRUE(begin_with("PIPE.CAT", "new", out, error)) << error;
    ASSERT_TRUE(dos_replace_commit_with_backup(out, "PIPE.BAK", error)) << error;
    dos_discard_temporaries();
    EXPECT_EQ(read_file(at("PIPE.CAT")), "new");
    EXPECT_EQ(read_file(at("PIPE.BAK")), "old");
    EXPECT_EQ(listing(scratch.path.string()), "PIPE.BAK PIPE.CAT home");
}
