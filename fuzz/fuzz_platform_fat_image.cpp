// Fuzzes the disk image reader: every call on an image of arbitrary bytes, walking the
// tree that the image claims to hold.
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

namespace {

constexpr off_t extended_size = 16 * 1024 * 1024;
constexpr int max_depth = 4;              // levels of subdirectories walked
constexpr std::size_t max_per_dir = 32;   // entries of one directory visited

// The image lives in an anonymous memory file, named through /proc for the reader.
int image_fd = -1;
std::string image_path;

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
            if (fat_read_file(image_path, path, contents, error) &&
                (!stated || contents.size() != found.size))
                __builtin_trap();  // a read that succeeds gives the whole file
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
