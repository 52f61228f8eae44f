// Replacing a file by rename: the new file appears whole or not at all, the old file and
// its backup survive every failed step, and nothing in the way is touched.
#include "test_dos_fixture.h"

#include <algorithm>
#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// How many of the file's pages the system holds in memory.
static std::size_t cached_pages(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) return 0;
    void* map = mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED) return 0;
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE)), pages = (std::size_t(st.st_size) + page - 1) / page;
    std::vector<unsigned char> in(pages);
    std::size_t held = 0;
    if (mincore(map, std::size_t(st.st_size), in.data()) == 0)
        for (unsigned char c : in) held += c & 1;
    munmap(map, std::size_t(st.st_size));
    return held;
}

// The old file's pages are let go from memory ahead of the rename, and nothing else
// changes; a link under the name leaves the file it names alone.
TEST_F(dos_test, ReplaceForgetsTheOldFilesPages) {
    const std::string old_bytes(1 << 20, 'o');
    make_file("OLD.TXT", old_bytes);
    make_file("TARGET.TXT", old_bytes);
    ASSERT_EQ(symlink("TARGET.TXT", at("LINK.TXT").c_str()), 0);
    for (const char* name : {"OLD.TXT", "TARGET.TXT"}) {  // on the disk, as a file replaced before is
        int fd = open(at(name).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fsync(fd), 0);
        close(fd);
    }
    ASSERT_EQ(read_file(at("OLD.TXT")), old_bytes);  // read, so held in memory
    ASSERT_EQ(read_file(at("TARGET.TXT")), old_bytes);
    ASSERT_GT(cached_pages(at("OLD.TXT")), 0u);
    dos_replace out, link_out;
    std::string error;
    ASSERT_TRUE(dos_replace_begin("OLD.TXT", out, error)) << error;
    ASSERT_TRUE(dos_replace_begin("LINK.TXT", link_out, error)) << error;
    dos_replace_forget_old(out);
    dos_replace_forget_old(link_out);
    // A file system in memory has no other place for the pages: it keeps them.
    struct statfs fs {};
    ASSERT_EQ(statfs(at("OLD.TXT").c_str(), &fs), 0);
    if (fs.f_type == TMPFS_MAGIC)
        EXPECT_EQ(cached_pages(at("OLD.TXT")), old_bytes.size() / std::size_t(sysconf(_SC_PAGESIZE)));
    else
        EXPECT_EQ(cached_pages(at("OLD.TXT")), 0u);
    EXPECT_GT(cached_pages(at("TARGET.TXT")), 0u);
    EXPECT_EQ(read_file(at("OLD.TXT")), old_bytes);
    ASSERT_TRUE(dos_replace_write(out, "new", 3));
    ASSERT_TRUE(dos_replace_commit(out, error)) << error;
    EXPECT_EQ(read_file(at("OLD.TXT")), "new");
    dos_replace_abandon(link_out);
    EXPECT_EQ(read_file(at("TARGET.TXT")), old_bytes);
}

// A link under the name is replaced by the new file unless the caller follows it: then
// the file it names is replaced beside itself and the link stays.
TEST_F(dos_test, ReplaceALinkOrThroughIt) {
    struct row {
        const char* what;
        dos_link rule;
        bool link_stays;
        const char* target_after;
    };
    const row rows[] = {
        {"replaced", dos_link::replace, false, "old"},
        {"followed", dos_link::follow, true, "new"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        scratch_dir dir;
        std::filesystem::create_directory(dir.at("real"));
        write_file(dir.at("real/DATA.CAT"), "old");
        fs::create_symlink(dir.at("real/DATA.CAT"), dir.at("LINK.CAT"));
        dos_replace out;
        std::string error;
        ASSERT_TRUE(dos_replace_begin(dir.at("LINK.CAT"), out, error, r.rule)) << error;
        ASSERT_TRUE(dos_replace_write(out, "new", 3));
        ASSERT_TRUE(dos_replace_commit(out, error)) << error;
        EXPECT_EQ(fs::is_symlink(dir.at("LINK.CAT")), r.link_stays);
        EXPECT_EQ(read_file(dir.at("LINK.CAT")), "new");
        EXPECT_EQ(read_file(dir.at("real/DATA.CAT")), r.target_after);
        EXPECT_EQ(listing(dir.at("real")), "DATA.CAT");
        EXPECT_EQ(listing(dir.path.string()), "LINK.CAT real");
    }
}

// A link to a directory, or one that leads nowhere, is replaced like any other link;
// nothing it points at is touched.
TEST_F(dos_test, ReplaceLinksToAnythingByTheFile) {
    make_file("elsewhere/KEEP.TXT", "keep");
    fs::create_directory_symlink(at("elsewhere"), at("TODIR.TXT"));
    fs::create_symlink(at("nowhere/NONE"), at("DANGLING.TXT"));
    for (const char* name : {"TODIR.TXT", "DANGLING.TXT"}) {
        SCOPED_TRACE(name);
        std::string error;
        ASSERT_TRUE(replace_with(name, "file", error)) << error;
        EXPECT_FALSE(fs::is_symlink(at(name)));
        EXPECT_EQ(read_file(at(name)), "file");
    }
    EXPECT_EQ(listing(at("elsewhere")), "KEEP.TXT");
    EXPECT_FALSE(fs::exists(at("nowhere")));
}

// Root replacing another user's file leaves it that user's, with its group and mode; a
// new file and a replaced link get the creator's owner and the usual mode.
TEST_F(dos_test, ReplaceKeepsOwnerGroupAndMode) {
    ASSERT_EQ(geteuid(), 0u) << "the tests run as root";
    make_file("USER.CAT", "old");
    ASSERT_EQ(chown(at("USER.CAT").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(at("USER.CAT").c_str(), 02640), 0);
    std::string error;
    ASSERT_TRUE(replace_with("USER.CAT", "new", error)) << error;
    struct stat st {};
    ASSERT_EQ(stat(at("USER.CAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 02640u);

    // The backup keeps them too: it is the old file itself.
    ASSERT_TRUE(replace_with("USER.CAT", "newer", error, "USER.BAK")) << error;
    for (const char* name : {"USER.CAT", "USER.BAK"}) {
        ASSERT_EQ(stat(at(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u) << name;
        EXPECT_EQ(st.st_gid, 65534u) << name;
        EXPECT_EQ(st.st_mode & 07777, 02640u) << name;
    }

    mode_t mask = umask(022);
    make_file("other/TARGET", "t");
    ASSERT_EQ(chown(at("other/TARGET").c_str(), 65534, 65534), 0);
    fs::create_symlink(at("other/TARGET"), at("LINKED"));
    ASSERT_TRUE(replace_with("LINKED", "new", error)) << error;
    ASSERT_TRUE(replace_with("FRESH", "new", error)) << error;
    umask(mask);
    for (const char* name : {"LINKED", "FRESH"}) {
        ASSERT_EQ(lstat(at(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(st.st_uid, 0u) << name;
        EXPECT_EQ(st.st_mode & 07777, 0644u) << name;
    }
}

// A new file takes the permissions any created file gets under the umask of the moment;
// a replaced one keeps its own whatever the umask (also bits a umask would take, and
// those beyond the permissions), by its host name and by its name on a drive alike.
TEST_F(dos_test, ReplaceGivesNewFilesTheUmasksPermissions) {
    struct row {
        mode_t mask;
        mode_t made;
    };
    const row rows[] = {{022, 0644}, {027, 0640}, {077, 0600}, {002, 0664}, {0, 0666}};
    map_drives("C=" + scratch.path.string());
    const struct {
        const char* old_name;
        mode_t old_mode;
    } olds[] = {{"OLD.CAT", 0600}, {"WIDE.CAT", 0666}, {"SETID.CAT", 06755}};
    for (const std::string prefix : {"", "C:\\"}) {
        SCOPED_TRACE(prefix.empty() ? "by host name" : "by drive");
        for (const auto& old : olds) {
            make_file(old.old_name, "old");
            ASSERT_EQ(chmod(at(old.old_name).c_str(), old.old_mode), 0);
        }
        std::string error;
        for (const row& r : rows) {
            const std::string name = "NEW" + std::to_string(r.mask);
            const mode_t saved = umask(r.mask);
            bool done = replace_with(prefix + name, "new", error);
            for (const auto& old : olds) done = done && replace_with(prefix + old.old_name, "newer", error);
            umask(saved);
            ASSERT_TRUE(done) << error;
            struct stat st {};
            ASSERT_EQ(stat(at(name).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, r.made) << "umask " << r.mask;
            fs::remove(at(name));
            for (const auto& old : olds) {
                ASSERT_EQ(stat(at(old.old_name).c_str(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, old.old_mode) << old.old_name << ", umask " << r.mask;
                EXPECT_EQ(read_file(at(old.old_name)), "newer");
            }
        }
    }
}

// A user who may not give a file away still keeps its mode, and its group where the
// user belongs to it.
TEST(DosReplaceAsUser, KeepsModeAndGroupWhereItMay) {
    scratch_dir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0777), 0);
    write_file(dir.at("MINE.CAT"), "old");
    ASSERT_EQ(chown(dir.at("MINE.CAT").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(dir.at("MINE.CAT").c_str(), 0604), 0);
    // A one-line program of the file services would need its own binary; the host's
    // tools stand in: the test replaces the file as nobody through a copy of this very
    // test binary's service, run in a child process with nobody's ids.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        dos_replace out;
        std::string error;
        if (!dos_replace_begin(dir.at("MINE.CAT"), out, error) || !dos_replace_write(out, "new", 3) ||
            !dos_replace_commit(out, error))
            _exit(4);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    struct stat st {};
    ASSERT_EQ(stat(dir.at("MINE.CAT").c_str(), &st), 0);
    EXPECT_EQ(read_file(dir.at("MINE.CAT")), "new");
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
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

// The steps of a commit with a backup: the new file forced to disk (sync 0), a second
// name kept of the old backup (link 0), a second name of the old file (link 1, else a
// copy forced to disk: sync 1), that name renamed over the backup (rename 0), the new
// file renamed over the old (rename 1). A failed step either changes nothing or, where
// the step only saves work (a link), is done another way.
TEST_F(dos_test, CommitWithBackupFailingAtEachStep) {
    struct row {
        const char* what;
        dos_fault fault;
        long after;
        bool saved;
        dos_fault also = dos_fault::none;  // a second fault armed with the first
        long also_after = 0;
    };
    const row rows[] = {
        {"the new file cannot be forced to disk", dos_fault::sync, 0, false},
        {"no link of the old backup: saved without a way back", dos_fault::link, 0, true},
        {"no link of the old file: it is copied", dos_fault::link, 1, true},
        {"no link and the copy cannot be forced to disk", dos_fault::sync, 1, false, dos_fault::link, 0},
        {"no link and the copy finds the disk full", dos_fault::write, 3, false, dos_fault::link, 0},
        {"the old file's second name cannot become the backup", dos_fault::rename, 0, false},
        {"the new file cannot take its name: the old backup is put back", dos_fault::rename, 1, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        scratch_dir dir;
        write_file(dir.at("PIPE.CAT"), "old");
        write_file(dir.at("PIPE.BAK"), "older");
        dos_inject_fault(r.fault, r.after);
        dos_inject_fault(r.also, r.also_after);
        std::string error;
        EXPECT_EQ(replace_with(dir.at("PIPE.CAT"), "new", error, dir.at("PIPE.BAK")), r.saved) << error;
        dos_clear_faults();
        EXPECT_EQ(read_file(dir.at("PIPE.CAT")), r.saved ? "new" : "old");
        EXPECT_EQ(read_file(dir.at("PIPE.BAK")), r.saved ? "old" : "older");
        EXPECT_EQ(listing(dir.path.string()), "PIPE.BAK PIPE.CAT");
        if (!r.saved) {
            EXPECT_FALSE(error.empty());
        }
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

// Forcing a file to the disk before its commit changes nothing of what the commit puts
// in place; a write that failed before makes it refuse, and the commit refuses too.
TEST_F(dos_test, ReplaceSyncBeforeCommit) {
    make_file("FILE.DAT", "old");
    dos_replace out;
    std::string error;
    ASSERT_TRUE(dos_replace_begin("FILE.DAT", out, error));
    ASSERT_TRUE(dos_replace_write(out, "new ", 4));
    EXPECT_TRUE(dos_replace_sync(out));
    ASSERT_TRUE(dos_replace_write(out, "text", 4));
    ASSERT_TRUE(dos_replace_commit(out, error)) << error;
    EXPECT_EQ(read_file(at("FILE.DAT")), "new text");

    ASSERT_TRUE(dos_replace_begin("FILE.DAT", out, error));
    dos_inject_fault(dos_fault::write, 0);
    EXPECT_FALSE(dos_replace_write(out, "abc", 3));
    dos_clear_faults();
    EXPECT_FALSE(dos_replace_sync(out));
    EXPECT_FALSE(dos_replace_commit(out, error));
    EXPECT_EQ(read_file(at("FILE.DAT")), "new text");
    EXPECT_EQ(listing(scratch.path.string()), "FILE.DAT home");
}

// A replacing commit forces the new file to the disk first unless the writer gave that
// up: with the forcing made to fail, only the unforced commit goes through.
TEST_F(dos_test, ReplaceUnforcedSkipsTheDisk) {
    for (bool forced : {true, false}) {
        SCOPED_TRACE(forced ? "forced" : "unforced");
        make_file("LIST.CSV", "old");
        dos_replace out;
        std::string error;
        ASSERT_TRUE(dos_replace_begin("LIST.CSV", out, error));
        out.forced = forced;
        ASSERT_TRUE(dos_replace_write(out, "new", 3));
        dos_inject_fault(dos_fault::sync, 0);
        EXPECT_EQ(dos_replace_commit(out, error), !forced) << error;
        dos_clear_faults();
        EXPECT_EQ(read_file(at("LIST.CSV")), forced ? "old" : "new");
        EXPECT_EQ(listing(scratch.path.string()), "LIST.CSV home");
    }
    // Unforced, the new file takes the old one's place whole (a link there is replaced,
    // not written through), the old one goes, and a commit that fails leaves it.
    make_file("DATA.CSV", "target");
    ASSERT_EQ(unlink(at("LIST.CSV").c_str()), 0);
    ASSERT_EQ(symlink("DATA.CSV", at("LIST.CSV").c_str()), 0);
    for (bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "the rename fails" : "the rename goes through");
        dos_replace out;
        std::string error;
        ASSERT_TRUE(dos_replace_begin("LIST.CSV", out, error));
        out.forced = false;
        ASSERT_TRUE(dos_replace_write(out, "newer", 5));
        if (fails) dos_inject_fault(dos_fault::rename, 0);
        EXPECT_EQ(dos_replace_commit(out, error), !fails) << error;
        dos_clear_faults();
        struct stat st {};
        ASSERT_EQ(lstat(at("LIST.CSV").c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), fails);
        EXPECT_EQ(read_file(at("LIST.CSV")), fails ? "target" : "newer");
        EXPECT_EQ(read_file(at("DATA.CSV")), "target");
        EXPECT_EQ(listing(scratch.path.string()), "DATA.CSV LIST.CSV home");
    }
}
