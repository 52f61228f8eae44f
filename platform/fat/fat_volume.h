// The volume layer of the disk image reader (not for programs): the boot sector's
// geometry, the file allocation table, and reads of byte ranges and cluster chains,
// each checked against the image's size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The most data clusters of a FAT12 volume (one more makes it FAT16) and of a FAT16
// volume (one more makes it FAT32, which is not read).
constexpr std::uint32_t fat_max_fat12_clusters = 4084;
constexpr std::uint32_t fat_max_fat16_clusters = 65524;
// The largest sector that mkfs.fat makes.
constexpr std::uint64_t fat_max_sector_size = 32768;

// One image open for the length of one call of the reader.
struct fat_volume {
    int fd = -1;                       // the image, open read-only; closed by the destructor
    std::uint64_t image_size = 0;      // bytes in the image file
    std::uint32_t bytes_per_sector = 0;
    std::uint32_t cluster_size = 0;    // bytes per cluster
    std::uint64_t root_offset = 0;     // byte offset of the fixed root directory region
    std::uint32_t root_entries = 0;    // its capacity in 32-byte entries
    std::uint64_t data_offset = 0;     // byte offset of cluster 2
    std::uint32_t cluster_count = 0;   // data clusters: numbers 2 .. cluster_count + 1
    bool fat12 = false;                // 12-bit table entries, else 16-bit
    std::string fat;                   // the first table, entries 0 .. cluster_count + 1
    std::string boot_label;            // the boot sector's 11-byte label field, or empty
    // The loop check of the chain walks: per cluster, the number of the last walk that
    // met it, so that a walk costs its own length and no table of every cluster.
    mutable std::vector<std::uint32_t> chain_marks;
    mutable std::uint32_t chain_walk = 0;

    fat_volume() = default;
    fat_volume(const fat_volume&) = delete;
    fat_volume& operator=(const fat_volume&) = delete;
    ~fat_volume();
};

// Opens the image and checks its boot sector and geometry: FAT12 or FAT16, every region
// inside the image. False (with the error) when it is no such file system. A root region
// that ends inside a sector is laid out the way the "." entries of its subdirectories
// confirm (see fat_volume.cpp).
bool fat_open_volume(const std::string& image_path, fat_volume& vol, std::string& error);

// Reads size bytes at offset into out; false when any of them lies outside the image.
bool fat_read_bytes(const fat_volume& vol, std::uint64_t offset, std::size_t size,
                    std::string& out, std::string& error);

// The table entry of a cluster (Pre: 2 <= cluster <= cluster_count + 1).
std::uint32_t fat_table_entry(const fat_volume& vol, std::uint32_t cluster);

// True when a cluster number names a data cluster of the volume.
bool fat_is_data_cluster(const fat_volume& vol, std::uint32_t cluster);

// The clusters of the chain from first, as many as hold limit bytes (all of them when
// the chain is shorter; ended then set). False when a cluster taken lies outside the data
// area, is marked free, reserved or bad, or comes a second time. The chain is checked
// whole before anything is read from it.
bool fat_chain_clusters(const fat_volume& vol, std::uint32_t first, std::uint64_t limit,
                        std::vector<std::uint32_t>& clusters, bool& ended, std::string& error);

// Reads the cluster chain from first, at most limit bytes of it (the whole chain when
// limit is the chain's own length or more). False when a cluster that holds bytes to be
// read lies outside the data area, is marked free, reserved or bad, or comes a second
// time; when require_limit is set, also when the chain ends before limit bytes. used,
// when given, gets the clusters read, in order.
bool fat_read_chain(const fat_volume& vol, std::uint32_t first, std::uint64_t limit,
                    bool require_limit, std::string& out, std::string& error,
                    std::vector<std::uint32_t>* used = nullptr);

// True when the 32-byte entry is a "." entry (a directory entry named ".") that names
// cluster as its own.
bool fat_is_dot_entry(const std::string& entry, std::uint32_t cluster);

// Free bytes: free clusters times the cluster size.
std::uint64_t fat_free_bytes(const fat_volume& vol);

/* ---- For the tests and the fuzzer ---- */

// Where fat_read_file took a file's bytes from: the data area's offset, the cluster
// size, and the clusters in the order read.
struct fat_file_extent {
    std::uint64_t data_offset = 0;
    std::uint32_t cluster_size = 0;
    std::vector<std::uint32_t> clusters;
};
bool fat_read_file_extent(const std::string& image_path, const std::vector<std::string>& path,
                          std::string& contents, fat_file_extent& extent, std::string& error);
