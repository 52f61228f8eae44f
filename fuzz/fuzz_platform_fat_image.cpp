// Fuzzes the disk image reader: every call on an image of arbitrary bytes, walking the
// tree that the image claims to hold. Every file read is checked byte for byte against
// the image itself: each byte comes from a cluster of the data area, in the file's chain,
// marked in use, and the chain holds exactly as many clusters as the file's size needs.
//
// Input: one control byte, then the image. Control bit 0 set: the image file is
// extended with zero bytes to 16 MB, so that the first 64 KB of a floppy or a small
// hard-disk image (boot sector, tables, root) can be fuzzed with the rest of the disk
// present; clear: the image is exactly the bytes given, truncation and all.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "fat_image.h"
#include "fat_testing.h"
#include "fat_volume.h"

namespace {

constexpr off_t extended_size = 16 * 1024 * 1024;
constexpr int max_depth = 4;              // levels of subdirectories walked
constexpr std::size_t max_per_dir = 32;   // entries of one directory visited

// The image lives in an anonymous memory file, named through /proc for the reader.
int image_fd = -1;
std::string image_path;

// The image's bytes as the fuzzer wrote them (zeros past them when extended).
std::vector<std::uint8_t> image_bytes;

unsigned raw_byte(std::uint64_t at) { return at < image_bytes.size() ? image_bytes[at] : 0; }
unsigned raw_word(std::uint64_t at) { return raw_byte(at) | raw_byte(at + 1) << 8; }

// The geometry the boot sector gives, worked out here on its own, for both places the
// data area may begin when the root ends inside a sector.
struct raw_geometry {
    std::uint64_t fat_offset, bytes_per_sector, sectors_per_cluster, total, first_data_sectors[2];
};

raw_geometry geometry_of_image() {
    raw_geometry g{};
    g.bytes_per_sector = raw_word(11);
    g.sectors_per_cluster = raw_byte(13);
    const std::uint64_t reserved = raw_word(14), copies = raw_byte(16), root_entries = raw_word(17),
                        fat_sectors = raw_word(22);
    g.total = raw_word(19) != 0 ? raw_word(19) : (raw_word(32) | std::uint64_t{raw_word(34)} << 16);
    g.fat_offset = reserved * g.bytes_per_sector;
    const std::uint64_t root_bytes = root_entries * 32;
    const std::uint64_t before_root = reserved + copies * fat_sectors;
    g.first_data_sectors[0] = before_root + (root_bytes + g.bytes_per_sector - 1) / g.bytes_per_sector;
    g.first_data_sectors[1] = before_root + root_bytes / g.bytes_per_sector;
    return g;
}

// Pre: the read succeeded. Traps unless every byte handed out is one the chain rules allow.
void check_read(const std::string& contents, const fat_file_extent& extent, std::uint32_t size) {
    if (contents.size() != size) __builtin_trap();
    const raw_geometry g = geometry_of_image();
    const std::uint64_t cluster_size = g.bytes_per_sector * g.sectors_per_cluster;
    if (extent.cluster_size != cluster_size || cluster_size == 0) __builtin_trap();
    int layout = -1;
    for (int i = 0; i < 2; ++i)
        if (extent.data_offset == g.first_data_sectors[i] * g.bytes_per_sector) layout = i;
    if (layout < 0) __builtin_trap();
    const std::uint64_t clusters = (g.total - g.first_data_sectors[layout]) / g.sectors_per_cluster;
    const std::uint64_t formatter_clusters = (g.total - g.first_data_sectors[0]) / g.sectors_per_cluster;
    const bool fat12 = (g.first_data_sectors[0] < g.total ? formatter_clusters : clusters) <= 4084;
    const std::uint32_t end_mark = fat12 ? 0xFF8 : 0xFFF8;
    auto entry_of = [&](std::uint32_t c) -> std::uint32_t {
        if (!fat12) return raw_word(g.fat_offset + std::uint64_t{c} * 2);
        const unsigned pair = raw_word(g.fat_offset + c + c / 2);
        return (c & 1) ? pair >> 4 : pair & 0xFFF;
    };
    auto data_cluster = [&](std::uint32_t c) { return c >= 2 && c <= clusters + 1; };
    if (extent.clusters.size() != (size + cluster_size - 1) / cluster_size) __builtin_trap();
    std::vector<std::uint32_t> seen;
    for (std::size_t i = 0; i < extent.clusters.size(); ++i) {
        const std::uint32_t c = extent.clusters[i];
        if (!data_cluster(c)) __builtin_trap();
        for (std::uint32_t earlier : seen)
            if (earlier == c) __builtin_trap();
        seen.push_back(c);
        const std::uint32_t next = entry_of(c);
        if (!(next >= end_mark || data_cluster(next))) __builtin_trap();  // free, reserved or bad
        if (i + 1 < extent.clusters.size() && next != extent.clusters[i + 1]) __builtin_trap();
        const std::uint64_t from = extent.data_offset + std::uint64_t{c - 2} * cluster_size;
        for (std::uint64_t k = 0; k < cluster_size && i * cluster_size + k < size; ++k)
            if (static_cast<unsigned char>(contents[i * cluster_size + k]) != raw_byte(from + k)) __builtin_trap();
    }
}

void walk(std::vector<std::string>& path, int depth) {
    std::vector<fat_entry> entries;
    std::string error;
    if (!fat_list_dir(image_path, path, entries, error)) return;
    std::size_t visited = 0;
    for (const fat_entry& e : entries) {
        if (++visited > max_per_dir) break;
        path.push_back(e.name);
        // A damaged directory may hold one name twice: a path leads to the first.
        fat_entry found;
        bool stated = fat_stat(image_path, path, found, error);
        if (e.attrib & 0x10) {
            if (depth < max_depth) walk(path, depth + 1);
        } else {
            std::string contents;
            fat_file_extent extent;
            if (fat_read_file_extent(image_path, path, contents, extent, error)) {
                if (!stated) __builtin_trap();  // a file read is one that exists
                check_read(contents, extent, found.size);
            }
        }
        path.pop_back();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (image_fd < 0) {
        image_fd = memfd_create("fat-image", 0);
        if (image_fd < 0) return 0;
        image_path = "/proc/self/fd/" + std::to_string(image_fd);
    }
    if (size == 0) return 0;
    const bool extend = data[0] & 1;
    if (ftruncate(image_fd, 0) != 0) return 0;
    std::size_t done = 0;
    while (done < size - 1) {
        ssize_t n = pwrite(image_fd, data + 1 + done, size - 1 - done, static_cast<off_t>(done));
        if (n <= 0) return 0;
        done += static_cast<std::size_t>(n);
    }
    if (extend && static_cast<off_t>(size - 1) < extended_size && ftruncate(image_fd, extended_size) != 0)
        return 0;
    image_bytes.assign(data + 1, data + size);

    std::string error, label;
    std::uint64_t free_bytes = 0;
    fat_check_image(image_path, error);
    fat_volume_label(image_path, label, error);
    fat_free_space(image_path, free_bytes, error);
    fat_entry root;
    fat_stat(image_path, {}, root, error);
    std::vector<std::string> path;
    walk(path, 0);
    return 0;
}
