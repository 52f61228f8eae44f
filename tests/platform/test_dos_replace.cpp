// Replacing a file by rename: the new file appears whole or not at all, the old file and
// its backup survive every failed step, and nothing in the way is touched.
#include "test_dos_fixture.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Every entry of a host directory, dot names included, sorted: shows a temporary file left
// behind.
static std::string listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
    return out;
}

// Writes text through the replace writer and commits it (with a backup when one is named).
static bool replace_with(const std::string& name, const std::string& text, std::string& error,
                         const std::string& backup = "") {
    dos_replace out;
    if (!dos_replace_begin(name, out, error)) return false;
    if (!dos_replace_write(out, text.data(), text.size())) {
        dos_replace_abandon(out);
        error = out.error;
        return false;
    }
    return backup.empty() ? dos_replace_commit(out, error) : dos_replace_commit_with_backup(out, backup, error);
}

TEST_F(dos_test, ReplaceCreatesAndReplaces) {
    make_dir("d");
    std::string error;
    ASSERT_TRUE(replace_with("D\\NEW.TXT", "first", error)) << error;
    EXPECT_EQ(read_file(at("d/NEW.TXT")), "first");
    EXPECT_EQ(listing(at("d")), "NEW.TXT");

    // An existing file under another letter case is the one replaced, its mode kept.
    make_file("d/pipe.cat", "old");
    ASSERT_EQ(chmod(at("d/pipe.cat").c_str(), 0640), 0);
    ASSERT_TRUE(replace_with("d\\PIPE.CAT", "new", error)) << error;
    EXPECT_EQ(read_file(at("d/pipe.cat")), "new");
    EXPECT_EQ(listing(at("d")), "NEW.TXT pipe.cat");
    struct stat st {};
    ASSERT_EQ(stat(at("d/pipe.cat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(dos_test, ReplaceThroughALinkKeepsTheLink) {
    make_file("real/DATA.CAT", "old");
    fs::create_symlink(at("real/DATA.CAT"), at("LINK.CAT"));
    std::string error;
    ASSERT_TRUE(replace_with("LINK.CAT", "new", error)) << error;
    EXPECT_TRUE(fs::is_symlink(at("LINK.CAT")));
    EXPECT_EQ(read_file(at("real/DATA.CAT")), "new");
}

TEST_F(dos_test, ReplaceFailuresLeaveTheOldFile) {
    struct row {
        const char* what;
        dos_fault fault;
        long after;
    };
    const row rows[] = {
        {"the temporary file cannot be made", dos_fault::open_write, 0},
        {"the first write fails (disk full)", dos_fault::write, 0},
        {"a write fails half way", dos_fault::write, 1000},
        {"the rename fails", dos_fault::rename, 0},
    };
    const std::string contents(5000, 'n');
    for (const row& r : rows) {
        scratch_dir dir;
        write_file(dir.at("FILE.DAT"), "old contents");
        dos_inject_fault(r.fault, r.after);
        std::string error;
        EXPECT_FALSE(replace_with(dir.at("FILE.DAT"), contents, error)) << r.what;
        EXPECT_FALSE(error.empty()) << r.what;
        dos_clear_faults();
        EXPECT_EQ(read_file(dir.at("FILE.DAT")), "old contents") << r.what;
        EXPECT_EQ(listing(dir.path.string()), "FILE.DAT") << r.what;  // no temporary file left
    }
}

// A new file has no name while it is written: the directory shows nothing of it until
// the commit, nothing after a failure or an abandon, and it comes with the permissions of
// any created file. A file put under the name meanwhile is replaced, as by any commit.
TEST_F(dos_test, ANewFileShowsOnlyWhenComplete) {
    const mode_t mask = umask(022);
    struct row {
        const char* what;
        dos_fault fault;   // none: the commit succeeds
        bool abandon;      // abandoned instead of committed
        const char* meanwhile;  // a file put under the name while it is written, or nullptr
        bool backup;       // committed keeping a backup
        const char* after; // the directory's listing afterwards
        const char* text;  // NEW.DAT's bytes afterwards ("" for none)
    };
    const row rows[] = {
        {"committed", dos_fault::none, false, nullptr, false, "NEW.DAT", "new contents"},
        {"committed keeping a backup", dos_fault::none, false, nullptr, true, "NEW.DAT", "new contents"},
        {"the commit fails", dos_fault::rename, false, nullptr, false, "", ""},
        {"a write fails", dos_fault::write, false, nullptr, false, "", ""},
        {"abandoned", dos_fault::none, true, nullptr, false, "", ""},
        {"a file put there meanwhile", dos_fault::none, false, "other", false, "NEW.DAT", "new contents"},
        {"a file put there meanwhile, with a backup", dos_fault::none, false, "other", true, "NEW.BAK NEW.DAT",
         "new contents"},
    };
    for (const row& r : rows) {
        scratch_dir dir;
        const std::string name = dir.at("NEW.DAT");
        dos_replace out;
        std::string error;
        ASSERT_TRUE(dos_replace_begin(name, out, error)) << r.what << ": " << error;
        if (r.fault != dos_fault::none) dos_inject_fault(r.fault);
        dos_replace_write(out, "new contents", 12);
        // No name of it yet; where the file system has no unnamed files, a temporary one.
        const int probe = open(dir.path.c_str(), O_TMPFILE | O_WRONLY, 0600);
        if (probe >= 0) {
            close(probe);
            EXPECT_EQ(listing(dir.path.string()), "") << r.what;
        } else {
            EXPECT_EQ(listing(dir.path.string()).rfind(".talvex-", 0), 0u) << r.what;
        }
        if (r.meanwhile) write_file(name, r.meanwhile);
        if (r.abandon)
            dos_replace_abandon(out);
        else if (r.backup)
            EXPECT_EQ(dos_replace_commit_with_backup(out, dir.at("NEW.BAK"), error), r.fault == dos_fault::none) << r.what;
        else
            EXPECT_EQ(dos_replace_commit(out, error), r.fault == dos_fault::none) << r.what;
        dos_clear_faults();
        EXPECT_EQ(listing(dir.path.string()), r.after) << r.what;
        if (*r.text) {
            EXPECT_EQ(read_file(name), r.text) << r.what;
            struct stat st {};
            ASSERT_EQ(stat(name.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0644u) << r.what;
        }
    }
    umask(mask);
}

TEST_F(dos_test, ReplaceAWriteFailureIsKeptUntilCommit) {
    make_file("FILE.DAT", "old");
    dos_replace out;
    std::string error;
    ASSERT_TRUE(dos_replace_begin("FILE.DAT", out, error));
    dos_inject_fault(dos_fault::write, 3);
    EXPECT_TRUE(dos_replace_write(out, "abc", 3));
    EXPECT_FALSE(dos_replace_write(out, "d", 1));
    dos_clear_faults();
    EXPECT_FALSE(dos_replace_write(out, "e", 1));  // once failed, every later write refuses
    EXPECT_TRUE(out.failed);
    EXPECT_FALSE(dos_replace_commit(out, error));
    EXPECT_EQ(error, out.error);
    EXPECT_EQ(read_file(at("FILE.DAT")), "old");
    EXPECT_EQ(listing(scratch.path.string()), "FILE.DAT home");
}

TEST_F(dos_test, ReplaceRefusesWhatIsInTheWay) {
    make_file("DIR/KEEP.TXT", "keep");
    make_file("FILE.TXT", "file");
    map_drives("A=floppy");
    struct row {
        const char* what;
        const char* name;
    };
    const row rows[] = {
        {"the name is a directory", "dir"},
        {"the name is a directory, with a separator", "DIR\\"},
        {"the directory does not exist", "NODIR\\NEW.TXT"},
        {"a path through a file", "FILE.TXT\\NEW.TXT"},
        {"the drive does not exist", "B:\\NEW.TXT"},
        {"the drive's directory does not exist", "A:\\NEW.TXT"},
    };
    for (const row& r : rows) {
        std::string error;
        EXPECT_FALSE(replace_with(r.name, "new", error)) << r.what;
        EXPECT_FALSE(error.empty()) << r.what;
    }
    EXPECT_EQ(listing(scratch.path.string()), "DIR FILE.TXT home");
    EXPECT_EQ(listing(at("DIR")), "KEEP.TXT");
    EXPECT_EQ(read_file(at("FILE.TXT")), "file");
}

TEST_F(dos_test, ReplaceADirectoryPutInPlaceMeanwhileIsNotTouched) {
    dos_replace out;
    std::string error;
    ASSERT_TRUE(dos_replace_begin("LATE", out, error)) << error;
    ASSERT_TRUE(dos_replace_write(out, "x", 1));
    make_file("LATE/INSIDE.TXT", "inside");
    EXPECT_FALSE(dos_replace_commit(out, error));
    EXPECT_EQ(read_file(at("LATE/INSIDE.TXT")), "inside");
    EXPECT_EQ(listing(scratch.path.string()), "LATE home");
}

TEST_F(dos_test, ReplaceAbandonRemovesTheTemporaryFile) {
    make_file("FILE.DAT", "old");
    dos_replace out;
    std::string error;
    ASSERT_TRUE(dos_replace_begin("FILE.DAT", out, error));
    ASSERT_TRUE(dos_replace_write(out, "partial", 7));
    EXPECT_EQ(listing(scratch.path.string()).find(".talvex-") != std::string::npos, true);
    dos_replace_abandon(out);
    dos_replace_abandon(out);  // twice is harmless
    EXPECT_EQ(listing(scratch.path.string()), "FILE.DAT home");
    EXPECT_EQ(read_file(at("FILE.DAT")), "old");
    EXPECT_FALSE(dos_replace_commit(out, error));  // nothing left to commit
}

TEST_F(dos_test, CommitWithBackup) {
    struct row {
        const char* what;
        const char* old_file;    // nullptr: none
        const char* old_backup;  // nullptr: none
        const char* file_after;
        const char* backup_after;  // nullptr: none
    };
    const row rows[] = {
        {"old file becomes the backup", "old", nullptr, "new", "old"},
        {"an existing backup is replaced", "old", "older", "new", "old"},
        {"no old file: the backup stays", nullptr, "older", "new", "older"},
        {"neither", nullptr, nullptr, "new", nullptr},
    };
    for (const row& r : rows) {
        scratch_dir dir;
        if (r.old_file) write_file(dir.at("PIPE.CAT"), r.old_file);
        if (r.old_backup) write_file(dir.at("PIPE.BAK"), r.old_backup);
        std::string error;
        ASSERT_TRUE(replace_with(dir.at("PIPE.CAT"), "new", error, dir.at("PIPE.BAK"))) << r.what << ": " << error;
        EXPECT_EQ(read_file(dir.at("PIPE.CAT")), r.file_after) << r.what;
        if (r.backup_after)
            EXPECT_EQ(read_file(dir.at("PIPE.BAK")), r.backup_after) << r.what;
        else
            EXPECT_FALSE(fs::exists(dir.at("PIPE.BAK"))) << r.what;
        EXPECT_EQ(listing(dir.path.string()), r.backup_after ? "PIPE.BAK PIPE.CAT" : "PIPE.CAT") << r.what;
    }
}

TEST_F(dos_test, CommitWithBackupFailingAtEachStepChangesNothing) {
    // Renames of the commit: old backup aside, old file to the backup name, new file in.
    for (long step = 0; step < 3; ++step) {
        scratch_dir dir;
        write_file(dir.at("PIPE.CAT"), "old");
        write_file(dir.at("PIPE.BAK"), "older");
        dos_inject_fault(dos_fault::rename, step);
        std::string error;
        EXPECT_FALSE(replace_with(dir.at("PIPE.CAT"), "new", error, dir.at("PIPE.BAK"))) << "step " << step;
        dos_clear_faults();
        EXPECT_EQ(read_file(dir.at("PIPE.CAT")), "old") << "step " << step;
        EXPECT_EQ(read_file(dir.at("PIPE.BAK")), "older") << "step " << step;
        EXPECT_EQ(listing(dir.path.string()), "PIPE.BAK PIPE.CAT") << "step " << step;
    }
}

TEST_F(dos_test, CommitWithBackupOddCases) {
    // A file that is its own backup: replaced, no backup kept, nothing left over.
    make_file("OLD.BAK", "old");
    std::string error;
    ASSERT_TRUE(replace_with("OLD.BAK", "new", error, "old.bak")) << error;
    EXPECT_EQ(read_file(at("OLD.BAK")), "new");

    // A directory under the backup name: refused, the old file stays.
    make_file("PIPE.CAT", "old");
    make_file("PIPE.BAK/INSIDE", "inside");
    EXPECT_FALSE(replace_with("PIPE.CAT", "new", error, "PIPE.BAK"));
    EXPECT_EQ(read_file(at("PIPE.CAT")), "old");
    EXPECT_EQ(read_file(at("PIPE.BAK/INSIDE")), "inside");

    // A backup on a drive that does not exist: refused, the temporary file goes.
    EXPECT_FALSE(replace_with("PIPE.CAT", "new", error, "Q:\\PIPE.BAK"));
    EXPECT_EQ(read_file(at("PIPE.CAT")), "old");
    EXPECT_EQ(listing(scratch.path.string()), "OLD.BAK PIPE.BAK PIPE.CAT home");
}
