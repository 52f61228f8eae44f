// FAT12 and FAT16 image reading: directories, names and paths, and the calls of
// fat_image.h. The boot sector, the table and the chains are fat_volume.cpp's.
#include "fat_image.h"

#include "fat_disks.h"
#include "fat_volume.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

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

// The letters of a name as the directory's index keeps them: upper case.
static std::string index_key(const std::string& name) {
    std::string key = name;
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return key;
}

// The root (cluster 0) or the subdirectory whose chain begins at cluster, decoded at its
// first use on the disk and kept with it.
static const fat_directory* load_directory(fat_disk& disk, std::uint32_t cluster, std::string& error) {
    if (auto kept = disk.directories.find(cluster); kept != disk.directories.end()) return kept->second.get();
    const fat_volume& vol = disk.vol;
    std::string bytes;
    bool ok = cluster == 0
        ? fat_read_bytes(vol, vol.root_offset, std::size_t{vol.root_entries} * dir_entry_size, bytes, error)
        : fat_read_chain(vol, cluster, max_directory_bytes, false, bytes, error);
    if (!ok) return nullptr;
    // A subdirectory begins with its "." entry, naming its own first cluster: anything
    // else is not the directory the entry pointing here meant.
    if (cluster != 0 && !fat_is_dot_entry(bytes, cluster)) {
        error = "the disk image is damaged: a directory does not begin with its own \".\" entry";
        return nullptr;
    }
    auto dir = std::make_unique<fat_directory>();
    decode_directory(bytes, dir->records, &dir->label);
    dir->by_name.reserve(dir->records.size());
    for (std::size_t i = 0; i < dir->records.size(); ++i) dir->by_name.emplace(index_key(dir->records[i].entry.name), i);
    const fat_directory* made = dir.get();
    disk.directories.emplace(cluster, std::move(dir));
    return made;
}

/* ---- Paths ---- */

// The first record of the name, letter case ignored.
static const dir_record* find_record(const fat_directory& dir, const std::string& name) {
    const auto found = dir.by_name.find(index_key(name));
    return found == dir.by_name.end() ? nullptr : &dir.records[found->second];
}

static bool not_found(std::string& error) {
    error = "no such file or directory on the disk image";
    return false;
}

// The first cluster of the directory named by the first `depth` components of path
// (0 for the root).
static bool find_directory(fat_disk& disk, const std::vector<std::string>& path, std::size_t depth,
                           std::uint32_t& cluster, std::string& error) {
    cluster = 0;
    for (std::size_t i = 0; i < depth; ++i) {
        const fat_directory* dir = load_directory(disk, cluster, error);
        if (!dir) return false;
        const dir_record* r = find_record(*dir, path[i]);
        if (!r) return not_found(error);
        if (!(r->entry.attrib & directory_attrib)) {
            error = "not a directory on the disk image";
            return false;
        }
        // Only ".." entries may point at the root with cluster 0, and those are kept out.
        if (!fat_is_data_cluster(disk.vol, r->cluster)) {
            error = "the disk image is damaged: a directory begins outside the file system";
            return false;
        }
        cluster = r->cluster;
    }
    return true;
}

// The record at path (Pre: path is not empty).
static bool find_path(fat_disk& disk, const std::vector<std::string>& path, dir_record& found, std::string& error) {
    std::uint32_t cluster = 0;
    if (!find_directory(disk, path, path.size() - 1, cluster, error)) return false;
    const fat_directory* dir = load_directory(disk, cluster, error);
    if (!dir) return false;
    const dir_record* r = find_record(*dir, path.back());
    if (!r) return not_found(error);
    found = *r;
    return true;
}

// The record of the file at path, checked to be a file the file system can hold.
static bool find_file(fat_disk& disk, const std::vector<std::string>& path, dir_record& found, std::string& error) {
    if (path.empty()) {
        error = "a directory, not a file, on the disk image";
        return false;
    }
    if (!find_path(disk, path, found, error)) return false;
    if (found.entry.attrib & directory_attrib) {
        error = "a directory, not a file, on the disk image";
        return false;
    }
    if (std::uint64_t{found.entry.size} > std::uint64_t{disk.vol.cluster_count} * disk.vol.cluster_size) {
        error = "the disk image is damaged: a file is larger than the file system";
        return false;
    }
    return true;
}

/* ---- The calls ---- */

bool fat_volume_label(const std::string& image_path, std::string& label, std::string& error) {
    label.clear();
    auto lock = fat_lock_disks();
    const auto disk = fat_disk_at(image_path, error);
    if (!disk) return false;
    const fat_directory* root = load_directory(*disk, 0, error);
    if (!root) return false;
    label = root->label;
    if (label.empty()) {
        bool safe = true;
        for (char c : disk->vol.boot_label) safe = safe && !unsafe_name_byte(static_cast<unsigned char>(c));
        std::string boot = safe ? trimmed(disk->vol.boot_label) : std::string();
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
    auto lock = fat_lock_disks();
    const auto disk = fat_disk_at(image_path, error);
    if (!disk) return false;
    std::uint32_t cluster = 0;
    if (!find_directory(*disk, dir, dir.size(), cluster, error)) return false;
    const fat_directory* listed = load_directory(*disk, cluster, error);
    if (!listed) return false;
    entries.reserve(listed->records.size());
    for (const dir_record& r : listed->records) entries.push_back(r.entry);
    return true;
}

bool fat_stat(const std::string& image_path, const std::vector<std::string>& path,
              fat_entry& entry, std::string& error) {
    auto lock = fat_lock_disks();
    const auto disk = fat_disk_at(image_path, error);
    if (!disk) return false;
    if (path.empty()) {
        entry = fat_entry{"", directory_attrib, 0, 0, 0};
        return true;
    }
    dir_record r;
    if (!find_path(*disk, path, r, error)) return false;
    entry = r.entry;
    return true;
}

/* ---- Files ---- */

struct fat_file {
    std::shared_ptr<const fat_disk> disk;  // the image read (kept open while the file is)
    // The file's bytes in the image, neighbouring clusters together: (offset, length).
    std::vector<std::pair<std::uint64_t, std::uint64_t>> pieces;
    std::size_t piece = 0;        // the piece read next
    std::uint64_t piece_pos = 0;  // bytes of it already read
    std::uint64_t size = 0;       // the file's size
};

static bool open_file(const std::string& image_path, const std::vector<std::string>& path, fat_file& file,
                      std::vector<std::uint32_t>* clusters_read, std::string& error,
                      const struct stat* image_st = nullptr) {
    auto lock = fat_lock_disks();
    const auto disk = fat_disk_at(image_path, error, image_st);
    if (!disk) return false;
    dir_record r;
    if (!find_file(*disk, path, r, error)) return false;
    const fat_volume& vol = disk->vol;
    std::vector<std::uint32_t> clusters;
    bool ended = false;
    if (r.entry.size > 0 && !fat_chain_clusters(vol, r.cluster, r.entry.size, clusters, ended, error)) return false;
    if (std::uint64_t{clusters.size()} * vol.cluster_size < r.entry.size) {
        error = "the disk image is damaged: a file's cluster chain is shorter than the file";
        return false;
    }
    file = fat_file{};
    std::uint64_t left = r.entry.size;
    for (std::size_t i = 0; i < clusters.size();) {
        std::size_t run = 1;
        while (i + run < clusters.size() && clusters[i + run] == clusters[i] + run) ++run;
        const std::uint64_t offset = vol.data_offset + std::uint64_t{clusters[i] - 2} * vol.cluster_size;
        const std::uint64_t length = std::min<std::uint64_t>(std::uint64_t{run} * vol.cluster_size, left);
        if (offset > vol.image_size || length > vol.image_size - offset) {
            error = "the disk image is damaged: a read falls outside it";
            return false;
        }
        file.pieces.emplace_back(offset, length);
        left -= length;
        i += run;
    }
    file.disk = disk;
    file.size = r.entry.size;
    if (clusters_read) *clusters_read = std::move(clusters);
    return true;
}

std::shared_ptr<fat_file> fat_open_file(const std::string& image_path, const std::vector<std::string>& path,
                                        std::string& error, const struct stat* image_st) {
    auto file = std::make_shared<fat_file>();
    if (!open_file(image_path, path, *file, nullptr, error, image_st)) return nullptr;
    return file;
}

std::uint64_t fat_file_size(const fat_file& file) { return file.size; }

long fat_read_piece(fat_file& file, void* buffer, std::size_t size, std::string& error) {
    char* out = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < size && file.piece < file.pieces.size()) {
        const auto [offset, length] = file.pieces[file.piece];
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - got, length - file.piece_pos));
        const ssize_t n = pread(file.disk->vol.fd, out + got, want, static_cast<off_t>(offset + file.piece_pos));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "the disk image cannot be read";
            return -1;
        }
        got += static_cast<std::size_t>(n);
        file.piece_pos += static_cast<std::uint64_t>(n);
        if (file.piece_pos == length) {
            ++file.piece;
            file.piece_pos = 0;
        }
    }
    return static_cast<long>(got);
}

// The whole contents through the reader above: read straight into the text.
static bool read_whole(fat_file& file, std::string& contents, std::string& error) {
    contents.resize(static_cast<std::size_t>(file.size));
    const long got = fat_read_piece(file, contents.data(), contents.size(), error);
    if (got < 0 || static_cast<std::uint64_t>(got) != file.size) {
        contents.clear();
        if (got >= 0) error = "the disk image cannot be read";
        return false;
    }
    return true;
}

bool fat_read_file(const std::string& image_path, const std::vector<std::string>& path,
                   std::string& contents, std::string& error) {
    contents.clear();
    fat_file file;
    return open_file(image_path, path, file, nullptr, error) && read_whole(file, contents, error);
}

bool fat_read_file_extent(const std::string& image_path, const std::vector<std::string>& path,
                          std::string& contents, fat_file_extent& extent, std::string& error) {
    contents.clear();
    extent = fat_file_extent{};
    fat_file file;
    if (!open_file(image_path, path, file, &extent.clusters, error)) return false;
    extent.data_offset = file.disk->vol.data_offset;
    extent.cluster_size = file.disk->vol.cluster_size;
    return read_whole(file, contents, error);
}

bool fat_free_space(const std::string& image_path, std::uint64_t& bytes, std::string& error) {
    bytes = 0;
    auto lock = fat_lock_disks();
    const auto disk = fat_disk_at(image_path, error);
    if (!disk) return false;
    if (!disk->free_known) {
        disk->free_bytes = fat_free_bytes(disk->vol);
        disk->free_known = true;
    }
    bytes = disk->free_bytes;
    return true;
}
