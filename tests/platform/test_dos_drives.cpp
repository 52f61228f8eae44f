// The drive map: sets of disks in one drive, changing the disk, and the check of the
// variable that the programs make before they start.
#include "test_dos_fixture.h"

#include "dos_drives.h"
#include "dos_internal.h"
#include "required_tool.h"

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The label of the disk in drive A:, or "<none>".
std::string label_in(const std::string& drive) {
    std::string label;
    return dos_volume_label(drive, label) ? label : "<none>";
}

bool tools_available() {
    static const bool available =
        run_command("PATH=$PATH:/usr/sbin:/sbin; command -v mkfs.fat && command -v mcopy", "/") == 0;
    return available;
}

struct drive_sets : dos_test {
    // A disk folder with its label and one file named after it.
    void make_disk(const std::string& dir, const std::string& label) const {
        make_file(dir + "/.volume-label", label + "\n");
        make_file(dir + "/" + label + ".TXT", label);
    }
    // A FAT image with its label and one file named after it.
    void make_image(const std::string& file, const std::string& label) const {
        const std::string image = at(file);
        fs::create_directories(fs::path(image).parent_path());
        const std::string content = at(label + ".src");
        write_file(content, label);
        ASSERT_EQ(run_command("PATH=$PATH:/usr/sbin:/sbin MTOOLS_SKIP_CHECK=1 mkfs.fat -n " + label + " -C " +
                                  shell_quote(image) + " 1440 >/dev/null && MTOOLS_SKIP_CHECK=1 mcopy -i " +
                                  shell_quote(image) + " " + shell_quote(content) + " ::" + label + ".TXT",
                              "/"),
                  0);
    }
    // The labels of the set's disks, read by changing the disk all the way round.
    std::string labels_round(char letter) const {
        std::string labels;
        const int disks = dos_drive_disks(letter);
        for (int k = 0; k < disks; ++k) {
            std::string title;
            if (k > 0) {
                EXPECT_TRUE(dos_next_disk(title));
            }
            const std::string drive = std::string(1, letter) + ":";
            labels += (k ? " " : "") + label_in(drive);
            // The disk's own file is there, and no other disk's.
            EXPECT_EQ(found_names(drive + "\\*.*", 0), label_in(drive) + ".TXT");
        }
        return labels;
    }
};

}  // namespace

TEST_F(drive_sets, FoldersListedOrAsAFolderOfDisks) {
    make_disk("d/ONE", "DISK1");
    make_disk("d/TWO", "DISK2");
    make_disk("d/THREE", "DISK3");
    make_file("d/notes.txt", "not a disk");  // neither a folder nor an image
    make_disk("d/.hidden", "HIDDEN");
    struct row {
        const char* map;
        const char* labels;
    };
    const row rows[] = {
        {"A=d/ONE,d/TWO,d/THREE", "DISK1 DISK2 DISK3"},   // in the order given
        {"A=d/THREE, d/ONE", "DISK3 DISK1"},              // blanks around members
        {"A=d/*", "DISK1 DISK3 DISK2"},                   // name order: ONE THREE TWO
        {"A=", ""},                                       // an empty path maps nothing
    };
    for (const row& r : rows) {
        map_drives(r.map);
        EXPECT_EQ(labels_round('A'), r.labels) << r.map;
        std::string error;
        EXPECT_TRUE(dos_check_drives(error)) << r.map << ": " << error;
    }
}

TEST_F(drive_sets, ImagesAndFoldersMixed) {
    REQUIRE_TOOLS(tools_available(), "mkfs.fat and the mtools are");
    make_image("set/a.img", "IMG1");
    make_disk("set/b", "DIR2");
    make_image("set/c.IMG", "IMG3");
    make_file("set/d.iso", "not a disk image by its name");
    make_image("loose.bin", "IMG4");  // named as a member, any name is an image
    map_drives("A=set/*");
    EXPECT_EQ(labels_round('A'), "IMG1 DIR2 IMG3");
    map_drives("A=set/a.img,set/c.IMG");
    EXPECT_EQ(labels_round('A'), "IMG1 IMG3");
    map_drives("A=set/*,loose.bin");
    EXPECT_EQ(labels_round('A'), "IMG1 DIR2 IMG3 IMG4");
    std::string error;
    EXPECT_TRUE(dos_check_drives(error)) << error;
}

TEST_F(drive_sets, OneDiskAtATimeTheFirstAtTheStartRoundTheSet) {
    make_disk("d/1", "DISK1");
    make_disk("d/2", "DISK2");
    make_disk("d/3", "DISK3");
    map_drives("A=d/*;C=home");
    EXPECT_EQ(dos_drive_disks('A'), 3);
    EXPECT_EQ(dos_drive_disks('a'), 3);
    EXPECT_EQ(dos_drive_disks('C'), 1);
    EXPECT_EQ(dos_drive_disks('B'), 0);
    EXPECT_EQ(dos_drive_current('A'), 0);
    EXPECT_EQ(dos_drive_title('A'), "A: DISK1 (1 of 3)");
    std::string title;
    ASSERT_TRUE(dos_next_disk(title));
    EXPECT_EQ(title, "A: DISK2 (2 of 3)");
    EXPECT_TRUE(dos_exists("A:\\DISK2.TXT"));
    EXPECT_FALSE(dos_exists("A:\\DISK1.TXT"));
    ASSERT_TRUE(dos_next_disk(title));
    ASSERT_TRUE(dos_next_disk(title));
    EXPECT_EQ(title, "A: DISK1 (1 of 3)");  // round the set

    EXPECT_TRUE(dos_drive_insert('A', 2));
    EXPECT_EQ(label_in("A:"), "DISK3");
    EXPECT_FALSE(dos_drive_insert('A', 3));
    EXPECT_FALSE(dos_drive_insert('A', -1));
    EXPECT_EQ(label_in("A:"), "DISK3");

    // A changed entry starts again with its first disk.
    map_drives("A=d/2,d/3;C=home");
    EXPECT_EQ(label_in("A:"), "DISK2");
}

TEST_F(drive_sets, TheTitleNamesADiskWithoutLabelByItsFolder) {
    make_dir("d/PLAIN");
    make_disk("d/ZED", "DISKZ");
    map_drives("B=d/*");
    EXPECT_EQ(dos_drive_title('B'), "B: PLAIN (1 of 2)");
}

TEST_F(drive_sets, NextDiskChangesTheFirstDriveHoldingASetOnly) {
    make_disk("d/1", "DISK1");
    make_disk("d/2", "DISK2");
    make_disk("single", "ALONE");
    std::string title;
    map_drives("A=single;C=home");
    EXPECT_FALSE(dos_next_disk(title));  // no set: nothing changes
    EXPECT_EQ(label_in("A:"), "ALONE");
    map_drives("A=single;B=d/*");
    ASSERT_TRUE(dos_next_disk(title));
    EXPECT_EQ(title, "B: DISK2 (2 of 2)");
    EXPECT_EQ(label_in("A:"), "ALONE");
}

TEST_F(drive_sets, ADanglingLinkInASetIsADriveWithNoDisk) {
    make_disk("d/1", "DISK1");
    fs::create_directory_symlink(at("gone"), at("d/2"));
    map_drives("A=d/1,d/2");
    std::string error;
    EXPECT_TRUE(dos_check_drives(error)) << error;
    std::string title;
    ASSERT_TRUE(dos_next_disk(title));
    EXPECT_EQ(label_in("A:"), "<none>");
    EXPECT_EQ(found_names("A:\\*.*", 0), "");
    EXPECT_EQ(title, "A: 2 (2 of 2)");
}

// Every fault of the variable, named by its entry, for the programs to report.
TEST_F(drive_sets, CheckNamesTheFaultyEntry) {
    make_disk("d/1", "DISK1");
    make_dir("empty");
    fs::create_directory_symlink(at("gone"), at("dangling"));
    struct row {
        const char* map;
        const char* error;  // "" when the map is sound
    };
    const row rows[] = {
        {"A=d/1;C=home", ""},
        {" A = d/1 ; ;C=home;", ""},                   // blanks and empty entries
        {"A=dangling", ""},                            // a drive with no disk in it
        {"B=", ""},                                    // maps nothing
        {"C=/nonexistent", "TALVEX_DRIVES: C=/nonexistent: no such directory"},
        {"A=d/1;C=/nonexistent/disk.img", "TALVEX_DRIVES: C=/nonexistent/disk.img: no such image"},
        {"A=d/1,d/9", "TALVEX_DRIVES: A=d/1,d/9: d/9: no such directory"},
        {"A=d/1,,d/1", "TALVEX_DRIVES: A=d/1,,d/1: an empty disk name"},
        {"A=nowhere/*", "TALVEX_DRIVES: A=nowhere/*: no such directory"},
        {"A=empty/*", "TALVEX_DRIVES: A=empty/*: no disk directory or .img file in it"},
        {"A=/dev/null", "TALVEX_DRIVES: A=/dev/null: not a directory or a disk image"},
        {"A=d/1;a=home", "TALVEX_DRIVES: a=home: drive A: is mapped twice"},
        {"A=d/1;junk", "TALVEX_DRIVES: junk: not a drive letter, '=' and a path"},
        {"=d/1", "TALVEX_DRIVES: =d/1: not a drive letter, '=' and a path"},
        {"AB=d/1", "TALVEX_DRIVES: AB=d/1: not a drive letter, '=' and a path"},
        {"1=d/1", "TALVEX_DRIVES: 1=d/1: not a drive letter, '=' and a path"},
    };
    for (const row& r : rows) {
        map_drives(r.map);
        std::string error;
        const bool sound = dos_check_drives(error);
        EXPECT_EQ(sound, std::string(r.error).empty()) << r.map;
        EXPECT_EQ(sound ? "" : error, r.error) << r.map;
    }
}
