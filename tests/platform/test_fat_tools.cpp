// Disk images made by the real tools, and raw fields to patch.
#include "test_fat_tools.h"

#include <gtest/gtest.h>

#include "scratch.h"

// Wraps the command-line FAT tools for the tests and gives them raw access to an image held in a
// string. The image makers and copiers all go through fat_tool, which reports a failing command to
// the running test. layout_of decodes the boot sector first, and its result tells the entry and
// table functions where to look.
bool fat_tools_available() {
    // Static, so the shell probe runs once per process.
    static const bool available =
        run_command("PATH=$PATH:/usr/sbin:/sbin; command -v mkfs.fat && command -v mcopy && "
                    "command -v mmd && command -v mdir",
                    "/") == 0;
    return available;
}

// Arguments must arrive already quoted. The empty input keeps an mtools question from hanging the
// test, and a failure is recorded without ending it, so callers assert the result.
bool fat_tool(const std::string& command) {
    std::string out, err;
    int status = run_command("PATH=$PATH:/usr/sbin:/sbin TZ=UTC MTOOLS_SKIP_CHECK=1 " + command +
                                 " </dev/null",
                             "/", &out, &err);
    if (status != 0) ADD_FAILURE() << command << " failed (" << status << "): " << out << err;
    return status == 0;
}

bool make_fat_image(const std::string& image, int kilobytes, const std::string& options) {
    return fat_tool("mkfs.fat " + options + " -C " + shell_quote(image) + " " +
                    std::to_string(kilobytes) + " >/dev/null");
}

bool copy_to_image(const std::string& image, const std::string& host_file, const std::string& to) {
    // -D o overwrites an existing name without asking.
    return fat_tool("mcopy -m -D o -i " + shell_quote(image) + " " + shell_quote(host_file) + " " +
                    shell_quote(to));
}

bool make_image_dir(const std::string& image, const std::string& dir) {
    return fat_tool("mmd -i " + shell_quote(image) + " " + shell_quote(dir));
}

std::string patterned_bytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // The i / 509 term makes neighbouring 512-byte blocks differ; without it the pattern would
    // repeat every 256 bytes.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + seed * 37 + i / 509) & 0xFF);
    return bytes;
}

std::uint32_t get_word(const std::string& bytes, std::uint64_t at) {
    // Low byte first; the unsigned casts stop bytes from 0x80 up from extending their sign.
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

void set_word(std::string& bytes, std::uint64_t at, std::uint32_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

fat_layout layout_of(const std::string& b) {
    fat_layout l{};
    l.bytes_per_sector = get_word(b, 11);
    std::uint32_t per_cluster = static_cast<unsigned char>(b[13]);
    std::uint32_t reserved = get_word(b, 14);
    std::uint32_t copies = static_cast<unsigned char>(b[16]);
    l.root_entries = get_word(b, 17);
    std::uint32_t total = get_word(b, 19);
    // A count too large for 16 bits, such as 65536, is stored as 0 here and in full at byte 32.
    if (total == 0) total = get_word(b, 32) | get_word(b, 34) << 16;
    std::uint32_t fat_sectors = get_word(b, 22);
    l.cluster_size = l.bytes_per_sector * per_cluster;
    l.fat_offset = std::uint64_t{reserved} * l.bytes_per_sector;
    l.root_offset = std::uint64_t{reserved + copies * fat_sectors} * l.bytes_per_sector;
    // Rounded up: 224 entries take 7168 bytes, so four 2048-byte sectors.
    std::uint32_t root_sectors = (l.root_entries * 32 + l.bytes_per_sector - 1) / l.bytes_per_sector;
    std::uint32_t data = reserved + copies * fat_sectors + root_sectors;
    l.cluster_count = (total - data) / per_cluster;
    l.fat12 = l.cluster_count < 4085;
    return l;
}

std::uint64_t root_entry_offset(const std::string& b, const fat_layout& l, const std::string& stored_name) {
    for (std::uint32_t i = 0; i < l.root_entries; ++i) {
        std::uint64_t at = l.root_offset + std::uint64_t{i} * 32;
        // Attribute 0x0F marks a piece of a long name.
        if (b.compare(at, 11, stored_name) == 0 && (b[at + 11] & 0x0F) != 0x0F) return at;
    }
    // The boot sector is at 0, so no root entry can be.
    return 0;
}

// Changes the first table copy alone.
void set_fat_entry(std::string& b, const fat_layout& l, std::uint32_t cluster, std::uint32_t value) {
    if (!l.fat12) {
        set_word(b, l.fat_offset + std::uint64_t{cluster} * 2, value);
        return;
    }
    std::uint64_t at = l.fat_offset + cluster + cluster / 2;
    std::uint32_t pair = get_word(b, at);
    // Two entries share three bytes, so the neighbour's four bits are kept: cluster 5 is at byte
    // 7, and 0xABC over 0x1234 gives 0xABC4.
    pair = (cluster & 1) ? (pair & 0x000F) | (value & 0xFFF) << 4 : (pair & 0xF000) | (value & 0xFFF);
    set_word(b, at, pair);
}

std::uint32_t get_fat_entry(const std::string& b, const fat_layout& l, std::uint32_t cluster) {
    if (!l.fat12) return get_word(b, l.fat_offset + std::uint64_t{cluster} * 2);
    std::uint32_t pair = get_word(b, l.fat_offset + cluster + cluster / 2);
    return (cluster & 1) ? pair >> 4 : pair & 0xFFF;
}
