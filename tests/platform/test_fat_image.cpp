// Reading sound FAT12 and FAT16 images made by the real tools: labels, names, trees,
// contents byte for byte, free space.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "fat_image.h"
#include "fat_testing.h"
#include "scratch.h"
#include "test_fat_tools.h"

namespace {

// Builds small FAT volumes with mkfs.fat and mtools in a scratch directory, then reads them
// through the fat_image.h functions and compares names, fields and bytes with what was put in.
// Some tests patch single bytes of a finished image at offsets taken from layout_of and
// root_entry_offset, to get states the tools would not write. The reader gets the image's path at
// each call and no handle is kept, so a patched image has to be written back before the next read.
// Listings are compared as sorted names, which leaves the on-disk order of entries untested here.
std::vector<std::string> names_of(const std::vector<fat_entry>& entries) {
    std::vector<std::string> names;
    for (const fat_entry& e : entries) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Folds a failure into the returned text, so a plain EXPECT_EQ on the label also prints the
// reader's error.
std::string label_of(const std::string& image) {
    std::string label, error;
    if (!fat_volume_label(image, label, error)) return "(none: " + error + ")";
    return label;
}

// The free bytes that mdir reports, an oracle for fat_free_space.
std::uint64_t mdir_free_bytes(const std::string& image) {
    std::string out;
    run_command("MTOOLS_SKIP_CHECK=1 mdir -i " + shell_quote(image) + " :: </dev/null", "/", &out);
    std::size_t at = out.find("bytes free");
    // The search starts at the last line's beginning, so that digits from the file listing above
    // are not joined to the count.
    std::size_t line = out.rfind('\n', at);
    std::string digits;
    // mtools groups the digits with blanks, so "1 457 664" has to be collected digit by digit to
    // give 1457664.
    for (std::size_t i = line + 1; i < at; ++i)
        if (out[i] >= '0' && out[i] <= '9') digits += out[i];
    return digits.empty() ? 0 : std::stoull(digits);
}

}  // namespace

/* ---- Volume labels ---- */

struct label_case {
    // Size of the whole image in units of 1024 bytes, as mkfs.fat -C takes it.
    int kilobytes;
    // Goes into the shell command unquoted, so a label with a blank needs its own quotes, as in
    // 'MY DISK'.
    const char* options;
    // Without the blanks that pad a stored label to 11 bytes.
    const char* label;  // as read back
};

TEST(FatImage, LabelReadBackAsWritten) {
    REQUIRE_FAT_TOOLS();
    const label_case cases[] = {
        {160, "-n CATALOG1", "CATALOG1"},
        {360, "-n SPECS", "SPECS"},
        {1440, "-F 12 -n TVXDISK1", "TVXDISK1"},
        {2880, "-n CATALOG2", "CATALOG2"},
        {8192, "-F 16 -s 2 -n TVXDISK2", "TVXDISK2"},
        {32768, "-F 16 -n 'MY DISK'", "MY DISK"},
        {1440, "-n ELEVENCHARS", "ELEVENCHARS"},
    };
    scratch_dir dir;
    for (const label_case& c : cases) {
        SCOPED_TRACE(c.options);
        std::string image = dir.at("disk.img");
        // mkfs.fat -C will not create a file that already exists, and the cases share one path.
        std::filesystem::remove(image);
        ASSERT_TRUE(make_fat_image(image, c.kilobytes, c.options));
        std::string error;
        EXPECT_TRUE(fat_check_image(image, error)) << error;
        EXPECT_EQ(label_of(image), c.label);
        // The label is no entry of the root.
        std::vector<fat_entry> entries;
        ASSERT_TRUE(fat_list_dir(image, {}, entries, error)) << error;
        EXPECT_TRUE(entries.empty());
    }
}

TEST(FatImage, LabelFromRootEntryElseBootSector) {
    REQUIRE_FAT_TOOLS();
    scratch_dir dir;
    std::string image = dir.at("disk.img");
    ASSERT_TRUE(make_fat_image(image, 1440, "-n TVXDISK3"));
    std::string bytes = read_file(image);
    fat_layout l = layout_of(bytes);
    // A stored label is padded to 11 bytes, here eight letters and three blanks, and the search
    // compares all 11.
    std::uint64_t label_entry = root_entry_offset(bytes, l, "TVXDISK3   ");
    ASSERT_NE(label_entry, 0u);

    // The root's entry wins over the boot sector's field.
    std::string boot_differs = bytes;
    // Byte 43 starts the 11-byte label field of a FAT12 or FAT16 boot sector. The replacement has
    // the same length, because a shorter one would shift the rest of the image.
    boot_differs.replace(43, 11, "BOOTSIDE   ");
    write_file(image, boot_differs);
    EXPECT_EQ(label_of(image), "TVXDISK3");

    // With the root's entry deleted, the boot sector's field is the label.
    boot_differs[label_entry] = static_cast<char>(0xE5);
    // The buffer still holds BOOTSIDE in the boot sector, so the answer shows which of the two
    // places was read.
    write_file(image, boot_differs);
    EXPECT_EQ(label_of(image), "BOOTSIDE");

    // A disk made without a label has none: the boot sector's "NO NAME" is no label.
    std::filesystem::remove(image);
    ASSERT_TRUE(make_fat_image(image, 1440, ""));
    std::string label, error;
    EXPECT_FALSE(fat_volume_label(image, label, error));
    EXPECT_EQ(label, "");
}

// The drive's link may be pointed at another image between two calls.
TEST(FatImage, ReadAfreshAtEveryCall) {
    REQUIRE_FAT_TOOLS();
    scratch_dir dir;
    ASSERT_TRUE(make_fat_image(dir.at("one.img"), 1440, "-n TVXDISK1"));
    ASSERT_TRUE(make_fat_image(dir.at("two.img"), 1440, "-n TVXDISK2"));
    write_file(dir.at("A.TXT"), "on disk two");
    ASSERT_TRUE(copy_to_image(dir.at("two.img"), dir.at("A.TXT"), "::A.TXT"));
    std::string link = dir.at("drive_a");
    std::filesystem::create_symlink(dir.at("one.img"), link);
    EXPECT_EQ(label_of(link), "TVXDISK1");
    fat_entry e;
    std::string error;
    // The file was copied to the second image alone. Failing here proves that the later success
    // comes from the new target of the link.
    EXPECT_FALSE(fat_stat(link, {"A.TXT"}, e, error));
    // This removes the link and not the image; create_symlink throws if the name is still taken.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(dir.at("two.img"), link);
    EXPECT_EQ(label_of(link), "TVXDISK2");
    std::string contents;
    ASSERT_TRUE(fat_read_file(link, {"A.TXT"}, contents, error)) << error;
    EXPECT_EQ(contents, "on disk two");
}

/* ---- File contents ---- */

// Files of sizes that meet the cluster boundaries, on FAT12 and FAT16, read back byte
// for byte.
TEST(FatImage, FilesByteForByte) {
    REQUIRE_FAT_TOOLS();
    struct volume_case {
        int kilobytes;
        const char* options;
        bool fat12;
    };
    // Large sectors too. The root fills whole sectors there: for a root region that ends
    // inside a sector, mcopy places cluster 2 a sector early, where the root still is.
    const volume_case volumes[] = {{1440, "-F 12 -n DISK", true},
                                   {16384, "-F 16 -s 4 -n DISK", false},
                                   {1440, "-F 12 -S 4096 -r 256 -n DISK", true},
                                   {32768, "-F 16 -S 1024 -n DISK", false}};
    for (const volume_case& v : volumes) {
        SCOPED_TRACE(v.options);
        // A fresh directory for each volume, so disk.img does not exist yet when mkfs.fat creates
        // it.
        scratch_dir dir;
        std::string image = dir.at("disk.img");
        ASSERT_TRUE(make_fat_image(image, v.kilobytes, v.options));
        fat_layout l = layout_of(read_file(image));
        // layout_of derives the type from the cluster count and not from the -F option, so this
        // confirms that the volume really exercises the intended table width.
        ASSERT_EQ(l.fat12, v.fat12);
        const std::size_t cs = l.cluster_size;
        // With 512-byte clusters these are 0, 1, 511, 512, 513, 1543 and 100000 bytes. The empty
        // file has no cluster at all, 512 fills one exactly, 513 needs a second for one byte, and
        // 1543 leaves 7 bytes in its fourth.
        const std::size_t sizes[] = {0, 1, cs - 1, cs, cs + 1, 3 * cs + 7, 100000};
        std::vector<std::string> contents;
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            std::string name = "F" + std::to_string(i) + ".BIN";
            // The index as seed gives each file its own pattern, so data read from a neighbour's
            // cluster does not match.
            contents.push_back(patterned_bytes(sizes[i], static_cast<unsigned>(i)));
            write_file(dir.at(name), contents.back());
            ASSERT_TRUE(copy_to_image(image, dir.at(name), "::" + name));
        }
        std::string error;
        // Reading starts after the last copy, so damage done to an earlier file by a later one
        // would show too.
        for (std::size_t i = 0; i < std::size(sizes); ++i) {
            std::string name = "F" + std::to_string(i) + ".BIN";
            SCOPED_TRACE(name + " of " + std::to_string(sizes[i]) + " bytes");
            fat_entry e;
            ASSERT_TRUE(fat_stat(image, {name}, e, error)) << error;
            EXPECT_EQ(e.name, name);
            EXPECT_EQ(e.size, sizes[i]);
            EXPECT_EQ(e.attrib & 0x18, 0);  // neither directory nor label
            std::string read;
            ASSERT_TRUE(fat_read_file(image, {name}, read, error)) << error;
            // Compared inside EXPECT_TRUE because EXPECT_EQ would print up to 100000 bytes of
            // binary data on a mismatch.
            EXPECT_TRUE(read == contents[i]) << "contents differ";
        }
    }
}

// A file filling the disk uses its last cluster; the free space goes to 0.
TEST(FatImage, FullDiskAndFreeSpace) {
    REQUIRE_FAT_TOOLS();
    scratch_dir dir;
    std::string image = dir.at("disk.img");
    ASSERT_TRUE(make_fat_image(image, 160, "-n FULL"));
    std::uint64_t free_bytes = 0;
    std::string error;
    ASSERT_TRUE(fat_free_space(image, free_bytes, error)) << error;
    EXPECT_EQ(free_bytes, mdir_free_bytes(image));
    fat_layout l = layout_of(read_file(image));
    // On the empty volume each data cluster is free; the label sits in the root region, which lies
    // outside the clusters.
    EXPECT_EQ(free_bytes, std::uint64_t{l.cluster_count} * l.cluster_size);

    // Exactly the free size: the file's own entry goes into the fixed root region and costs no
    // cluster, so the data can take each one that is left.
    std::string big = patterned_bytes(free_bytes, 9);
    write_file(dir.at("BIG.BIN"), big);
    ASSERT_TRUE(copy_to_image(image, dir.at("BIG.BIN"), "::BIG.BIN"));
    ASSERT_TRUE(fat_free_space(image, free_bytes, error)) << error;
    // Clusters are numbered from 2, so the last one is cluster_count + 1. A reader that stopped at
    // cluster_count would lose the end of this file.
    EXPECT_EQ(free_bytes, 0u);
    EXPECT_EQ(free_bytes, mdir_free_bytes(image));
    std::string read;
    ASSERT_TRUE(fat_read_file(image, {"BIG.BIN"}, read, error)) << error;
    EXPECT_TRUE(read == big) << "contents differ";
}

// A file written into the gap a deleted file left, and on past it.
TEST(FatImage, FragmentedFile) {
    REQUIRE_FAT_TOOLS();
    scratch_dir dir;
    std::string image = dir.at("disk.img");
    ASSERT_TRUE(make_fat_image(image, 1440, "-n FRAG"));
    const std::size_t cs = layout_of(read_file(image)).cluster_size;
    for (const char* name : {"A.BIN", "B.BIN", "C.BIN"}) {
        // The name's first letter is the seed, which lets the check on C.BIN below rebuild its
        // contents without keeping them.
        write_file(dir.at(name), patterned_bytes(2 * cs, static_cast<unsigned>(name[0])));
        ASSERT_TRUE(copy_to_image(image, dir.at(name), std::string("::") + name));
    }
    ASSERT_TRUE(fat_tool("mdel -i " + shell_quote(image) + " ::B.BIN"));
    // Six clusters are needed, five full and one of 100 bytes, while B.BIN left a gap of two. The
    // other four have to come from behind C.BIN.
    std::string d = patterned_bytes(5 * cs + 100, 4);
    write_file(dir.at("D.BIN"), d);
    ASSERT_TRUE(copy_to_image(image, dir.at("D.BIN"), "::D.BIN"));

    // mshowfat lists the runs of clusters: "<4-5> <8-11>" for a file in two pieces.
    std::string runs;
    run_command("MTOOLS_SKIP_CHECK=1 mshowfat -i " + shell_quote(image) + " ::D.BIN </dev/null", "/", &runs);
    // Guards the test itself: a file stored in one run would read back correctly even if the
    // reader ignored the chain.
    EXPECT_GE(std::count(runs.begin(), runs.end(), '<'), 2) << "not fragmented: " << runs;

    std::string read, error;
    ASSERT_TRUE(fat_read_file(image, {"D.BIN"}, read, error)) << error;
    EXPECT_TRUE(read == d) << "contents differ";
    // C.BIN lies between the two pieces of D.BIN, so it would show a reader that runs straight on
    // from the gap.
    ASSERT_TRUE(fat_read_file(image, {"C.BIN"}, read, error)) << error;
    EXPECT_TRUE(read == patterned_bytes(2 * cs, 'C'));
    std::vector<fat_entry> entries;
    ASSERT_TRUE(fat_list_dir(image, {}, entries, error)) << error;
    EXPECT_EQ(names_of(entries), (std::vector<std::string>{"A.BIN", "C.BIN", "D.BIN"}));
}

/* ---- Directories and names ---- */

// Subdirectories as chains, one of them longer than a cluster; paths matched with case
// ignored; "." and ".." kept out.
TEST(FatImage, SubdirectoryTree) {
    REQUIRE_FAT_TOOLS();
    scratch_dir dir;
    std::string image = dir.at("disk.img");
    ASSERT_TRUE(make_fat_image(image, 1440, "-n TREE"));
    ASSERT_TRUE(make_image_dir(image, "::LISP"));
    ASSERT_TRUE(make_image_dir(image, "::LISP/DEEP"));
    // 40 files: the directory spans three clusters of sixteen entries.
    std::string files;
    std::vector<std::string> expected{"DEEP"};
    // Together with ".", ".." and DEEP the directory holds 43 entries, which fill 16, 16 and 11
    // places of its three clusters.
    for (int i = 0; i < 40; ++i) {
        std::string name = "F" + std::to_string(i) + ".LSP";
        write_file(dir.at(name), "(defun f" + std::to_string(i) + " ())");
        files += " " + shell_quote(dir.at(name));
        expected.push_back(name);
    }
    // names_of sorts as text, where F10.LSP comes before F2.LSP, so the expected names need the
    // same order.
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(fat_tool("mcopy -m -i " + shell_quote(image) + files + " ::LISP"));
    write_file(dir.at("X.TXT"), "deep down");
    ASSERT_TRUE(copy_to_image(image, dir.at("X.TXT"), "::LISP/DEEP/X.TXT"));

    std::string error;
    std::vector<fat_entry> entries;
    ASSERT_TRUE(fat_list_dir(image, {}, entries, error)) << error;
    ASSERT_EQ(names_of(entries), std::vector<std::string>{"LISP"});
    EXPECT_EQ(entries[0].attrib & 0x10, 0x10);
    // FAT stores a size of 0 for a directory; its extent is known from its chain alone.
    EXPECT_EQ(entries[0].size, 0u);

    ASSERT_TRUE(fat_list_dir(image, {"lisp"}, entries, error)) << error;
    EXPECT_EQ(names_of(entries), expected);
    ASSERT_TRUE(fat_list_dir(image, {"Lisp", "deep"}, entries, error)) << error;
    EXPECT_EQ(names_of(entries), std::vector<std::string>{"X.TXT"});

    std::string contents;
    ASSERT_TRUE(fat_read_file(image, {"lisp", "Deep", "x.txt"}, contents, error)) << error;
    EXPECT_EQ(contents, "deep down");
    // The last file copied is entry 42 counting from 0, in the third cluster, so the lookup has to
    // follow the directory's chain to its end.
    ASSERT_TRUE(fat_read_file(image, {"LISP", "F39.LSP"}, contents, error)) << error;
    EXPECT_EQ(contents, "(defun f39 ())");

    fat_entry root;
    // An empty path means the root. It has no entry of its own on the disk, so the reader must
    // make one up, with the directory bit set.
    ASSERT_TRUE(fat_stat(image, {}, root, error)) << error;
    EXPECT_EQ(root.attrib & 0x10, 0x10);

    // Paths that lead nowhere.
    struct bad_path {
        const char* what;
        std::vector<std::string> path;
    };
    // Each of these must fail in all three calls. LISP does hold "." and ".." on the disk, so
    // refusing them is a rule of the reader and not a failed search.
    const bad_path bad[] = {
        {"missing directory", {"NOPE"}},
        {"missing file", {"LISP", "NOPE.LSP"}},
        {"a file as a directory", {"LISP", "F1.LSP", "X"}},
        {"the dot entry", {"LISP", "."}},
        {"the dot-dot entry", {"LISP", ".."}},
        {"an empty component", {"LISP", ""}},
    };
    for (const bad_path& b : bad) {
        SCOPED_TRACE(b.what);
        fat_entry e;
        EXPECT_FALSE(fat_stat(image, b.path, e, error));
        EXPECT_FALSE(fat_list_dir(image, b.path, entries, error));
        EXPECT_FALSE(fat_read_file(image, b.path, contents, error));
    }
    // Kept out of the loop because these paths exist and fat_stat is not expected to refuse them;
    // the wrong kind of object is what must fail.
    EXPECT_FALSE(fat_list_dir(image, {"LISP", "F1.LSP"}, entries, error)) << "listed a file";
    EXPECT_FALSE(fat_read_file(image, {"LISP"}, contents, error)) << "read a directory";
    EXPECT_FALSE(fat_read_file(image, {}, contents, error)) << "read the root";
}

// Long names: the 8.3 alias is listed and opens the file; the long-name entries are not.
TEST(FatImage, LongNamesListedByTheirAlias) {
    REQUIRE_FAT_TOOLS();
    scratch_dir dir;
    std::string image = dir.at("disk.img");
    ASSERT_TRUE(make_fat_image(image, 1440, "-n LONG"));
    write_file(dir.at("one"), "first long");
    write_file(dir.at("two"), patterned_bytes(3000, 2));
    ASSERT_TRUE(copy_to_image(image, dir.at("one"), "::Long File Name.txt"));
    ASSERT_TRUE(copy_to_image(image, dir.at("two"), "::another long one.lisp"));
    ASSERT_TRUE(make_image_dir(image, "::Long Directory"));
    ASSERT_TRUE(copy_to_image(image, dir.at("one"), "::Long Directory/inside with spaces"));

    std::string error;
    std::vector<fat_entry> entries;
    ASSERT_TRUE(fat_list_dir(image, {}, entries, error)) << error;
    // The alias is the first six characters in upper case without blanks, then "~1", then three
    // characters of the extension: "another long one.lisp" becomes ANOTHE~1.LIS.
    EXPECT_EQ(names_of(entries), (std::vector<std::string>{"ANOTHE~1.LIS", "LONGDI~1", "LONGFI~1.TXT"}));
    std::string contents;
    ASSERT_TRUE(fat_read_file(image, {"anothe~1.lis"}, contents, error)) << error;
    EXPECT_TRUE(contents == patterned_bytes(3000, 2));
    ASSERT_TRUE(fat_list_dir(image, {"LONGDI~1"}, entries, error)) << error;
    // The 18-character name takes two long-name entries of 13 characters each ahead of its alias,
    // yet one name is listed.
    EXPECT_EQ(names_of(entries), std::vector<std::string>{"INSIDE~1"});
    ASSERT_TRUE(fat_read_file(image, {"LONGDI~1", "INSIDE~1"}, contents, error)) << error;
    EXPECT_EQ(contents, "first long");
    fat_entry e;
    EXPECT_FALSE(fat_stat(image, {"Long File Name.txt"}, e, error)) << "long names are not looked up";
}

// Deleted entries are passed over; attributes, dates and times come as stored.
TEST(FatImage, EntryFieldsAndDeletedEntries) {
    REQUIRE_FAT_TOOLS();
    scratch_dir dir;
    std::string image = dir.at("disk.img");
    ASSERT_TRUE(make_fat_image(image, 720, "-n FIELDS"));
    for (const char* name : {"KEEP.TXT", "GONE.TXT", "HIDE.SYS"}) {
        // Each file contains its own name, so the size check below can compare with the name's
        // length.
        write_file(dir.at(name), name);
        // The time is given in UTC, fat_tool runs mcopy with TZ=UTC, and -m keeps it; another zone
        // would store a different hour.
        ASSERT_EQ(run_command("touch -d '2020-05-17 13:45:30 UTC' " + shell_quote(dir.at(name)), "/"), 0);
        ASSERT_TRUE(copy_to_image(image, dir.at(name), std::string("::") + name));
    }
    ASSERT_TRUE(fat_tool("mdel -i " + shell_quote(image) + " ::GONE.TXT"));
    ASSERT_TRUE(fat_tool("mattrib -i " + shell_quote(image) + " +h +s +r ::HIDE.SYS"));

    std::string error;
    std::vector<fat_entry> entries;
    ASSERT_TRUE(fat_list_dir(image, {}, entries, error)) << error;
    // HIDE.SYS is expected here, so hidden and system files are listed like others.
    ASSERT_EQ(names_of(entries), (std::vector<std::string>{"HIDE.SYS", "KEEP.TXT"}));
    for (const fat_entry& e : entries) {
        SCOPED_TRACE(e.name);
        // Hours, minutes and two-second steps share one word: 13:45:30 gives 26624 + 1440 + 15 =
        // 28079. The even second avoids rounding.
        EXPECT_EQ(e.time, (13u << 11) | (45u << 5) | (30u / 2));
        // Years count from 1980, so the date is 40 * 512 + 5 * 32 + 17 = 20657.
        EXPECT_EQ(e.date, ((2020u - 1980) << 9) | (5u << 5) | 17u);
        EXPECT_EQ(e.size, e.name.size());
        // The mask covers read-only, hidden and system; the archive bit lies outside it and may
        // have either value.
        EXPECT_EQ(e.attrib & 0x07, e.name == "HIDE.SYS" ? 0x07 : 0);
    }
}

// Entries whose names carry separators or control characters are left out; a stored
// first byte 0x05 stands for 0xE5.
TEST(FatImage, UnsafeNamesLeftOut) {
    REQUIRE_FAT_TOOLS();
    scratch_dir dir;
    std::string image = dir.at("disk.img");
    ASSERT_TRUE(make_fat_image(image, 1440, "-n NAMES"));
    write_file(dir.at("N.TXT"), "n");
    ASSERT_TRUE(copy_to_image(image, dir.at("N.TXT"), "::NAMEFILE.TXT"));
    const std::string pristine = read_file(image);
    const fat_layout l = layout_of(pristine);
    const std::uint64_t entry = root_entry_offset(pristine, l, "NAMEFILETXT");
    ASSERT_NE(entry, 0u);

    struct name_case {
        const char* what;
        // Offsets 0 to 7 are the name and 8 to 10 the extension, with no dot stored between them.
        std::size_t at;  // byte of the stored name
        char byte;
        const char* listed;  // nullptr: left out
    };
    // The literals are split after \xE5 and \x80 because a hex escape runs on through the letters
    // A to F that follow.
    const name_case cases[] = {
        {"slash", 2, '/', nullptr},
        {"backslash", 0, '\\', nullptr},
        {"control character", 4, '\x01', nullptr},
        {"delete character", 7, '\x7F', nullptr},
        {"control character in the extension", 9, '\x1B', nullptr},
        {"blank first byte", 0, ' ', nullptr},
        {"0x05 stands for 0xE5", 0, '\x05', "\xE5" "AMEFILE.TXT"},
        {"high byte kept", 3, '\x80', "NAM\x80" "FILE.TXT"},
        {"dot as first byte", 0, '.', ".AMEFILE.TXT"},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = pristine;
        // Each case changes one byte of the pristine copy, so no earlier case can influence it.
        bytes[entry + c.at] = c.byte;
        write_file(image, bytes);
        std::string error;
        std::vector<fat_entry> entries;
        // A bad name drops its entry, but listing the directory must still succeed.
        ASSERT_TRUE(fat_list_dir(image, {}, entries, error)) << error;
        if (c.listed) {
            EXPECT_EQ(names_of(entries), std::vector<std::string>{c.listed});
        } else {
            // The streamed name is evaluated only when the check fails, and then entries[0]
            // exists.
            EXPECT_TRUE(entries.empty()) << entries[0].name;
        }
    }
}
