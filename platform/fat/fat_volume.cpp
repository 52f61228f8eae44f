// The volume layer of the disk image reader: boot sector, allocation table, chains.
#include "fat_volume.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

/* ---- Little-endian fields ---- */

static unsigned byte_at(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]);
}
static unsigned word_at(const std::string& b, std::size_t at) {
    return byte_at(b, at) | byte_at(b, at + 1) << 8;
}
static std::uint32_t long_at(const std::string& b, std::size_t at) {
    return word_at(b, at) | static_cast<std::uint32_t>(word_at(b, at + 2)) << 16;
}

/* ---- Opening ---- */

// The boot sector's fields that the reader uses; the rest (heads, tracks, serial
// number) play no part in finding the files.
constexpr std::size_t boot_sector_size = 512;
constexpr std::size_t dir_entry_size = 32;
constexpr unsigned extended_boot_signature = 0x29;
constexpr std::size_t boot_label_offset = 43;
constexpr std::size_t label_size = 11;

fat_volume::~fat_volume() {
    if (fd >= 0) close(fd);
}

static bool power_of_two(std::uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

static bool not_fat(std::string& error) {
    error = "the disk image holds no FAT12 or FAT16 file system";
    return false;
}

// Where the root ends and the data area begins.
struct fat_layout {
    std::uint32_t root_entries = 0;
    std::uint64_t data_offset = 0;
    std::uint32_t cluster_count = 0;
};

static void use_layout(fat_volume& vol, const fat_layout& l) {
    vol.root_entries = l.root_entries;
    vol.data_offset = l.data_offset;
    vol.cluster_count = l.cluster_count;
}

// The number of the root's subdirectories (of the first few looked at) whose first
// cluster begins with a "." entry naming that cluster, when the data area lies as the
// volume now says.
constexpr std::size_t layout_probes = 16;
static int dot_entries_found(const fat_volume& vol, const std::string& root) {
    int found = 0;
    std::size_t probed = 0;
    std::string first;
    std::string ignored;
    for (std::size_t at = 0; at + dir_entry_size <= root.size() && probed < layout_probes; at += dir_entry_size) {
        const unsigned name0 = byte_at(root, at);
        if (name0 == 0x00) break;
        const unsigned attrib = byte_at(root, at + 11);
        if (name0 == 0xE5 || name0 == '.' || (attrib & 0x3F) == 0x0F || (attrib & 0x18) != 0x10) continue;
        const std::uint32_t cluster = word_at(root, at + 26);
        ++probed;
        if (!fat_is_data_cluster(vol, cluster)) continue;
        const std::uint64_t offset = vol.data_offset + std::uint64_t{cluster - 2} * vol.cluster_size;
        if (fat_read_bytes(vol, offset, dir_entry_size, first, ignored) && fat_is_dot_entry(first, cluster)) ++found;
    }
    return found;
}

// Pre: the volume is set up for the formatter's layout. Takes the layout whose "."
// entries name their clusters; with no subdirectory to tell, or as many found either
// way, the layout of mtools, the only tool that writes into such images.
static bool choose_layout(fat_volume& vol, const fat_layout& formatter, const fat_layout& whole_sectors,
                          std::string& error) {
    std::string root;
    if (!fat_read_bytes(vol, vol.root_offset, std::size_t{formatter.root_entries} * dir_entry_size, root, error))
        return false;
    const int by_formatter = dot_entries_found(vol, root);
    use_layout(vol, whole_sectors);
    const int by_whole_sectors = dot_entries_found(vol, root);
    if (by_formatter > by_whole_sectors) use_layout(vol, formatter);
    return true;
}

bool fat_is_dot_entry(const std::string& entry, std::uint32_t cluster) {
    return entry.size() >= dir_entry_size && entry.compare(0, 11, ".          ") == 0 &&
           (byte_at(entry, 11) & 0x10) != 0 && word_at(entry, 26) == cluster;
}

bool fat_open_volume(const std::string& image_path, fat_volume& vol, std::string& error) {
    // Non-blocking, so that a named pipe put where the image should be cannot hold the
    // open; anything but a regular file or a block device is refused next.
    vol.fd = open(image_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (vol.fd < 0) {
        error = "the disk image cannot be opened";
        return false;
    }
    struct stat st {};
    if (fstat(vol.fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        error = "the disk image is not a file";
        return false;
    }
    off_t end = lseek(vol.fd, 0, SEEK_END);
    if (end < 0) {
        error = "the disk image cannot be read";
        return false;
    }
    vol.image_size = static_cast<std::uint64_t>(end);

    std::string boot;
    if (!fat_read_bytes(vol, 0, boot_sector_size, boot, error)) return not_fat(error);

    const std::uint64_t bytes_per_sector = word_at(boot, 11);
    const std::uint64_t sectors_per_cluster = byte_at(boot, 13);
    const std::uint64_t reserved = word_at(boot, 14);
    const std::uint64_t fat_copies = byte_at(boot, 16);
    const std::uint64_t root_entries = word_at(boot, 17);
    const std::uint64_t total16 = word_at(boot, 19);
    const unsigned media = byte_at(boot, 21);
    const std::uint64_t fat_sectors = word_at(boot, 22);
    const std::uint64_t total32 = long_at(boot, 32);
    const std::uint64_t total = total16 != 0 ? total16 : total32;

    // A FAT32 volume has no fixed root region and keeps its table size elsewhere: both
    // zero fields reject it here along with nonsense. Sectors go up to the largest that
    // mkfs.fat makes.
    if (bytes_per_sector < 512 || bytes_per_sector > fat_max_sector_size || !power_of_two(bytes_per_sector) ||
        !power_of_two(sectors_per_cluster) || reserved == 0 || fat_copies == 0 ||
        root_entries == 0 || fat_sectors == 0 || total == 0 ||
        !(media == 0xF0 || media >= 0xF8))
        return not_fat(error);

    // A root region that ends inside a sector has two layouts: the data area after that
    // sector (as the formatter counts it), or after the last whole sector of the root (as
    // mtools, the tool that fills such images, counts it). Both are set up; the
    // directories' "." entries choose between them below.
    const std::uint64_t root_bytes = root_entries * dir_entry_size;
    const std::uint64_t whole_root_sectors = root_bytes / bytes_per_sector;
    const bool part_sector = root_bytes % bytes_per_sector != 0;
    fat_layout layouts[2];
    int usable = 0;
    for (std::uint64_t root_sectors : {whole_root_sectors + (part_sector ? 1 : 0), whole_root_sectors}) {
        if (usable == 1 && !part_sector) break;
        const std::uint64_t data_sector = reserved + fat_copies * fat_sectors + root_sectors;
        if (root_sectors == 0 || data_sector >= total) continue;
        const std::uint64_t clusters = (total - data_sector) / sectors_per_cluster;
        if (clusters == 0 || clusters > fat_max_fat16_clusters) continue;
        fat_layout& l = layouts[usable++];
        l.root_entries = static_cast<std::uint32_t>(
            root_sectors * bytes_per_sector >= root_bytes ? root_entries : root_sectors * bytes_per_sector / dir_entry_size);
        l.data_offset = data_sector * bytes_per_sector;
        l.cluster_count = static_cast<std::uint32_t>(clusters);
    }
    if (usable == 0) return not_fat(error);
    // The table's kind follows from the formatter's count of clusters.
    const bool fat12 = layouts[0].cluster_count <= fat_max_fat12_clusters;
    if (usable == 2 && (layouts[1].cluster_count <= fat_max_fat12_clusters) != fat12) usable = 1;

    vol.bytes_per_sector = static_cast<std::uint32_t>(bytes_per_sector);
    vol.cluster_size = static_cast<std::uint32_t>(bytes_per_sector * sectors_per_cluster);
    vol.root_offset = (reserved + fat_copies * fat_sectors) * bytes_per_sector;
    vol.fat12 = fat12;

    // The table must hold an entry for every cluster of either layout.
    std::uint32_t most_clusters = layouts[0].cluster_count;
    if (usable == 2 && layouts[1].cluster_count > most_clusters) most_clusters = layouts[1].cluster_count;
    const std::uint64_t entries = std::uint64_t{most_clusters} + 2;
    const std::uint64_t table_bytes = vol.fat12 ? (entries * 3 + 1) / 2 : entries * 2;
    if (table_bytes > fat_sectors * bytes_per_sector) return not_fat(error);

    // Every sector the file system claims must be in the image; a shorter image is a
    // truncated copy of the disk.
    if (total * bytes_per_sector > vol.image_size) {
        error = "the disk image is shorter than its file system";
        return false;
    }
    if (!fat_read_bytes(vol, reserved * bytes_per_sector, table_bytes, vol.fat, error))
        return false;
    use_layout(vol, layouts[0]);
    if (usable == 2 && !choose_layout(vol, layouts[0], layouts[1], error)) return false;

    vol.boot_label.clear();
    if (byte_at(boot, 38) == extended_boot_signature)
        vol.boot_label = boot.substr(boot_label_offset, label_size);
    return true;
}

/* ---- Reading ---- */

bool fat_read_bytes(const fat_volume& vol, std::uint64_t offset, std::size_t size,
                    std::string& out, std::string& error) {
    out.clear();
    if (offset > vol.image_size || size > vol.image_size - offset) {
        error = "the disk image is damaged: a read falls outside it";
        return false;
    }
    out.resize(size);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = pread(vol.fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out.clear();
            error = "the disk image cannot be read";
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

/* ---- The allocation table ---- */

// Entry values: 0 free, 1 reserved, the numbers of data clusters, reserved values up to
// the bad-cluster mark (0xFF7 or 0xFFF7), and from the end mark up: end of chain.
static std::uint32_t end_mark(const fat_volume& vol) { return vol.fat12 ? 0xFF8 : 0xFFF8; }

bool fat_is_data_cluster(const fat_volume& vol, std::uint32_t cluster) {
    return cluster >= 2 && cluster <= vol.cluster_count + 1;
}

std::uint32_t fat_table_entry(const fat_volume& vol, std::uint32_t cluster) {
    if (!vol.fat12) return word_at(vol.fat, std::size_t{cluster} * 2);
    // Two 12-bit entries share three bytes: the even one takes the low bits.
    std::size_t at = std::size_t{cluster} + cluster / 2;
    unsigned pair = word_at(vol.fat, at);
    return (cluster & 1) ? pair >> 4 : pair & 0xFFF;
}

// True when a table entry marks its cluster as part of a chain: the next cluster's
// number, or an end mark. Free (0), reserved (1, and the values between the last
// cluster and the bad mark) and bad clusters hold no file's bytes.
static bool in_use(const fat_volume& vol, std::uint32_t entry) {
    return entry >= end_mark(vol) || fat_is_data_cluster(vol, entry);
}

// The clusters of the chain from first, as many as hold limit bytes (all of them when
// the chain is shorter). Every cluster taken must lie in the data area and be marked in
// use, and the chain may not loop. A chain is checked whole before anything is read from
// it, so that a damaged one costs no reading and no memory.
bool fat_chain_clusters(const fat_volume& vol, std::uint32_t first, std::uint64_t limit,
                           std::vector<std::uint32_t>& clusters, bool& ended, std::string& error) {
    clusters.clear();
    ended = false;
    // A new walk number marks this walk's clusters; when the numbers wrap round, every
    // mark is cleared once.
    if (vol.chain_marks.size() != std::size_t{vol.cluster_count} + 2 || ++vol.chain_walk == 0) {
        vol.chain_marks.assign(std::size_t{vol.cluster_count} + 2, 0);
        vol.chain_walk = 1;
    }
    std::uint64_t wanted = limit / vol.cluster_size + (limit % vol.cluster_size != 0);
    std::uint32_t cluster = first;
    while (clusters.size() < wanted) {
        if (!fat_is_data_cluster(vol, cluster)) {
            error = "the disk image is damaged: a cluster chain leaves the file system";
            return false;
        }
        if (vol.chain_marks[cluster] == vol.chain_walk) {
            error = "the disk image is damaged: a cluster chain loops";
            return false;
        }
        vol.chain_marks[cluster] = vol.chain_walk;
        std::uint32_t next = fat_table_entry(vol, cluster);
        if (!in_use(vol, next)) {
            error = "the disk image is damaged: a cluster chain runs into a free, reserved or bad cluster";
            return false;
        }
        clusters.push_back(cluster);
        if (clusters.size() == wanted) break;
        if (next >= end_mark(vol)) {
            ended = true;
            break;
        }
        cluster = next;
    }
    return true;
}

bool fat_read_chain(const fat_volume& vol, std::uint32_t first, std::uint64_t limit,
                    bool require_limit, std::string& out, std::string& error,
                    std::vector<std::uint32_t>* used) {
    out.clear();
    if (used) used->clear();
    if (limit == 0) return true;
    std::vector<std::uint32_t> clusters;
    bool ended = false;
    if (!fat_chain_clusters(vol, first, limit, clusters, ended, error)) return false;
    std::uint64_t have = std::uint64_t{clusters.size()} * vol.cluster_size;
    if (have < limit && require_limit) {
        error = "the disk image is damaged: a file's cluster chain is shorter than the file";
        return false;
    }
    std::uint64_t total = have < limit ? have : limit;
    out.reserve(static_cast<std::size_t>(total));

    // Neighbouring clusters are read in one piece.
    std::string piece;
    std::size_t i = 0;
    while (i < clusters.size()) {
        std::size_t run = 1;
        while (i + run < clusters.size() && clusters[i + run] == clusters[i] + run) ++run;
        std::uint64_t offset = vol.data_offset + std::uint64_t{clusters[i] - 2} * vol.cluster_size;
        std::uint64_t size = std::uint64_t{run} * vol.cluster_size;
        if (size > total - out.size()) size = total - out.size();
        if (!fat_read_bytes(vol, offset, static_cast<std::size_t>(size), piece, error)) {
            out.clear();
            return false;
        }
        out += piece;
        i += run;
    }
    if (used) *used = std::move(clusters);
    return true;
}

std::uint64_t fat_free_bytes(const fat_volume& vol) {
    std::uint64_t free_clusters = 0;
    for (std::uint32_t c = 2; c <= vol.cluster_count + 1; ++c)
        if (fat_table_entry(vol, c) == 0) ++free_clusters;
    return free_clusters * vol.cluster_size;
}
