// Damaged images: every kind of damage is an error from the reader, never a crash, a
// hang or contents made up.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "fat_image.h"
#include "fat_testing.h"
#include "scratch.h"
#include "test_fat_tools.h"

namespace {

// Where the files of the sound image lie, for the damage to aim at.
struct sound_image {
    // The whole image as it stood once F.BIN, SUB and G.TXT were in place. Each damage case works
    // on a copy of these bytes, and every offset and cluster number below refers to them.
    std::string bytes;
    fat_layout l;
    // Byte offsets here count from the start of the image. Bytes 26 and 27 of a 32-byte directory
    // entry hold its first cluster and bytes 28 to 31 its size, so the cases add 26 or 28 to this
    // value.
    std::uint64_t file_entry;     // root entry of F.BIN (four clusters and a bit)
    std::uint32_t file_first;     // its first cluster
    std::uint64_t subdir_entry;   // root entry of SUB
    std::uint32_t subdir_first;
    // What an undamaged read of F.BIN must give back, compared byte for byte whenever the read is
    // expected to succeed.
    std::string file_contents;
    // A FAT12 table entry has 12 bits and a FAT16 entry 16, so the same mark is written with a
    // different width on each volume.
    std::uint32_t end_mark() const { return l.fat12 ? 0xFFF : 0xFFFF; }
    // The values just below this mark are reserved. The cases that subtract 1 or 3 from it get
    // 0xFF6 and 0xFF4 on FAT12, 0xFFF6 and 0xFFF4 on FAT16, which are neither a next cluster nor
    // an end of chain.
    std::uint32_t bad_mark() const { return l.fat12 ? 0xFF7 : 0xFFF7; }
    // Data clusters are numbered from 2, so a volume of 100 clusters has numbers 2 to 101 and this
    // gives 102, the first number that names none of them.
    std::uint32_t beyond() const { return l.cluster_count + 2; }
    // The byte offset of a cluster (the root fills whole sectors on these images).
    std::uint64_t data_at(std::uint32_t cluster) const {
        // Each directory entry takes 32 bytes. With 224 root entries and 512-byte sectors that is
        // 7168 bytes, which the next line rounds up to 14 sectors.
        std::uint64_t root_bytes = std::uint64_t{l.root_entries} * 32;
        std::uint64_t root_sectors = (root_bytes + l.bytes_per_sector - 1) / l.bytes_per_sector;
        // Cluster 2 lies directly after the root directory, hence the subtraction. The argument
        // must be at least 2: for 0 or 1 the unsigned difference wraps round to a huge offset.
        return l.root_offset + root_sectors * l.bytes_per_sector + std::uint64_t{cluster - 2} * l.cluster_size;
    }
};

// Makes the image: F.BIN in the root, SUB holding G.TXT.
bool make_sound_image(const scratch_dir& dir, int kilobytes, const std::string& options, sound_image& s) {
    // Returns false as soon as a step fails or the files do not lie as the cases need them, and s
    // is then only partly filled. The caller must not use s after a false result.
    std::string image = dir.at("sound.img");
    if (!make_fat_image(image, kilobytes, options)) return false;
    // The layout is taken from the still empty image because the size of F.BIN depends on the
    // cluster size.
    s.l = layout_of(read_file(image));
    // Three full clusters and 10 bytes make a chain of four clusters. With 512-byte clusters that
    // is 1546 bytes. The cases count on this: file_first + 3 is the file's last cluster.
    s.file_contents = patterned_bytes(3 * s.l.cluster_size + 10, 5);
    write_file(dir.at("F.BIN"), s.file_contents);
    write_file(dir.at("G.TXT"), "in the subdirectory");
    if (!copy_to_image(image, dir.at("F.BIN"), "::F.BIN") || !make_image_dir(image, "::SUB") ||
        !copy_to_image(image, dir.at("G.TXT"), "::SUB/G.TXT"))
        return false;
    // Read a second time, since the first read was made before the files were copied in.
    s.bytes = read_file(image);
    // Names in a directory entry are 11 bytes, eight for the name and three for the extension,
    // padded with blanks and without a dot.
    s.file_entry = root_entry_offset(s.bytes, s.l, "F       BIN");
    s.subdir_entry = root_entry_offset(s.bytes, s.l, "SUB        ");
    // Offset 0 is the boot sector and can never be a root entry, so 0 serves as the sign that the
    // name was not found.
    if (s.file_entry == 0 || s.subdir_entry == 0) return false;
    s.file_first = get_word(s.bytes, s.file_entry + 26);
    s.subdir_first = get_word(s.bytes, s.subdir_entry + 26);
    // The damage below takes the file's clusters to follow one another.
    for (std::uint32_t c = s.file_first; c < s.file_first + 3; ++c)
        if (get_fat_entry(s.bytes, s.l, c) != c + 1) return false;
    // The loop has shown that the entries of the first three clusters each name the next one, so
    // F.BIN occupies file_first to file_first + 3. A case may therefore reach any of its clusters
    // by adding to file_first.
    return true;
}

// How far a damage may spread. The two partial outcomes also require that everything else still
// reads, so a reader that refused the whole image over one bad chain would fail the test.
enum class outcome {
    sound,        // everything reads as made
    unreadable,   // no call succeeds: a disk that cannot be read
    file_fails,   // the image reads, F.BIN does not
    subdir_fails  // the image reads, SUB does not
};

// The damage function changes b, a fresh copy of the sound image, and takes its offsets from s,
// which stays as made. The text in what names the case in a failure's trace.
struct damage_case {
    const char* what;
    std::function<void(std::string& b, const sound_image& s)> damage;
    outcome expected;
};

// Boot sector and directory fields are little-endian, so the low word goes first: 2881 is stored
// as 0x0B41 at the offset and 0 two bytes later.
void set_long(std::string& b, std::uint64_t at, std::uint32_t value) {
    set_word(b, at, value & 0xFFFF);
    set_word(b, at + 2, value >> 16);
}

// Every case runs on both the FAT12 and the FAT16 volume, so damage has to be written through the
// layout and the marks in s, not with cluster numbers or table widths fixed here. A new case needs
// the outcome that holds on both.
const damage_case damage_cases[] = {
    {"no damage", [](std::string&, const sound_image&) {}, outcome::sound},
    {"chain longer than the file",
     [](std::string& b, const sound_image& s) {
         // If F.BIN starts at cluster 2, its last cluster 5 now leads on to 22, and 22 ends the
         // chain. The file's size is used up within cluster 5, so the surplus cluster must not
         // disturb the read.
         set_fat_entry(b, s.l, s.file_first + 3, s.file_first + 20);
         set_fat_entry(b, s.l, s.file_first + 20, s.end_mark());
     },
     outcome::sound},
    // The file's size ends the read before the chain's damage is reached.
    {"chain loops after the file's last cluster",
     [](std::string& b, const sound_image& s) { set_fat_entry(b, s.l, s.file_first + 3, s.file_first); },
     outcome::sound},

    // The image as a whole.
    {"empty file", [](std::string& b, const sound_image&) { b.clear(); }, outcome::unreadable},
    {"cut to 100 bytes", [](std::string& b, const sound_image&) { b.resize(100); }, outcome::unreadable},
    {"cut to 511 bytes", [](std::string& b, const sound_image&) { b.resize(511); }, outcome::unreadable},
    {"cut in half", [](std::string& b, const sound_image&) { b.resize(b.size() / 2); }, outcome::unreadable},
    {"one sector short", [](std::string& b, const sound_image&) { b.resize(b.size() - 512); }, outcome::unreadable},

    // The boot sector's geometry.
    {"bytes per sector 0", [](std::string& b, const sound_image&) { set_word(b, 11, 0); }, outcome::unreadable},
    {"bytes per sector 1000", [](std::string& b, const sound_image&) { set_word(b, 11, 1000); }, outcome::unreadable},
    {"bytes per sector 256", [](std::string& b, const sound_image&) { set_word(b, 11, 256); }, outcome::unreadable},
    {"sectors per cluster 0", [](std::string& b, const sound_image&) { b[13] = 0; }, outcome::unreadable},
    {"sectors per cluster 3", [](std::string& b, const sound_image&) { b[13] = 3; }, outcome::unreadable},
    {"no reserved sectors", [](std::string& b, const sound_image&) { set_word(b, 14, 0); }, outcome::unreadable},
    {"no table copies", [](std::string& b, const sound_image&) { b[16] = 0; }, outcome::unreadable},
    {"no root entries, as on FAT32", [](std::string& b, const sound_image&) { set_word(b, 17, 0); }, outcome::unreadable},
    {"reserved sectors past the end", [](std::string& b, const sound_image&) { set_word(b, 14, 0xFFFF); }, outcome::unreadable},
    {"tables past the end", [](std::string& b, const sound_image&) { set_word(b, 22, 0xFFFF); }, outcome::unreadable},
    {"media byte 0", [](std::string& b, const sound_image&) { b[21] = 0; }, outcome::unreadable},
    {"table of 0 sectors", [](std::string& b, const sound_image&) { set_word(b, 22, 0); }, outcome::unreadable},
    {"table too small for the clusters", [](std::string& b, const sound_image&) { set_word(b, 22, 1); }, outcome::unreadable},
    {"no total sectors",
     [](std::string& b, const sound_image&) {
         // The sector total has two places: a 16-bit word at 19 and, when that is 0, a 32-bit
         // value at 32. Both must be cleared to leave the volume without a size.
         set_word(b, 19, 0);
         set_long(b, 32, 0);
     },
     outcome::unreadable},
    {"one sector more than the image",
     [](std::string& b, const sound_image&) {
         // For the 1440 KB image this is 1474560 / 512 + 1 = 2881, against 2880 sectors present.
         std::uint32_t total = static_cast<std::uint32_t>(b.size() / 512) + 1;
         // The 32-bit total only counts while this word is 0; otherwise the old total would stay
         // in force and the case would test nothing.
         set_word(b, 19, 0);
         set_long(b, 32, total);
     },
     outcome::unreadable},
    {"total sectors at the 32-bit maximum",
     [](std::string& b, const sound_image&) {
         set_word(b, 19, 0);
         // At 512 bytes a sector this claims nearly 2 TiB, a byte count that does not fit in 32
         // bits.
         set_long(b, 32, 0xFFFFFFFF);
     },
     outcome::unreadable},
    {"boot sector overwritten",
     [](std::string& b, const sound_image&) { b.replace(0, 512, patterned_bytes(512, 77)); },
     outcome::unreadable},

    // A file's chain.
    {"chain loops back to the start",
     [](std::string& b, const sound_image& s) { set_fat_entry(b, s.l, s.file_first + 2, s.file_first); },
     outcome::file_fails},
    {"chain points at itself",
     [](std::string& b, const sound_image& s) { set_fat_entry(b, s.l, s.file_first, s.file_first); },
     outcome::file_fails},
    {"chain leaves the volume by one cluster",
     [](std::string& b, const sound_image& s) { set_fat_entry(b, s.l, s.file_first + 1, s.beyond()); },
     outcome::file_fails},
    // The image goes on past its file system, so the cluster after the last is there to
    // be read: only its number tells it is no cluster of the volume.
    {"file's last cluster one past the volume's last",
     [](std::string& b, const sound_image& s) {
         b.append(2 * s.l.cluster_size, 'x');
         // The third cluster's entry is the one redirected, so the false number is reached as the
         // fourth and last cluster of the read, with no further link to follow from it.
         set_fat_entry(b, s.l, s.file_first + 2, s.beyond());
     },
     outcome::file_fails},
    {"chain runs into cluster 1",
     [](std::string& b, const sound_image& s) { set_fat_entry(b, s.l, s.file_first + 1, 1); },
     outcome::file_fails},
    {"chain runs into a free cluster",
     [](std::string& b, const sound_image& s) { set_fat_entry(b, s.l, s.file_first + 1, 0); },
     outcome::file_fails},
    {"chain runs into a bad cluster",
     [](std::string& b, const sound_image& s) { set_fat_entry(b, s.l, s.file_first + 1, s.bad_mark()); },
     outcome::file_fails},
    {"chain ends before the file does",
     [](std::string& b, const sound_image& s) { set_fat_entry(b, s.l, s.file_first + 1, s.end_mark()); },
     outcome::file_fails},
    {"file one byte longer than its chain",
     [](std::string& b, const sound_image& s) { set_long(b, s.file_entry + 28, 4 * s.l.cluster_size + 1); },
     outcome::file_fails},
    {"file larger than the volume",
     [](std::string& b, const sound_image& s) { set_long(b, s.file_entry + 28, 0xFFFFFFFF); },
     outcome::file_fails},
    {"file begins at cluster 0",
     [](std::string& b, const sound_image& s) { set_word(b, s.file_entry + 26, 0); },
     outcome::file_fails},
    {"file begins past the last cluster",
     [](std::string& b, const sound_image& s) { set_word(b, s.file_entry + 26, s.beyond()); },
     outcome::file_fails},
    {"file begins at cluster 0xFFFF",
     [](std::string& b, const sound_image& s) { set_word(b, s.file_entry + 26, 0xFFFF); },
     outcome::file_fails},

    // The file's last cluster, whose entry the read need not follow, must still be one
    // of a chain.
    {"file's last cluster marked free",
     [](std::string& b, const sound_image& s) { set_fat_entry(b, s.l, s.file_first + 3, 0); },
     outcome::file_fails},
    {"file's last cluster marked bad",
     [](std::string& b, const sound_image& s) { set_fat_entry(b, s.l, s.file_first + 3, s.bad_mark()); },
     outcome::file_fails},
    {"file's last cluster marked reserved (1)",
     [](std::string& b, const sound_image& s) { set_fat_entry(b, s.l, s.file_first + 3, 1); },
     outcome::file_fails},
    {"file's last cluster marked with a reserved value",
     [](std::string& b, const sound_image& s) { set_fat_entry(b, s.l, s.file_first + 3, s.bad_mark() - 1); },
     outcome::file_fails},
    {"file's first cluster marked free",
     [](std::string& b, const sound_image& s) {
         // With only 10 bytes the first cluster is also the last. The read follows no link at all,
         // yet the free mark on that cluster must still make it fail.
         set_long(b, s.file_entry + 28, 10);  // one cluster's worth
         set_fat_entry(b, s.l, s.file_first, 0);
     },
     outcome::file_fails},
    {"chain runs into a reserved value",
     [](std::string& b, const sound_image& s) { set_fat_entry(b, s.l, s.file_first + 1, s.bad_mark() - 3); },
     outcome::file_fails},

    // A subdirectory's "." entry.
    {"subdirectory's \".\" names another cluster",
     [](std::string& b, const sound_image& s) { set_word(b, s.data_at(s.subdir_first) + 26, s.subdir_first + 1); },
     outcome::subdir_fails},
    {"subdirectory's first entry is not \".\"",
     [](std::string& b, const sound_image& s) { b[s.data_at(s.subdir_first) + 1] = 'X'; },
     outcome::subdir_fails},
    {"subdirectory begins at the file's cluster",
     [](std::string& b, const sound_image& s) { set_word(b, s.subdir_entry + 26, s.file_first); },
     outcome::subdir_fails},

    // A subdirectory's chain.
    {"subdirectory chain points at itself",
     [](std::string& b, const sound_image& s) { set_fat_entry(b, s.l, s.subdir_first, s.subdir_first); },
     outcome::subdir_fails},
    {"subdirectory chain runs into a free cluster",
     [](std::string& b, const sound_image& s) { set_fat_entry(b, s.l, s.subdir_first, 0); },
     outcome::subdir_fails},
    {"subdirectory begins at cluster 0",
     [](std::string& b, const sound_image& s) { set_word(b, s.subdir_entry + 26, 0); },
     outcome::subdir_fails},
    {"subdirectory begins past the last cluster",
     [](std::string& b, const sound_image& s) { set_word(b, s.subdir_entry + 26, s.beyond()); },
     outcome::subdir_fails},
};

// An ASSERT that fails in here ends only this call; the caller goes on with its next damage case.
void expect_outcome(const std::string& image, const sound_image& s, outcome expected) {
    std::string error, label, contents;
    std::vector<fat_entry> entries;
    fat_entry entry;
    std::uint64_t free_bytes = 0;
    if (expected == outcome::unreadable) {
        // Each call is given the image's path and must refuse the image by itself, without relying
        // on an earlier fat_check_image.
        EXPECT_FALSE(fat_check_image(image, error));
        // Checked straight after the first call, because the later calls share the string and
        // could leave an old message standing in it.
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fat_volume_label(image, label, error));
        EXPECT_FALSE(fat_list_dir(image, {}, entries, error));
        EXPECT_FALSE(fat_stat(image, {"F.BIN"}, entry, error));
        EXPECT_FALSE(fat_read_file(image, {"F.BIN"}, contents, error));
        EXPECT_FALSE(fat_list_dir(image, {"SUB"}, entries, error));
        EXPECT_FALSE(fat_free_space(image, free_bytes, error));
        return;
    }
    // From here on the damage is confined to one file or directory at most, so the calls about the
    // volume as a whole must succeed in all three remaining outcomes.
    EXPECT_TRUE(fat_check_image(image, error)) << error;
    EXPECT_TRUE(fat_volume_label(image, label, error)) << error;
    EXPECT_EQ(label, "DAMAGE");
    EXPECT_TRUE(fat_free_space(image, free_bytes, error)) << error;
    ASSERT_TRUE(fat_list_dir(image, {}, entries, error)) << error;
    // F.BIN and SUB; the volume label must not be listed as a third entry.
    EXPECT_EQ(entries.size(), 2u);
    // Succeeds even when the file's chain, size or first cluster is damaged: such faults are to
    // show when the contents are read, not when the entry is looked up.
    EXPECT_TRUE(fat_stat(image, {"F.BIN"}, entry, error)) << error;

    bool file_read = fat_read_file(image, {"F.BIN"}, contents, error);
    EXPECT_EQ(file_read, expected != outcome::file_fails) << error;
    if (file_read) {
        // Compared inside EXPECT_TRUE so that a mismatch prints a short message instead of two
        // dumps of binary data.
        EXPECT_TRUE(contents == s.file_contents) << "contents differ";
    } else {
        // A chain can break after several good clusters; the bytes gathered up to that point must
        // not be handed back.
        EXPECT_TRUE(contents.empty());
        EXPECT_FALSE(error.empty());
    }
    bool subdir_listed = fat_list_dir(image, {"SUB"}, entries, error);
    EXPECT_EQ(subdir_listed, expected != outcome::subdir_fails) << error;
    // A path through SUB must fail along with the listing of SUB, and must still work when only
    // F.BIN is damaged.
    bool subdir_file_read = fat_read_file(image, {"SUB", "G.TXT"}, contents, error);
    EXPECT_EQ(subdir_file_read, expected != outcome::subdir_fails) << error;
    if (subdir_file_read) {
        EXPECT_EQ(contents, "in the subdirectory");
    }
}

}  // namespace

TEST(FatImageDamage, EveryDamageIsAnError) {
    REQUIRE_FAT_TOOLS();
    struct volume_case {
        int kilobytes;
        const char* options;
    };
    // The number of clusters decides the FAT type: below 4085 is FAT12, below 65525 is FAT16. The
    // first volume has at most 2880 sectors for clusters; the second, at four sectors a cluster,
    // has about 8000 clusters.
    const volume_case volumes[] = {{1440, "-F 12 -n DAMAGE"}, {16384, "-F 16 -s 4 -n DAMAGE"}};
    for (const volume_case& v : volumes) {
        SCOPED_TRACE(v.options);
        scratch_dir dir;
        sound_image s;
        // The cases depend on the offsets found here, so there is no point in going on without
        // them.
        ASSERT_TRUE(make_sound_image(dir, v.kilobytes, v.options, s));
        std::string image = dir.at("damaged.img");
        for (const damage_case& c : damage_cases) {
            SCOPED_TRACE(c.what);
            // Copied anew for each case, so that damages never add up.
            std::string bytes = s.bytes;
            c.damage(bytes, s);
            write_file(image, bytes);
            expect_outcome(image, s, c.expected);
        }
    }
}

// Files that hold no FAT12 or FAT16 file system at all.
TEST(FatImageDamage, NotAnImage) {
    REQUIRE_FAT_TOOLS();
    scratch_dir dir;
    // 40000 KB at one 512-byte sector a cluster gives well over 65525 clusters, which makes this a
    // genuine FAT32 volume. It has to be refused for its type, not for being broken.
    ASSERT_TRUE(make_fat_image(dir.at("fat32.img"), 40000, "-F 32 -s 1 -n BIGGER"));
    // Every byte is 0x78, so the bytes-per-sector word reads 0x7878, or 30840, which is no valid
    // sector size.
    write_file(dir.at("text.img"), std::string(4096, 'x'));
    std::filesystem::create_directory(dir.at("folder.img"));
    // Nothing here ever opens the pipe for writing, so a plain blocking open for reading would
    // wait for ever. The calls below must return an error instead.
    ASSERT_EQ(run_command("mkfifo pipe.img", dir.path.string()), 0);
    for (const char* name : {"fat32.img", "text.img", "folder.img", "pipe.img", "missing.img"}) {
        SCOPED_TRACE(name);
        std::string image = dir.at(name), error, label, contents;
        std::vector<fat_entry> entries;
        std::uint64_t free_bytes = 0;
        // The same calls must fail whether the path is a file of another kind, not a regular file,
        // or absent altogether.
        EXPECT_FALSE(fat_check_image(image, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fat_volume_label(image, label, error));
        EXPECT_FALSE(fat_list_dir(image, {}, entries, error));
        EXPECT_FALSE(fat_free_space(image, free_bytes, error));
    }
}
