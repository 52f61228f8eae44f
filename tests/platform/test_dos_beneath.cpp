// Names of a drive opened beneath its root: no write passes through a symbolic link in a
// drive's folders, no read through one that leads out of the disk, and a folder swapped
// for a link while a file is written there changes nothing outside the drive.
#include "test_dos_fixture.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Each test runs with openat2 and with the walk one component at a time.
struct beneath_test : dos_test, ::testing::WithParamInterface<bool> {
    void SetUp() override {
        dos_test::SetUp();
        if (GetParam()) dos_inject_fault(dos_fault::no_openat2);
        make_file("outside/KEEP.TXT", "keep");
    }
    std::string outside() const { return listing_of(at("outside")); }
    static std::string listing_of(const std::string& dir) {
        std::vector<std::string> sorted;
        for (const auto& e : fs::directory_iterator(dir)) sorted.push_back(e.path().filename().string());
        std::sort(sorted.begin(), sorted.end());
        std::string names;
        for (const std::string& name : sorted) names += name + " ";
        return names;
    }
};

bool write_new(const std::string& name, std::string& error) {
    dos_replace out;
    if (!dos_replace_begin(name, out, error)) return false;
    dos_replace_write(out, "new", 3);
    return dos_replace_commit(out, error);
}

// C:\TALVEX is a link to a folder outside C:, C:\IN a link to a folder on C:: no change
// goes through either, and each refusal says why.
TEST_P(beneath_test, NoChangePassesThroughALinkedFolder) {
    make_dir("home/REAL");
    make_file("home/REAL/OLD.TXT", "old");
    fs::create_directory_symlink(at("outside"), at("home/TALVEX"));
    fs::create_directory_symlink("REAL", at("home/IN"));
    for (const char* folder : {"C:\\TALVEX", "C:\\IN", "C:\\talvex"}) {
        SCOPED_TRACE(folder);
        const std::string in = std::string(folder) + "\\";
        std::string error;
        EXPECT_FALSE(write_new(in + "NEW.TXT", error));
        EXPECT_EQ(error, dos_link_out_reason);
        error.clear();
        EXPECT_FALSE(write_new(in + "KEEP.TXT", error));
        EXPECT_EQ(error, dos_link_out_reason);
        EXPECT_FALSE(dos_can_open_read_write(in + "KEEP.TXT", error));
        EXPECT_EQ(error, dos_link_out_reason);
        dos_replace out;
        ASSERT_FALSE(dos_replace_begin(in + "X.TXT", out, error, dos_link::follow));
        EXPECT_FALSE(dos_mkdir(in + "SUB"));
        EXPECT_FALSE(dos_delete(in + "KEEP.TXT"));
        EXPECT_FALSE(dos_delete(in + "OLD.TXT"));
        EXPECT_FALSE(dos_rename(in + "KEEP.TXT", "C:\\GOT.TXT"));
        EXPECT_FALSE(dos_rename("C:\\REAL\\OLD.TXT", in + "PUT.TXT"));
        std::string link;
        ASSERT_TRUE(dos_link_on_way(in + "NEW.TXT", link));
        EXPECT_EQ(link, std::string(folder).find("IN") != std::string::npos ? "C:\\IN" : "C:\\TALVEX");
    }
    std::string link;
    EXPECT_FALSE(dos_link_on_way("C:\\REAL\\OLD.TXT", link));
    EXPECT_EQ(outside(), "KEEP.TXT ");
    EXPECT_EQ(read_file(at("outside/KEEP.TXT")), "keep");
    EXPECT_EQ(listing_of(at("home/REAL")), "OLD.TXT ");
    // The folder as it is, and a name without a drive letter (a host path), are written.
    std::string error;
    EXPECT_TRUE(write_new("C:\\REAL\\NEW.TXT", error)) << error;
    EXPECT_TRUE(write_new(at("home/TALVEX/HOST.TXT"), error)) << error;
    EXPECT_EQ(read_file(at("outside/HOST.TXT")), "new");
}

// The drive's root may be a link (the link way, disk sets): names beneath it are written.
TEST_P(beneath_test, TheDrivesRootMayBeALink) {
    make_dir("disk/SUB");
    fs::create_directory_symlink(at("disk"), at("drive"));
    map_drives("C=drive");
    std::string error;
    EXPECT_TRUE(write_new("C:\\SUB\\F.TXT", error)) << error;
    EXPECT_TRUE(dos_mkdir("C:\\SUB\\MORE"));
    EXPECT_TRUE(write_new("C:\\SUB\\MORE\\G.TXT", error)) << error;
    dos_replace out;
    ASSERT_TRUE(dos_replace_begin("C:\\SUB\\F.TXT", out, error)) << error;
    dos_replace_write(out, "again", 5);
    ASSERT_TRUE(dos_replace_commit_with_backup(out, "C:\\SUB\\F.BAK", error)) << error;
    EXPECT_EQ(read_file(at("disk/SUB/F.TXT")), "again");
    EXPECT_EQ(read_file(at("disk/SUB/F.BAK")), "new");
    EXPECT_EQ(read_file(at("disk/SUB/MORE/G.TXT")), "new");
    std::string link;
    EXPECT_FALSE(dos_link_on_way("C:\\SUB\\F.TXT", link));
    EXPECT_EQ(listing_of(at("disk/SUB")), "F.BAK F.TXT MORE ");
}

// From one file to the next the drive's root may become another folder (its link pointed
// elsewhere, or a new folder put under its name): each file goes to the folder the drive
// names when the file is begun, never to one it named before.
TEST_P(beneath_test, EachFileGoesToTheRootTheDriveNamesThen) {
    make_dir("disk1");
    make_dir("disk2");
    fs::create_directory_symlink(at("disk1"), at("drive"));
    map_drives("C=drive");
    std::string error;
    ASSERT_TRUE(write_new("C:\\F1.TXT", error)) << error;
    fs::remove(at("drive"));
    fs::create_directory_symlink(at("disk2"), at("drive"));
    ASSERT_TRUE(write_new("C:\\F2.TXT", error)) << error;
    fs::rename(at("disk2"), at("disk2.old"));
    make_dir("disk2");
    ASSERT_TRUE(write_new("C:\\F3.TXT", error)) << error;
    EXPECT_EQ(listing_of(at("disk1")), "F1.TXT ");
    EXPECT_EQ(listing_of(at("disk2.old")), "F2.TXT ");
    EXPECT_EQ(listing_of(at("disk2")), "F3.TXT ");
}

// A:\LISP leads out of the disk, A:\SAME to a folder on it, A:\PASSWD out to a file: only
// what stays on the disk is read, and what is refused says so.
TEST_P(beneath_test, NoReadLeavesTheDisk) {
    make_file("disk/REAL/IN.TXT", "in\r\n");
    make_file("outside/SECRET", "secret\r\n");
    fs::create_directory_symlink(at("outside"), at("disk/LISP"));
    fs::create_directory_symlink("REAL", at("disk/SAME"));
    fs::create_symlink(at("outside/SECRET"), at("disk/PASSWD"));
    fs::create_symlink("REAL/IN.TXT", at("disk/ALIAS.TXT"));
    map_drives("A=disk");
    // Without openat2 no link is passed through at all, not even one that stays on the disk.
    struct row {
        const char* name;
        bool reads_with_openat2, reads_by_components;
    } rows[] = {
        {"A:\\REAL\\IN.TXT", true, true},    {"A:\\SAME\\IN.TXT", true, false},
        {"A:\\same\\in.txt", true, false},   {"A:\\ALIAS.TXT", true, false},
        {"A:\\LISP\\SECRET", false, false},  {"A:\\lisp\\secret", false, false},
        {"A:\\PASSWD", false, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const bool reads = GetParam() ? r.reads_by_components : r.reads_with_openat2;
        std::string text, error;
        EXPECT_EQ(dos_read_text_file(r.name, text, error), reads) << error;
        dos_reader reader;
        EXPECT_EQ(dos_open_read(r.name, reader, error), reads) << error;
        dos_close_read(reader);
        if (reads) {
            EXPECT_EQ(text, "in\n");
        } else {
            EXPECT_EQ(error, dos_link_out_reason);
            EXPECT_TRUE(dos_leads_out(r.name));
        }
    }
    EXPECT_TRUE(dos_leads_out("A:\\LISP"));
    EXPECT_FALSE(dos_leads_out("A:\\REAL"));
    EXPECT_FALSE(dos_leads_out("A:\\NOTHERE"));
    dos_find_block block;
    EXPECT_EQ(dos_find_first("A:\\LISP\\*.*", 0, block), -1);
    EXPECT_EQ(block.failure, EXDEV);
    EXPECT_EQ(dos_find_first("A:\\REAL\\*.*", 0, block), 0);
    EXPECT_EQ(block.failure, 0);
    EXPECT_EQ(dos_find_first("A:\\EMPTY\\*.*", 0, block), -1);
    EXPECT_EQ(block.failure, 0);
}

// The folder is swapped for a link to one outside the drive between begin and commit:
// the file goes into the folder that was opened, never the link's.
TEST_P(beneath_test, AFolderSwappedForALinkIsNotFollowed) {
    make_dir("home/TALVEX");
    make_file("home/TALVEX/OLD.TXT", "old");
    std::string error;
    dos_replace fresh, over, backed;
    ASSERT_TRUE(dos_replace_begin("C:\\TALVEX\\NEW.TXT", fresh, error)) << error;
    ASSERT_TRUE(dos_replace_begin("C:\\TALVEX\\KEEP.TXT", over, error)) << error;
    ASSERT_TRUE(dos_replace_begin("C:\\TALVEX\\OLD.TXT", backed, error)) << error;
    fs::rename(at("home/TALVEX"), at("home/MOVED"));
    fs::create_directory_symlink(at("outside"), at("home/TALVEX"));
    for (dos_replace* out : {&fresh, &over, &backed}) dos_replace_write(*out, "new", 3);
    EXPECT_TRUE(dos_replace_commit(fresh, error)) << error;
    EXPECT_TRUE(dos_replace_commit(over, error)) << error;
    EXPECT_TRUE(dos_replace_commit_with_backup(backed, "C:\\TALVEX\\OLD.BAK", error)) << error;
    EXPECT_EQ(outside(), "KEEP.TXT ");
    EXPECT_EQ(read_file(at("outside/KEEP.TXT")), "keep");
    EXPECT_EQ(read_file(at("home/MOVED/NEW.TXT")), "new");
    EXPECT_EQ(read_file(at("home/MOVED/KEEP.TXT")), "new");
    EXPECT_EQ(read_file(at("home/MOVED/OLD.TXT")), "new");
    EXPECT_EQ(read_file(at("home/MOVED/OLD.BAK")), "old");
}

// A source folder listed, then swapped for a link out of the disk before its file is
// read: the read is refused, and nothing outside is read.
TEST_P(beneath_test, AFolderSwappedAfterItsListingIsNotRead) {
    make_file("disk/LISP/SECRET", "on the disk\r\n");
    make_file("outside/SECRET", "not the disk's\r\n");
    map_drives("A=disk");
    EXPECT_EQ(found_names("A:\\LISP\\*.*", 0), "SECRET");
    fs::rename(at("disk/LISP"), at("disk/MOVED"));
    fs::create_directory_symlink(at("outside"), at("disk/LISP"));
    std::string text, error;
    EXPECT_FALSE(dos_read_text_file("A:\\LISP\\SECRET", text, error));
    EXPECT_EQ(error, dos_link_out_reason);
    dos_reader reader;
    EXPECT_FALSE(dos_open_read("A:\\LISP\\SECRET", reader, error));
    EXPECT_EQ(error, dos_link_out_reason);
    EXPECT_TRUE(text.empty());
}

INSTANTIATE_TEST_SUITE_P(Opens, beneath_test, ::testing::Values(false, true),
                         [](const auto& param_info) { return param_info.param ? "ByComponents" : "WithOpenat2"; });

/* ---- Another user swapping the folder ---- */

// The installer's case: root writes into C:\TALVEX on a drive whose root another user
// owns, while that user swaps TALVEX for a link to a folder only root may write, over and
// over. In none of the runs does a file (or a folder) land in root's folder.
TEST(SwapRace, NothingLandsOutsideTheDrive) {
    ASSERT_EQ(geteuid(), 0u) << "the race needs root and another user";
    scratch_dir dir;
    fs::permissions(dir.path, fs::perms(0755));
    const std::string drive = dir.at("c"), guarded = dir.at("guarded");
    fs::create_directory(drive);
    fs::create_directory(guarded);
    fs::permissions(guarded, fs::perms(0700));
    ASSERT_EQ(chown(drive.c_str(), 65534, 65534), 0);
    env_guard drives{"TALVEX_DRIVES", "C=" + drive};
    constexpr int runs = 50, files = 40;
    for (int run = 0; run < runs; ++run) {
        dos_reset_state();
        // The last command of the last run's swapper may still be ending.
        bool made = false;
        for (int attempt = 0; attempt < 100 && !made; ++attempt) {
            fs::remove_all(drive + "/TALVEX");
            fs::remove_all(drive + "/HELD");
            made = dos_mkdir("C:\\TALVEX");
            if (!made) usleep(10000);
        }
        ASSERT_TRUE(made);
        ASSERT_EQ(chown((drive + "/TALVEX").c_str(), 65534, 65534), 0);
        const pid_t swapper = fork();
        ASSERT_GE(swapper, 0);
        if (swapper == 0) {
            setpgid(0, 0);  // the swapper and every command it starts end together
            const std::string script = "cd " + shell_quote(drive) +
                                       " && while :; do mv TALVEX HELD; ln -s " + shell_quote(guarded) +
                                       " TALVEX && : > SWAPPED; rm TALVEX; mv HELD TALVEX; done 2>/dev/null";
            execlp("setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "sh", "-c",
                   script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // The writes start once the swapping has.
        for (int wait = 0; wait < 500 && !fs::exists(drive + "/SWAPPED"); ++wait) usleep(10000);
        for (int i = 0; i < files; ++i) {
            const std::string name = "C:\\TALVEX\\F" + std::to_string(i) + ".DAT";
            std::string error;
            dos_replace out;
            if (!dos_replace_begin(name, out, error)) continue;
            dos_replace_write(out, "data", 4);
            dos_replace_commit(out, error);
            dos_mkdir("C:\\TALVEX\\SUB" + std::to_string(i));
        }
        kill(-swapper, SIGKILL);
        int status = 0;
        waitpid(swapper, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the swapper did not run";
        ASSERT_TRUE(fs::exists(drive + "/SWAPPED")) << "the swapper never swapped";
        fs::remove(drive + "/SWAPPED");
        ASSERT_TRUE(fs::is_empty(guarded)) << "run " << run;
    }
}

}  // namespace
