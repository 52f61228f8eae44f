// Images of every sector size and cluster size that mkfs.fat and mformat make, filled by
// mcopy and mmd, each file read by the image reader and compared byte for byte with what
// mcopy gives back. Roots that end inside a sector (224 entries on 2048- and 4096-byte
// sectors) among them, with and without subdirectories.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "fat_image.h"
#include "fat_testing.h"
#include "scratch.h"
#include "test_fat_tools.h"

namespace {

namespace fs = std::filesystem;

enum class formatter { mkfs, mformat };

struct geometry {
    formatter tool;
    std::uint32_t sector;
    std::uint32_t per_cluster;
    int fat_bits;
    int root_entries;  // 0: the tool's choice
    bool subdirs;
    bool fill;  // false: mtools cannot write there, only the empty volume is read
};

std::string name_of(const geometry& g) {
    std::string n = std::string(g.tool == formatter::mkfs ? "mkfs" : "mformat") + "_S" + std::to_string(g.sector) +
                    "_c" + std::to_string(g.per_cluster) + "_F" + std::to_string(g.fat_bits);
    if (g.root_entries) n += "_r" + std::to_string(g.root_entries);
    if (!g.subdirs) n += "_rootonly";
    if (!g.fill) n += "_empty";
    return n;
}

std::vector<geometry> all_geometries() {
    std::vector<geometry> out;
    for (std::uint32_t sector : {512u, 1024u, 2048u, 4096u, 8192u, 16384u, 32768u})
        for (std::uint32_t per_cluster = 1; per_cluster <= 128; per_cluster *= 2)
            for (int bits : {12, 16}) out.push_back({formatter::mkfs, sector, per_cluster, bits, 0, true, sector <= 8192});
    // mformat's sector sizes are 512 to 4096 bytes.
    for (std::uint32_t sector : {512u, 1024u, 2048u, 4096u})
        for (std::uint32_t per_cluster = 1; per_cluster <= 128; per_cluster *= 2)
            for (int bits : {12, 16}) out.push_back({formatter::mformat, sector, per_cluster, bits, 0, true, true});
    // A root of 224 entries ends inside a 2048- or 4096-byte sector.
    for (std::uint32_t sector : {2048u, 4096u})
        for (std::uint32_t per_cluster : {1u, 4u})
            for (bool subdirs : {true, false}) out.push_back({formatter::mkfs, sector, per_cluster, 12, 224, subdirs, true});
    return out;
}

// The clusters an image of the geometry gets: room for the files below on FAT12, a few
// more than the least a FAT16 table has.
std::uint64_t clusters_for(int bits) { return bits == 12 ? 100 : 4200; }

bool make_image(const std::string& image, const geometry& g) {
    const std::uint64_t cluster_bytes = std::uint64_t{g.sector} * g.per_cluster;
    const std::uint64_t overhead_sectors = 300;
    if (g.tool == formatter::mkfs) {
        const std::uint64_t kilobytes = (clusters_for(g.fat_bits) * cluster_bytes + overhead_sectors * g.sector) / 1024;
        std::string options = "-n GEOMETRY -S " + std::to_string(g.sector) + " -s " + std::to_string(g.per_cluster) +
                              " -F " + std::to_string(g.fat_bits);
        if (g.root_entries) options += " -r " + std::to_string(g.root_entries);
        return make_fat_image(image, static_cast<int>(kilobytes), options);
    }
    int code = 2;
    for (std::uint32_t s = 512; s < g.sector; s *= 2) ++code;
    const std::uint64_t sectors = clusters_for(g.fat_bits) * g.per_cluster + overhead_sectors;
    return fat_tool("mformat -C -i " + shell_quote(image) + " -T " + std::to_string(sectors) + " -S " +
                    std::to_string(code) + " -c " + std::to_string(g.per_cluster) + " -h 2 -s 18 -v GEOMETRY ::");
}

// The first sector of an image (the images are sparse and may be gigabytes long).
std::string boot_sector_of(const std::string& image) {
    std::ifstream f(image, std::ios::binary);
    std::string bytes(512, '\0');
    f.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

class Geometries : public ::testing::TestWithParam<geometry> {};

TEST_P(Geometries, EveryFileReadsAsMcopyGivesIt) {
    REQUIRE_FAT_TOOLS();
    const geometry& g = GetParam();
    scratch_dir dir;
    const std::string image = dir.at("disk.img");
    ASSERT_TRUE(make_image(image, g));
    const fat_layout l = layout_of(boot_sector_of(image));
    ASSERT_EQ(l.bytes_per_sector, g.sector);
    std::string error, label;
    if (l.root_entries == 0) {
        // For clusters of 2 MB and more on its largest sectors mkfs.fat leaves out the
        // root directory region: no FAT12 or FAT16 volume, and refused as one.
        ASSERT_FALSE(g.fill);
        EXPECT_FALSE(fat_check_image(image, error));
        return;
    }
    ASSERT_EQ(l.cluster_size, g.sector * g.per_cluster);
    ASSERT_EQ(l.fat12, g.fat_bits == 12);
    ASSERT_TRUE(fat_volume_label(image, label, error)) << error;
    EXPECT_EQ(label, "GEOMETRY");
    if (!g.fill) {
        std::vector<fat_entry> entries;
        ASSERT_TRUE(fat_list_dir(image, {}, entries, error)) << error;
        EXPECT_TRUE(entries.empty());
        std::uint64_t free_bytes = 0;
        ASSERT_TRUE(fat_free_space(image, free_bytes, error)) << error;
        EXPECT_EQ(free_bytes, std::uint64_t{l.cluster_count} * l.cluster_size);
        return;
    }

    // Files around the cluster size in the root, and in two levels of subdirectories.
    const std::size_t cs = l.cluster_size;
    const std::size_t sizes[] = {0, 1, cs - 1, cs, cs + 1, 2 * cs + 7};
    std::string root_files;
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        const std::string name = "F" + std::to_string(i) + ".BIN";
        write_file(dir.at(name), patterned_bytes(sizes[i], static_cast<unsigned>(i)));
        root_files += " " + shell_quote(dir.at(name));
    }
    ASSERT_TRUE(fat_tool("mcopy -m -i " + shell_quote(image) + root_files + " ::"));
    std::vector<std::vector<std::string>> paths;
    for (std::size_t i = 0; i < std::size(sizes); ++i) paths.push_back({"F" + std::to_string(i) + ".BIN"});
    if (g.subdirs) {
        ASSERT_TRUE(make_image_dir(image, "::TABLET"));
        ASSERT_TRUE(make_image_dir(image, "::TABLET/SUBDIR"));
        write_file(dir.at("T.MNU"), patterned_bytes(cs + 3, 40));
        write_file(dir.at("S.MNU"), patterned_bytes(2 * cs, 41));
        ASSERT_TRUE(copy_to_image(image, dir.at("T.MNU"), "::TABLET/T.MNU"));
        ASSERT_TRUE(copy_to_image(image, dir.at("S.MNU"), "::TABLET/SUBDIR/S.MNU"));
        paths.push_back({"TABLET", "T.MNU"});
        paths.push_back({"TABLET", "SUBDIR", "S.MNU"});
    }

    // What mcopy gives back is the oracle.
    const std::string back = dir.at("back");
    fs::create_directory(back);
    ASSERT_TRUE(fat_tool("mcopy -s -n -m -i " + shell_quote(image) + " '::*' " + shell_quote(back)));
    for (const std::vector<std::string>& path : paths) {
        std::string host = back, shown;
        for (const std::string& part : path) {
            host += "/" + part;
            shown += "\\" + part;
        }
        SCOPED_TRACE(shown);
        std::string contents;
        ASSERT_TRUE(fat_read_file(image, path, contents, error)) << error;
        EXPECT_TRUE(contents == read_file(host)) << "contents differ from mcopy's";
    }
    if (g.subdirs) {
        std::vector<fat_entry> entries;
        ASSERT_TRUE(fat_list_dir(image, {"TABLET"}, entries, error)) << error;
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].name, "SUBDIR");
        EXPECT_EQ(entries[1].name, "T.MNU");
    }
}

INSTANTIATE_TEST_SUITE_P(AllTools, Geometries, ::testing::ValuesIn(all_geometries()),
                         [](const auto& param_info) { return name_of(param_info.param); });

}  // namespace

// The other layout of a root that ends inside a sector: the data area after that sector,
// as the formatter counts it. Made by filling an image whose root fills its four sectors
// (256 entries) and then giving its boot sector 224: its files stand where the
// formatter's count puts them, and the "." entries say so.
TEST(FatImageLayout, APartRootSectorLaidOutAsTheFormatterCountsIt) {
    REQUIRE_FAT_TOOLS();
    scratch_dir dir;
    const std::string image = dir.at("disk.img");
    ASSERT_TRUE(make_fat_image(image, 1440, "-S 2048 -r 256 -F 12 -n LAYOUT"));
    ASSERT_TRUE(make_image_dir(image, "::TABLET"));
    ASSERT_TRUE(make_image_dir(image, "::TABLET/SUBDIR"));
    write_file(dir.at("A.MNU"), "tablet menu");
    write_file(dir.at("B.MNU"), "subdirectory menu");
    ASSERT_TRUE(copy_to_image(image, dir.at("A.MNU"), "::TABLET/A.MNU"));
    ASSERT_TRUE(copy_to_image(image, dir.at("B.MNU"), "::TABLET/SUBDIR/B.MNU"));
    std::string bytes = read_file(image);
    set_word(bytes, 17, 224);
    write_file(image, bytes);

    std::string error, contents;
    std::vector<fat_entry> entries;
    ASSERT_TRUE(fat_list_dir(image, {"TABLET"}, entries, error)) << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "SUBDIR");
    EXPECT_EQ(entries[1].name, "A.MNU");
    ASSERT_TRUE(fat_read_file(image, {"TABLET", "A.MNU"}, contents, error)) << error;
    EXPECT_EQ(contents, "tablet menu");
    ASSERT_TRUE(fat_read_file(image, {"TABLET", "SUBDIR", "B.MNU"}, contents, error)) << error;
    EXPECT_EQ(contents, "subdirectory menu");
}
