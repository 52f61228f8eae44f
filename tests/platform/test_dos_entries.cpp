// Single entries (exists, rename, delete, make a directory, the read-write test), binary
// reads, and free space.
#include "test_dos_fixture.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST_F(dos_test, ExistsAndIsDirectory) {
    make_file("Dir/File.Txt");
    fs::create_symlink("File.Txt", at("Dir/link"));
    fs::create_symlink("nowhere", at("Dir/dangling"));
    ASSERT_EQ(mkfifo(at("Dir/pipe").c_str(), 0644), 0);
    map_drives("A=Dir");
    struct row {
        const char* name;
        bool exists, directory;
    };
    const row rows[] = {
        {"DIR\\FILE.TXT", true, false}, {"dir/file.txt", true, false}, {"DIR", true, true},
        {"DIR\\", true, true},          {"A:\\FILE.TXT", true, false}, {"A:", true, true},
        {"A:\\", true, true},           {"DIR\\LINK", true, false},    {"DIR\\DANGLING", false, false},
        {"DIR\\PIPE", false, false},    {"NONE", false, false},        {"B:\\FILE.TXT", false, false},
        {"", false, false},             {"DIR\\FILE.TXT\\X", false, false},
    };
    for (const row& r : rows) {
        EXPECT_EQ(dos_exists(r.name), r.exists) << r.name;
        EXPECT_EQ(dos_is_directory(r.name), r.directory) << r.name;
    }
}

TEST_F(dos_test, RenameDeleteAndMakeDirectory) {
    make_file("d/old.txt", "data");
    make_file("d/other.txt", "other");
    EXPECT_TRUE(dos_rename("D\\OLD.TXT", "d\\New.Txt"));
    EXPECT_EQ(read_file(at("d/New.Txt")), "data");
    EXPECT_FALSE(host_exists("d/old.txt"));
    EXPECT_FALSE(dos_rename("d\\new.txt", "d\\OTHER.TXT"));  // never over an existing entry
    EXPECT_EQ(read_file(at("d/other.txt")), "other");
    EXPECT_TRUE(dos_rename("d\\NEW.TXT", "d\\new.txt"));     // to itself, in another case
    EXPECT_FALSE(dos_rename("d\\MISSING", "d\\X"));
    EXPECT_FALSE(dos_rename("d\\other.txt", "B:\\X"));       // no such drive
    dos_inject_fault(dos_fault::rename);
    EXPECT_FALSE(dos_rename("d\\other.txt", "d\\moved.txt"));
    dos_clear_faults();
    EXPECT_TRUE(host_exists("d/other.txt"));

    EXPECT_TRUE(dos_mkdir("D\\Sub"));
    EXPECT_TRUE(fs::is_directory(at("d/Sub")));
    EXPECT_FALSE(dos_mkdir("d\\SUB"));            // exists already
    EXPECT_FALSE(dos_mkdir("d\\x\\y\\z"));        // one level only
    EXPECT_FALSE(dos_mkdir("B:\\TALVEX"));        // no such drive
    EXPECT_TRUE(dos_mkdir("C:\\TALVEX"));         // C: is the home directory
    EXPECT_TRUE(fs::is_directory(at("home/TALVEX")));

    EXPECT_FALSE(dos_delete("D\\SUB"));           // a directory is not deleted
    EXPECT_TRUE(fs::is_directory(at("d/Sub")));
    EXPECT_TRUE(dos_delete("D\\OTHER.TXT"));
    EXPECT_FALSE(host_exists("d/other.txt"));
    EXPECT_FALSE(dos_delete("D\\OTHER.TXT"));
    EXPECT_FALSE(dos_delete("B:\\X"));
}

TEST_F(dos_test, CanOpenReadWrite) {
    make_file("FILE.CAT");
    make_dir("DIR.CAT");
    ASSERT_EQ(mkfifo(at("PIPE.CAT").c_str(), 0644), 0);
    struct row {
        const char* name;
        dos_fault fault;
        bool ok;
    };
    const row rows[] = {
        {"file.cat", dos_fault::none, true},
        {"DIR.CAT", dos_fault::none, false},  // a directory, with the system's reason
        {"NONE.CAT", dos_fault::none, false},
        {"PIPE.CAT", dos_fault::none, false},  // no file, and the test does not wait
        {"B:\\FILE.CAT", dos_fault::none, false},
        {"FILE.CAT", dos_fault::open_read, false},
    };
    for (const row& r : rows) {
        dos_inject_fault(r.fault);
        std::string error;
        EXPECT_EQ(dos_can_open_read_write(r.name, error), r.ok) << r.name;
        EXPECT_EQ(error.empty(), r.ok) << r.name << ": " << error;
        dos_clear_faults();
    }
    EXPECT_TRUE(fs::is_directory(at("DIR.CAT")));
}

// Reads a whole file 256 bytes at a time, as the installer's copy does.
static bool read_in_pieces(const std::string& name, std::string& out, std::string& error) {
    dos_reader reader;
    if (!dos_open_read(name, reader, error)) return false;
    char buf[256];
    long n;
    out.clear();
    while ((n = dos_read(reader, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    dos_close_read(reader);
    return n == 0;
}

TEST_F(dos_test, BinaryReads) {
    std::string bytes;
    for (int i = 0; i < 512 * 3; ++i) bytes += static_cast<char>(i * 7);  // a multiple of 256
    make_file("floppy/LISP/DATA.BIN", bytes + "\r\n\x1a" + "tail");
    make_file("floppy/EMPTY", "");
    ASSERT_EQ(mkfifo(at("floppy/PIPE").c_str(), 0644), 0);
    map_drives("A=floppy");
    std::string out, error;
    ASSERT_TRUE(read_in_pieces("A:\\lisp\\data.bin", out, error)) << error;
    EXPECT_EQ(out, bytes + "\r\n\x1a" + "tail");  // binary: nothing translated
    ASSERT_TRUE(read_in_pieces("A:\\EMPTY", out, error)) << error;
    EXPECT_EQ(out, "");

    struct row {
        const char* what;
        const char* name;
        dos_fault fault;
        long after;
    };
    const row rows[] = {
        {"missing file", "A:\\NONE", dos_fault::none, 0},
        {"a directory", "A:\\LISP", dos_fault::none, 0},
        {"a named pipe", "A:\\PIPE", dos_fault::none, 0},
        {"no such drive", "B:\\LISP\\DATA.BIN", dos_fault::none, 0},
        {"open fails", "A:\\LISP\\DATA.BIN", dos_fault::open_read, 0},
        {"first read fails", "A:\\LISP\\DATA.BIN", dos_fault::read, 0},
        {"third read fails", "A:\\LISP\\DATA.BIN", dos_fault::read, 2},
    };
    alarm(30);  // a wait for ever ends the test run instead of hanging it
    for (const row& r : rows) {
        dos_inject_fault(r.fault, r.after);
        EXPECT_FALSE(read_in_pieces(r.name, out, error)) << r.what;
        if (r.fault == dos_fault::read) {
            EXPECT_EQ(out.size(), static_cast<std::size_t>(r.after) * 256) << r.what;
        }
        dos_clear_faults();
    }
    alarm(0);
    dos_reader closed;
    char c;
    EXPECT_EQ(dos_read(closed, &c, 1), -1);  // a reader that is not open
}

TEST_F(dos_test, FreeSpace) {
    make_dir("floppy");
    map_drives("A=floppy;D=missing");
    std::uint64_t bytes = 0;
    ASSERT_TRUE(dos_free_space(1, bytes));
    struct statvfs vfs {};
    ASSERT_EQ(statvfs(at("floppy").c_str(), &vfs), 0);
    std::uint64_t expected = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
    // Other tests may write meanwhile: equal within a little slack.
    EXPECT_NEAR(static_cast<double>(bytes), static_cast<double>(expected), 64.0 * 1024 * 1024);
    EXPECT_TRUE(dos_free_space(3, bytes));    // C: is the home directory
    EXPECT_TRUE(dos_free_space(0, bytes));    // the current directory's disk
    EXPECT_FALSE(dos_free_space(2, bytes));   // B: does not exist
    EXPECT_FALSE(dos_free_space(4, bytes));   // D: names a missing directory
    EXPECT_FALSE(dos_free_space(27, bytes));
    EXPECT_FALSE(dos_free_space(-1, bytes));
}
