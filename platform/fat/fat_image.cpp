// FAT12 and FAT16 image reading: directories, names and paths, and the calls of
// fat_image.h. The boot sector, the table and the chains are fat_volume.cpp's.
#include "fat_image.h"

#include "fat_volume.h"

/* ---- Directory entries ---- */

constexpr std::size_t dir_entry_size = 32;
// DOS lets no directory grow past 65536 entries; a longer chain is read no further.
constexpr std::uint64_t max_directory_bytes = 65536 * dir_entry_size;

constexpr unsigned entry_end = 0x00;      // first name byte: no entry here or after
constexpr unsigned entry_deleted = 0xE5;  // first name byte: a deleted entry
constexpr unsigned entry_e5 = 0x05;       // first name byte standing for a real 0xE5
constexpr int long_name_attrib = 0x0F;    // read-only, hidden, system and volume together
constexpr int long_name_mask = 0x3F;
constexpr int volume_attrib = 0x08;
constexpr int directory_attrib = 0x10;

// An entry with the cluster its contents begin at.
struct dir_record {
    fat_entry entry;
    std::uint32_t cluster;
};

static unsigned byte_at(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]);
}
static unsigned word_at(const std::string& b, std::size_t at) {
    return byte_at(b, at) | byte_at(b, at + 1) << 8;
}

// Bytes that no DOS name may carry and that would break a path on the host: separators
// and control characters. An entry holding one is left out of the directory.
static bool unsafe_name_byte(unsigned c) {
    return c < 0x20 || c == 0x7F || c == '/' || c == '\\';
}

// A field with its trailing blanks taken off.
static std::string trimmed(const std::string& field) {
    std::size_t end = field.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : field.substr(0, end + 1);
}

// The 8.3 name of a stored entry, or empty when it is not a name to show (a name may
// not begin with a blank).
static std::string entry_name(const std::string& raw) {
    if (raw[0] == ' ') return std::string();
    std::string base = raw.substr(0, 8);
    std::string ext = raw.substr(8, 3);
    if (byte_at(base, 0) == entry_e5) base[0] = static_cast<char>(entry_deleted);
    for (char c : base + ext)
        if (unsafe_name_byte(static_cast<unsigned char>(c))) return std::string();
    base = trimmed(base);
    ext = trimmed(ext);
    if (base.empty() || base == "." || base == "..") return std::string();
    return ext.empty() ? base : base + "." + ext;
}

// The entries of a directory's bytes up to its end mark; the first volume-label entry
// goes to label when it is asked for.
static void decode_directory(const std::string& bytes, std::vector<dir_record>& records,
                             std::string* label) {
    records.clear();
    for (std::size_t at = 0; at + dir_entry_size <= bytes.size(); at += dir_entry_size) {
        std::string raw = bytes.substr(at, dir_entry_size);
        unsigned first = byte_at(raw, 0);
        if (first == entry_end) break;
        if (first == entry_deleted) continue;
        int attrib = static_cast<int>(byte_at(raw, 11));
        if ((attrib & long_name_mask) == long_name_attrib) continue;
        if (attrib & volume_attrib) {
            if (label && label->empty()) {
                std::string text = raw.substr(0, 11);
                bool safe = true;
                for (char c : text) safe = safe && !unsafe_name_byte(static_cast<unsigned char>(c));
                if (safe) *label = trimmed(text);
            }
            continue;
        }
        std::string name = entry_name(raw);
        if (name.empty()) continue;
        dir_record r;
        r.entry.name = name;
        r.entry.attrib = attrib;
        r.entry.time = word_at(raw, 22);
        r.entry.date = word_at(raw, 24);
        r.entry.size = static_cast<std::uint32_t>(word_at(raw, 28)) |
                       static_cast<std::uint32_t>(word_at(raw, 30)) << 16;
        if (attrib & directory_attrib) r.entry.size = 0;
        r.cluster = word_at(raw, 26);
        records.push_back(r);
    }
}

// The records of the root (cluster 0) or of the subdirectory whose chain begins at cluster.
static bool load_directory(const fat_volume& vol, std::uint32_t cluster,
                           std::vector<dir_record>& records, std::string* label,
                           std::string& error) {
    std::string bytes;
    bool ok = cluster == 0
        ? fat_read_bytes(vol, vol.root_offset, std::size_t{vol.root_entries} * dir_entry_size, bytes, error)
        : fat_read_chain(vol, cluster, max_directory_bytes, false, bytes, error);
    if (!ok) return false;
    // A subdirectory begins with its "." entry, naming its own first cluster: anything
    // else is not the directory the entry pointing here meant.
    if (cluster != 0 && !fat_is_dot_entry(bytes, cluster)) {
        error = "the disk image is damaged: a directory does not begin with its own \".\" entry";
        return false;
    }
    decode_directory(bytes, records, label);
    return true;
}

/* ---- Paths ---- */

static bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

static const dir_record* find_record(const std::vector<dir_record>& records, const std::string& name) {
    for (const dir_record& r : records)
        if (same_name(r.entry.name, name)) return &r;
    return nullptr;
}

static bool not_found(std::string& error) {
    error = "no such file or directory on the disk image";
    return false;
}

// The first cluster of the directory named by the first `depth` components of path
// (0 for the root).
static bool find_directory(const fat_volume& vol, const std::vector<std::string>& path,
                           std::size_t depth, std::uint32_t& cluster, std::string& error) {
    cluster = 0;
    std::vector<dir_record> records;
    for (std::size_t i = 0; i < depth; ++i) {
        if (!load_directory(vol, cluster, records, nullptr, error)) return false;
        const dir_record* r = find_record(records, path[i]);
        if (!r) return not_found(error);
        if (!(r->entry.attrib & directory_attrib)) {
            error = "not a directory on the disk image";
            return false;
        }
        // Only ".." entries may point at the root with cluster 0, and those are kept out.
        if (!fat_is_data_cluster(vol, r->cluster)) {
            error = "the disk image is damaged: a directory begins outside the file system";
            return false;
        }
        cluster = r->cluster;
    }
    return true;
}

// The record at path (Pre: path is not empty).
static bool find_path(const fat_volume& vol, const std::vector<std::string>& path,
                      dir_record& found, std::string& error) {
    std::uint32_t cluster = 0;
    if (!find_directory(vol, path, path.size() - 1, cluster, error)) return false;
    std::vector<dir_record> records;
    if (!load_directory(vol, cluster, records, nullptr, error)) return false;
    const dir_record* r = find_record(records, path.back());
    if (!r) return not_found(error);
    found = *r;
    return true;
}

/* ---- The calls ---- */

bool fat_volume_label(const std::string& image_path, std::string& label, std::string& error) {
    label.clear();
    fat_volume vol;
    if (!fat_open_volume(image_path, vol, error)) return false;
    std::vector<dir_record> records;
    if (!load_directory(vol, 0, records, &label, error)) return false;
    if (label.empty()) {
        bool safe = true;
        for (char c : vol.boot_label) safe = safe && !unsafe_name_byte(static_cast<unsigned char>(c));
        std::string boot = safe ? trimmed(vol.boot_label) : std::string();
        // mkfs leaves this text in the boot sector of a disk given no label.
        if (boot != "NO NAME") label = boot;
    }
    if (label.empty()) {
        error = "the disk has no volume label";
        return false;
    }
    return true;
}

bool fat_list_dir(const std::string& image_path, const std::vector<std::string>& dir,
                  std::vector<fat_entry>& entries, std::string& error) {
    entries.clear();
    fat_volume vol;
    if (!fat_open_volume(image_path, vol, error)) return false;
    std::uint32_t cluster = 0;
    if (!find_directory(vol, dir, dir.size(), cluster, error)) return false;
    std::vector<dir_record> records;
    if (!load_directory(vol, cluster, records, nullptr, error)) return false;
    for (const dir_record& r : records) entries.push_back(r.entry);
    return true;
}

bool fat_stat(const std::string& image_path, const std::vector<std::string>& path,
              fat_entry& entry, std::string& error) {
    fat_volume vol;
    if (!fat_open_volume(image_path, vol, error)) return false;
    if (path.empty()) {
        entry = fat_entry{"", directory_attrib, 0, 0, 0};
        return true;
    }
    dir_record r;
    if (!find_path(vol, path, r, error)) return false;
    entry = r.entry;
    return true;
}

bool fat_read_file(const std::string& image_path, const std::vector<std::string>& path,
                   std::string& contents, std::string& error) {
    fat_file_extent extent;
    return fat_read_file_extent(image_path, path, contents, extent, error);
}

bool fat_read_file_extent(const std::string& image_path, const std::vector<std::string>& path,
                          std::string& contents, fat_file_extent& extent, std::string& error) {
    contents.clear();
    extent = fat_file_extent{};
    fat_volume vol;
    if (!fat_open_volume(image_path, vol, error)) return false;
    if (path.empty()) {
        error = "a directory, not a file, on the disk image";
        return false;
    }
    dir_record r;
    if (!find_path(vol, path, r, error)) return false;
    if (r.entry.attrib & directory_attrib) {
        error = "a directory, not a file, on the disk image";
        return false;
    }
    if (std::uint64_t{r.entry.size} > std::uint64_t{vol.cluster_count} * vol.cluster_size) {
        error = "the disk image is damaged: a file is larger than the file system";
        return false;
    }
    extent.data_offset = vol.data_offset;
    extent.cluster_size = vol.cluster_size;
    return fat_read_chain(vol, r.cluster, r.entry.size, true, contents, error, &extent.clusters);
}

bool fat_free_space(const std::string& image_path, std::uint64_t& bytes, std::string& error) {
    bytes = 0;
    fat_volume vol;
    if (!fat_open_volume(image_path, vol, error)) return false;
    bytes = fat_free_bytes(vol);
    return true;
}
