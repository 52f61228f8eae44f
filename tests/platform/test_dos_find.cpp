// Directory searches (patterns, attribute masks, order, fields) and volume labels.
#include "test_dos_fixture.h"

#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// A disk of every kind of entry: files, a name without a dot, a dot file, a
// subdirectory, a dot directory, links to a file and to a directory, a pipe, and a
// host name with a backslash in it (which no DOS name can be).
static void make_mixed_disk(const dos_test& t) {
    t.make_file("disk/B.TXT");
    t.make_file("disk/a.txt");
    t.make_file("disk/Readme");
    t.make_file("disk/.hidden");
    t.make_file("disk/SUB/INNER.DAT");
    t.make_dir("disk/.git");
    fs::create_symlink("a.txt", t.at("disk/link.txt"));
    fs::create_directory_symlink("SUB", t.at("disk/dirlink"));
    ASSERT_EQ(mkfifo(t.at("disk/pipe.txt").c_str(), 0644), 0);
    t.make_file("disk/back\\slash.txt");
}

TEST_F(dos_test, SearchPatternsAndMasks) {
    make_mixed_disk(*this);
    struct row {
        const char* pattern;
        int attrib;
        const char* names;
    };
    const row rows[] = {
        {"disk\\*.*", 0, "B.TXT Readme a.txt"},  // ordinary files only, in name order
        {"disk\\*.*", attr_directory, "B.TXT Readme SUB a.txt"},
        {"disk\\*.*", attr_hidden, ".hidden B.TXT Readme a.txt"},
        {"disk\\*.*", attr_hidden | attr_directory, ".git .hidden B.TXT Readme SUB a.txt"},
        {"disk\\*.*", attr_readonly | attr_archive | attr_system, "B.TXT Readme a.txt"},
        {"disk/*.*", 0, "B.TXT Readme a.txt"},
        {"DISK\\*.*", 0, "B.TXT Readme a.txt"},  // the directory's case is ignored too
        {"disk\\*", 0, "B.TXT Readme a.txt"},
        {"disk\\*.TXT", 0, "B.TXT a.txt"},       // case ignored
        {"disk\\?.txt", 0, "B.TXT a.txt"},
        {"disk\\*.", 0, "Readme"},               // names without an extension
        {"disk\\READ????.*", 0, "Readme"},       // trailing '?' may match nothing
        {"disk\\r*", 0, "Readme"},
        {"disk\\a.txt", 0, "a.txt"},             // no wildcard: the one name
        {"disk\\A.TXT", 0, "a.txt"},
        {"disk\\link.txt", 0, ""},               // a link is no ordinary file
        {"disk\\dirlink", attr_directory, ""},   // nor a directory
        {"disk\\pipe.txt", 0, ""},
        {"disk\\x*.txt", 0, ""},                 // no match
        {"disk\\SUB\\*.*", 0, "INNER.DAT"},
        {"disk\\sub\\*.*", 0, "INNER.DAT"},
        {"disk\\missing\\*.*", 0, ""},           // a missing directory finds nothing
        {"disk\\B.TXT\\*.*", 0, ""},             // a path through a file too
        {"disk\\", 0, ""},                       // no mask
        {"disk\\*.*", attr_volume, ""},          // not a drive's root: no label
    };
    for (const row& r : rows) EXPECT_EQ(found_names(r.pattern, r.attrib), r.names) << r.pattern << " " << r.attrib;
}

TEST_F(dos_test, SearchOnDrivesAndTheCurrentDirectory) {
    make_file("floppy/LISP/ONE.LSP");
    make_file("floppy/LISP/TWO.LSP");
    make_file("floppy/.volume-label", "DISK\n");
    make_file("TOP.TXT");
    map_drives("A=floppy");
    EXPECT_EQ(found_names("A:\\LISP\\*.*", 0), "ONE.LSP TWO.LSP");
    EXPECT_EQ(found_names("a:\\lisp\\*.lsp", 0), "ONE.LSP TWO.LSP");
    EXPECT_EQ(found_names("A:LISP\\*.*", 0), "ONE.LSP TWO.LSP");
    EXPECT_EQ(found_names("A:\\*.*", attr_directory), "LISP");  // the label file is hidden
    EXPECT_EQ(found_names("*.*", 0), "TOP.TXT");
    EXPECT_EQ(found_names("B:\\*.*", 0), "");   // a drive that does not exist
    EXPECT_EQ(found_names("B:\\*.*", attr_volume), "");
}

TEST_F(dos_test, FoundEntryFields) {
    make_file("d/FILE.DAT", std::string(1234, 'x'));
    make_file("d/RO.DAT");
    make_dir("d/SUB");
    ASSERT_EQ(chmod(at("d/RO.DAT").c_str(), 0444), 0);
    std::tm tm{};
    tm.tm_year = 2023 - 1900;
    tm.tm_mon = 4;
    tm.tm_mday = 17;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 31;
    tm.tm_isdst = -1;
    timespec times[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, at("d/FILE.DAT").c_str(), times, 0), 0);
    timespec old[2] = {{0, 0}, {0, 0}};  // 1970: before the first DOS date
    ASSERT_EQ(utimensat(AT_FDCWD, at("d/RO.DAT").c_str(), old, 0), 0);

    dos_find_block b;
    ASSERT_EQ(dos_find_first("d\\*.*", attr_directory, b), 0);
    EXPECT_EQ(b.name, "FILE.DAT");
    EXPECT_EQ(b.attrib, attr_archive);
    EXPECT_EQ(b.size, 1234u);
    EXPECT_EQ(b.time, (13u << 11) | (45u << 5) | 15u);
    EXPECT_EQ(b.date, ((2023u - 1980u) << 9) | (5u << 5) | 17u);
    ASSERT_EQ(dos_find_next(b), 0);
    EXPECT_EQ(b.name, "RO.DAT");
    EXPECT_EQ(b.attrib, attr_archive | attr_readonly);
    EXPECT_EQ(b.date, (1u << 5) | 1u);  // 1 January 1980
    EXPECT_EQ(b.time, 0u);
    ASSERT_EQ(dos_find_next(b), 0);
    EXPECT_EQ(b.name, "SUB");
    EXPECT_EQ(b.attrib, attr_directory);
    EXPECT_EQ(b.size, 0u);
    EXPECT_EQ(dos_find_next(b), -1);
    EXPECT_EQ(dos_find_next(b), -1);  // and stays at the end
}

TEST_F(dos_test, VolumeLabels) {
    struct row {
        const char* what;
        const char* file;  // contents of .volume-label; nullptr: no such file
        bool found;
        const char* label;
    };
    const row rows[] = {
        {"first line, blanks trimmed", "  TALVEX DISK #1 \t\r\nsecond line\r\n", true, "TALVEX DISK #1"},
        {"no line end", "SPECS DISK", true, "SPECS DISK"},
        {"no file", nullptr, false, ""},
        {"empty file", "", false, ""},
        {"blank first line", "   \nLABEL\n", false, ""},
    };
    for (const row& r : rows) {
        scratch_dir disk;
        if (r.file) write_file(disk.at(".volume-label"), r.file);
        write_file(disk.at("FILE.TXT"), "x");
        map_drives("A=" + disk.path.string());
        std::string label;
        EXPECT_EQ(dos_volume_label("A:", label), r.found) << r.what;
        if (r.found) {
            EXPECT_EQ(label, r.label) << r.what;
        }
        // The search for labels alone, at the drive's root, yields that label and nothing else.
        EXPECT_EQ(found_names("A:\\*.*", attr_volume), r.label) << r.what;
        EXPECT_EQ(found_names("A:*.*", attr_volume), r.label) << r.what;
    }
}

TEST_F(dos_test, VolumeLabelEdgeCases) {
    make_dir("disk/.volume-label");  // a directory where the label file should be
    make_file("named/.volume-label", "TALVEX DISK #2\n");
    make_file("named/LISP/X.LSP");
    map_drives("A=disk;B=named");
    std::string label;
    EXPECT_FALSE(dos_volume_label("A:", label));
    EXPECT_FALSE(dos_volume_label("D:", label));  // no such drive
    EXPECT_FALSE(dos_volume_label("", label));
    EXPECT_TRUE(dos_volume_label("b:", label));
    EXPECT_EQ(label, "TALVEX DISK #2");
    dos_find_block b;
    ASSERT_EQ(dos_find_first("B:\\*.*", attr_volume, b), 0);
    EXPECT_EQ(b.attrib, attr_volume);
    EXPECT_EQ(b.name, "TALVEX DISK #2");
    EXPECT_EQ(dos_find_next(b), -1);
    EXPECT_EQ(found_names("B:\\LISP\\*.*", attr_volume), "");  // not the root
    EXPECT_EQ(found_names("B:\\NOMATCH", attr_volume), "");    // the pattern applies
}
