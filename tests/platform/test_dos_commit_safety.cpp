// Replacing files where the disk is short of room, where the old file lies on another
// file system, where two files belong together, and where earlier runs died: the old
// files stay whole, and the temporaries of dead runs go.
#include "test_dos_fixture.h"

#include "dos_temporaries.h"
#include "small_disk.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <cstddef>
#include <cstdint>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// The architecture whose system calls a filter names.
#if defined(__x86_64__)
constexpr std::uint32_t audit_arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t audit_arch = AUDIT_ARCH_AARCH64;
#else
#error "no system call filter for this architecture"
#endif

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
// is renamed; the same for names of a drive, written through the folder held open.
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
    for (bool by_drive : {false, true})
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.what) + (by_drive ? ", by drive" : ""));
        small_disk disk("256k");
        ASSERT_FALSE(disk.path.empty());
        write_file(disk.at("quant.in"), "old quant");
        write_file(disk.at("mark.in"), "old mark");
        map_drives("C=" + disk.path);
        dos_replace first, second;
        std::string error;
        ASSERT_TRUE(begin_with(by_drive ? "C:\\quant.in" : disk.at("quant.in"), "new quant", first, error)) << error;
        ASSERT_TRUE(begin_with(by_drive ? "C:\\MARK.IN" : disk.at("mark.in"), "new mark", second, error)) << error;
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

// A file in an append-only folder, or one that is immutable or append-only itself, is
// refused before a temporary is written beside it, by its host path and by its name on
// a drive alike.
TEST_F(dos_test, AppendOnlyFolderRefusedBeforeATemporary) {
    struct row {
        const char* attribute;  // chattr argument
        const char* on;         // the file or "." for the folder
    };
    for (const row& r : {row{"+a", "."}, row{"+i", "LIST.CSV"}, row{"+a", "LIST.CSV"}}) {
        SCOPED_TRACE(std::string(r.attribute) + " " + r.on);
        small_disk disk("256k");
        ASSERT_FALSE(disk.path.empty());
        write_file(disk.at("LIST.CSV"), "old");
        map_drives("C=" + disk.path);
        ASSERT_EQ(run_command(std::string("chattr ") + r.attribute + " " + r.on, disk.path), 0);
        for (const std::string& name : {disk.at("LIST.CSV"), std::string("C:\\LIST.CSV")}) {
            SCOPED_TRACE(name);
            dos_replace out;
            std::string error;
            EXPECT_FALSE(dos_replace_begin(name, out, error));
            EXPECT_EQ(error, "Operation not permitted");
            EXPECT_EQ(listing(disk.path), "LIST.CSV");
        }
        ASSERT_EQ(run_command(std::string("chattr -") + (r.attribute + 1) + " " + r.on, disk.path), 0);
        EXPECT_EQ(read_file(disk.at("LIST.CSV")), "old");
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

/* ---- New files ---- */

// A new file has no name at all until it is complete: no name shows it half written, and
// a writer killed outright leaves nothing behind for the next run to find.
TEST_F(dos_test, ANewFileKilledHalfWayLeavesNothing) {
    make_dir("d");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dos_replace out;
        std::string error;
        const std::string half(100000, 'h');
        const bool began = begin_with("d\\NEW.DAT", half, out, error) && dos_replace_sync(out);
        const char said = began ? 'y' : 'n';
        if (write(ready[1], &said, 1) != 1) _exit(2);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char said = 0;
    ASSERT_EQ(read(ready[0], &said, 1), 1);
    close(ready[0]);
    EXPECT_EQ(said, 'y');
    EXPECT_EQ(listing(at("d")), "");  // being written, under no name
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(listing(at("d")), "");
}

// A name taken by another program between the start of a write and its commit: the new
// file still takes it, as any replacement does (what a link there named is not touched),
// and nothing else is left; a directory put there stays and the commit fails.
TEST_F(dos_test, ANameTakenMeanwhileIsReplacedByTheNewFile) {
    struct row {
        const char* what;
        const char* made;  // "file", "link" or "dir"
        bool commits;
    };
    const row rows[] = {
        {"another program's file", "file", true},
        {"a link to a file elsewhere", "link", true},
        {"a directory", "dir", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        scratch_dir dir, elsewhere;
        write_file(elsewhere.at("TARGET"), "pointed at");
        dos_replace out;
        std::string error;
        ASSERT_TRUE(begin_with(dir.at("NEW.TXT"), "the installer's", out, error)) << error;
        const std::string made = r.made;
        if (made == "file") write_file(dir.at("NEW.TXT"), "another program's");
        if (made == "link") fs::create_symlink(elsewhere.at("TARGET"), dir.at("NEW.TXT"));
        if (made == "dir") fs::create_directory(dir.at("NEW.TXT"));
        EXPECT_EQ(dos_replace_commit(out, error), r.commits) << error;
        EXPECT_EQ(listing(dir.path.string()), "NEW.TXT");
        if (r.commits) {
            EXPECT_FALSE(fs::is_symlink(dir.at("NEW.TXT")));
            EXPECT_EQ(read_file(dir.at("NEW.TXT")), "the installer's");
        } else {
            EXPECT_TRUE(fs::is_directory(dir.at("NEW.TXT")));
        }
        EXPECT_EQ(read_file(elsewhere.at("TARGET")), "pointed at");
    }
}

namespace {

// Runs body in a child process in which the system refuses what `refused` names: "unnamed"
// files (openat with O_TMPFILE gives EOPNOTSUPP, as on FAT or an older kernel) or "link"
// (every linkat gives EPERM, as where /proc is missing and the process may not link by
// descriptor). Gives body's exit code, or -1 when the child could not refuse it.
int with_system_refusing(const std::string& refused, int (*body)()) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        const std::uint32_t errno_result = SECCOMP_RET_ERRNO | (refused == "link" ? EPERM : EOPNOTSUPP);
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, audit_arch, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(refused == "link" ? __NR_linkat : __NR_openat), 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, refused == "link" ? 0xFFFFFFFFu : static_cast<std::uint32_t>(__O_TMPFILE), 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, errno_result),
        };
        sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(100);
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 100) return -1;
    return WEXITSTATUS(status);
}

// Writes a new file, replaces an existing one and writes a second new file, in the
// current directory; 0 when all three committed, else the step that failed.
int write_three() {
    dos_replace out;
    std::string error;
    if (!begin_with("NEW.DAT", "new", out, error) || !dos_replace_commit(out, error)) return 1;
    if (!begin_with("OLD.DAT", "second", out, error) || !dos_replace_commit(out, error)) return 2;
    if (!begin_with("LATER.DAT", "later", out, error) || !dos_replace_commit(out, error)) return 3;
    return 0;
}

}  // namespace

// Where the system has no unnamed files, or will not give one a name, new files and
// replacements still go in whole, with nothing left beside them.
TEST_F(dos_test, WithoutUnnamedFilesNewFilesStillGoIn) {
    for (const char* refused : {"unnamed", "link"}) {
        SCOPED_TRACE(refused);
        scratch_dir dir;
        write_file(dir.at("OLD.DAT"), "first");
        cwd_guard in_dir(dir.path);
        EXPECT_EQ(with_system_refusing(refused, write_three), 0);
        EXPECT_EQ(read_file(dir.at("NEW.DAT")), "new");
        EXPECT_EQ(read_file(dir.at("OLD.DAT")), "second");
        EXPECT_EQ(read_file(dir.at("LATER.DAT")), "later");
        EXPECT_EQ(listing(dir.path.string()), "LATER.DAT NEW.DAT OLD.DAT");
    }
}
