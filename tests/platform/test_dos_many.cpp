// Many replacements committed together, forced to the disk once for each file system,
// and the forcing of whole file systems with the disk's own failures reported.
#include "test_dos_fixture.h"
#include "slowed.h"
#include "small_disk.h"

#include <csignal>
#include <cstring>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string new_text(int i) { return "new contents of file " + std::to_string(i) + "\r\n"; }
std::string old_text(int i) { return "old " + std::to_string(i) + "\r\n"; }

struct many_test : dos_test {
    // Files F0 ... in C:\ONE and C:\TWO by turns; the odd ones stand already (old_text),
    // the even ones are new.
    static constexpr int count = 8;
    std::string name(int i) const { return std::string(i % 4 < 2 ? "C:\\ONE\\F" : "C:\\TWO\\F") + std::to_string(i); }
    std::string host(int i) const { return at(std::string(i % 4 < 2 ? "home/ONE/F" : "home/TWO/F") + std::to_string(i)); }
    void SetUp() override {
        dos_test::SetUp();
        make_dir("home/ONE");
        make_dir("home/TWO");
        for (int i = 1; i < count; i += 2) write_file(host(i), old_text(i));
    }
    std::vector<dos_replace> written() const {
        std::vector<dos_replace> files(count);
        for (int i = 0; i < count; ++i) {
            std::string error;
            EXPECT_TRUE(dos_replace_begin(name(i), files[i], error)) << error;
            files[i].forced = false;
            EXPECT_TRUE(dos_replace_write(files[i], new_text(i).data(), new_text(i).size()));
        }
        return files;
    }
    // Each name holds its new file (i < new_up_to), else its old one or none.
    void expect_new_up_to(int new_up_to) const {
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            if (i < new_up_to)
                EXPECT_EQ(read_file(host(i)), new_text(i));
            else if (i % 2)
                EXPECT_EQ(read_file(host(i)), old_text(i));
            else
                EXPECT_FALSE(host_exists(host(i).substr(scratch.path.string().size() + 1)));
        }
        EXPECT_EQ(temporaries_in(at("home/ONE")), 0);
        EXPECT_EQ(temporaries_in(at("home/TWO")), 0);
    }
};

TEST_F(many_test, AllTakeTheirPlaces) {
    std::vector<dos_replace> files = written();
    std::string error;
    std::size_t failed = 99;
    ASSERT_TRUE(dos_replace_commit_all(files, error, failed)) << error;
    EXPECT_EQ(failed, 99u);
    expect_new_up_to(count);
}

// The forcing fails: no name changes.
TEST_F(many_test, AFailedForcingRenamesNothing) {
    std::vector<dos_replace> files = written();
    dos_inject_fault(dos_fault::sync);
    std::string error;
    std::size_t failed = 99;
    EXPECT_FALSE(dos_replace_commit_all(files, error, failed));
    EXPECT_EQ(error, std::strerror(EIO));
    EXPECT_EQ(failed, 1u);  // the first file that replaces one
    expect_new_up_to(0);
}

// The third rename fails: the two before it are in place, the rest as they were.
TEST_F(many_test, ARenameThatFailsStopsThere) {
    std::vector<dos_replace> files = written();
    dos_inject_fault(dos_fault::rename, 2);
    std::string error;
    std::size_t failed = 99;
    EXPECT_FALSE(dos_replace_commit_all(files, error, failed));
    EXPECT_EQ(failed, 2u);
    expect_new_up_to(2);
}

// A run killed at any moment of its commit leaves every name with its old file or its
// new one, whole (and the next run removes what temporaries it left).
TEST(ManyKilled, EveryNameOldOrNewAndWhole) {
    constexpr int files = 200;
    std::mt19937 pick(7);
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        scratch_dir dir;
        for (int i = 0; i < files; ++i) write_file(dir.at("F" + std::to_string(i)), old_text(i));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::vector<dos_replace> many(files);
            std::string error;
            for (int i = 0; i < files; ++i) {
                if (!dos_replace_begin(dir.at("F" + std::to_string(i)), many[i], error)) _exit(2);
                many[i].forced = false;
                std::string text = new_text(i) + std::string(4096 * (i % 3), 'x');
                if (!dos_replace_write(many[i], text.data(), text.size())) _exit(2);
            }
            if (write(ready[1], "r", 1) != 1) _exit(2);
            std::size_t failed = 0;
            _exit(dos_replace_commit_all(many, error, failed) ? 0 : 1);
        }
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        usleep(std::uniform_int_distribution<int>(0, 30000)(pick));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        int now_new = 0;
        for (int i = 0; i < files; ++i) {
            const std::string text = read_file(dir.at("F" + std::to_string(i)));
            const bool is_new = text == new_text(i) + std::string(4096 * (i % 3), 'x');
            EXPECT_TRUE(is_new || text == old_text(i)) << "F" << i;
            now_new += is_new;
        }
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(now_new, files);
        }
    }
}

/* ---- Forcing whole file systems ---- */

TEST(DiskSet, AWriteBackThatFailsIsReported) {
    failing_disk disk;
    ASSERT_TRUE(disk.mounted);
    env_guard drives{"TALVEX_DRIVES", "C=" + disk.mount_point};
    dos_disk_set set;
    std::string error, failed_name;
    // Added twice, and by a folder that does not exist yet: one file system.
    ASSERT_TRUE(dos_disk_set_add(set, "C:\\", error)) << error;
    ASSERT_TRUE(dos_disk_set_add(set, "C:\\NEW\\FOLDER", error)) << error;
    EXPECT_EQ(set.folders.size(), 1u);
    EXPECT_TRUE(dos_disk_set_force(set, error, failed_name)) << error;
    // More than the disk beneath can take, each file closed without error.
    const std::string big(3 << 20, 'b');
    for (const char* name : {"C:\\A.BIN", "C:\\B.BIN", "C:\\C.BIN"}) {
        dos_replace out;
        ASSERT_TRUE(dos_replace_begin(name, out, error)) << error;
        out.forced = false;
        ASSERT_TRUE(dos_replace_write(out, big.data(), big.size()));
        ASSERT_TRUE(dos_replace_commit(out, error)) << error;
    }
    EXPECT_FALSE(dos_disk_set_force(set, error, failed_name));
    // The loop device passes on the disk beneath's failure as any of these: ext4 may also
    // have turned itself read-only on the first failed write-back.
    EXPECT_TRUE(error == std::strerror(EIO) || error == std::strerror(ENOSPC) || error == std::strerror(EROFS)) << error;
    EXPECT_EQ(failed_name, "C:\\");
    dos_disk_set_close(set);
    EXPECT_TRUE(set.folders.empty());
}

TEST_F(dos_test, DiskSetFaultsAndRefusals) {
    make_dir("home/A");
    make_dir("other");
    dos_disk_set set;
    std::string error, failed_name;
    EXPECT_FALSE(dos_disk_set_add(set, "Q:\\X", error));
    EXPECT_EQ(error, "no such drive");
    ASSERT_TRUE(dos_disk_set_add(set, "C:\\A", error)) << error;
    dos_inject_fault(dos_fault::sync);
    EXPECT_FALSE(dos_disk_set_force(set, error, failed_name));
    EXPECT_EQ(failed_name, "C:\\A");
    dos_clear_faults();
    EXPECT_TRUE(dos_disk_set_force(set, error, failed_name)) << error;
    dos_disk_set_close(set);
}

}  // namespace
