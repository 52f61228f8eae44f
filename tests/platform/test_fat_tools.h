// Disk images for the image reader's tests, made at test time by the real file system
// tools (mkfs.fat, mcopy, mmd), and the few raw fields the damage tests patch.
#pragma once

#include "required_tool.h"

#include <cstdint>
#include <string>

// True when mkfs.fat and the mtools are installed; the tests that need them fail
// otherwise (or skip, where TALVEX_ALLOW_SKIPS=1 allows it).
bool fat_tools_available();

#define REQUIRE_FAT_TOOLS() REQUIRE_TOOLS(fat_tools_available(), "mkfs.fat and the mtools are")

// Runs a tool's command line (stdin from /dev/null, TZ=UTC, mtools' geometry check off);
// records a test failure with its output when it fails.
bool fat_tool(const std::string& command);

// mkfs.fat -C image kilobytes, with extra options ("-n LABEL -F 12").
bool make_fat_image(const std::string& image, int kilobytes, const std::string& options);
// mcopy of a host file to a path on the image ("::DIR/NAME.EXT").
bool copy_to_image(const std::string& image, const std::string& host_file, const std::string& to);
// mmd of a directory on the image.
bool make_image_dir(const std::string& image, const std::string& dir);

// Bytes of a given length with a pattern that differs by seed and by position.
std::string patterned_bytes(std::size_t size, unsigned seed);

// The layout of an image, read from its boot sector the simple way (no checks).
struct fat_layout {
    std::uint32_t bytes_per_sector;
    std::uint32_t cluster_size;
    std::uint64_t fat_offset;
    std::uint64_t root_offset;
    std::uint32_t root_entries;
    std::uint32_t cluster_count;
    bool fat12;
};
fat_layout layout_of(const std::string& image_bytes);

// The byte offset of the root directory entry whose 11-byte stored name is given
// ("F       BIN"), or 0 when there is none.
std::uint64_t root_entry_offset(const std::string& image_bytes, const fat_layout& l,
                                const std::string& stored_name);

std::uint32_t get_word(const std::string& bytes, std::uint64_t at);
void set_word(std::string& bytes, std::uint64_t at, std::uint32_t value);
// Sets a cluster's entry in the first table.
void set_fat_entry(std::string& image_bytes, const fat_layout& l, std::uint32_t cluster,
                   std::uint32_t value);
std::uint32_t get_fat_entry(const std::string& image_bytes, const fat_layout& l, std::uint32_t cluster);
