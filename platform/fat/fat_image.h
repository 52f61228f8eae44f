// Read-only access to FAT12 and FAT16 disk images (floppy images, small hard-disk
// images), for drives that TALVEX_DRIVES maps to an image file instead of a directory.
//
// Strict: every offset and cluster number is checked against the image's size; a
// cluster chain that loops, leaves the data area or reaches a cluster marked free,
// reserved or bad ends the read with an error, and so does a subdirectory that does not
// begin with a "." entry naming its own cluster. A corrupt image is a disk that cannot be
// read, never a crash, a hang or bytes of no file. Sectors of 512 to 32768 bytes; a
// root directory that ends inside a sector is read with the data area where its
// subdirectories' "." entries find it (after that sector, or, as mtools writes such
// images, after the root's last whole sector, which is also taken when no subdirectory
// tells). Images hold one file
// system from their first sector (as mkfs.fat makes them and floppies are imaged); an
// image of a partitioned disk is not read, nor is FAT32.
//
// An image's boot sector, table and directories are read once and kept while the same
// file stands under the path, unwritten: every call looks at the path (following a
// drive's link) and reads the image afresh when another file stands there or the file
// has been written since, so a drive's link may be pointed at another image between two
// calls. A few images are kept at once (fat_disks.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

struct fat_entry {
    std::string name;      // 8.3 form, "NAME.EXT" or "NAME" (as stored, upper case)
    int attrib;            // DOS attribute byte
    unsigned time;         // DOS packed time
    unsigned date;         // DOS packed date
    std::uint32_t size;
};

// The volume label: the root directory's volume-label entry, else the boot sector's
// label (trailing blanks trimmed); false when there is none or the image is unreadable.
bool fat_volume_label(const std::string& image_path, std::string& label, std::string& error);

// The entries of a directory given by its components from the root (empty: the root),
// each matched with letter case ignored. Long-name entries, deleted entries and the
// volume label are passed over; "." and ".." are kept out too, and so is every entry
// whose stored name holds a slash, a backslash or a control character, or begins with a
// blank (no name DOS makes, and no name safe to put on the host). Entries come in the
// order they are stored.
bool fat_list_dir(const std::string& image_path, const std::vector<std::string>& dir,
                  std::vector<fat_entry>& entries, std::string& error);

// The entry at a path from the root (components matched with case ignored). The empty
// path is the root itself: a directory entry with an empty name.
bool fat_stat(const std::string& image_path, const std::vector<std::string>& path,
              fat_entry& entry, std::string& error);

// The whole contents of the file at a path from the root: its cluster chain followed as
// far as the file's size needs (what the chain holds past that is not looked at); a
// chain that ends, loops, leaves the data area or reaches a free, reserved or bad
// cluster before that is an error.
bool fat_read_file(const std::string& image_path, const std::vector<std::string>& path,
                   std::string& contents, std::string& error);

// A file of an image open for reading a piece at a time: its clusters are found and
// checked whole when it opens, and each read takes its bytes straight from the image
// into the caller's buffer. It keeps the image it was opened on, even when the drive's
// disk changes meanwhile.
struct fat_file;
// The file at a path from the root; nullptr with the reason, as fat_read_file fails.
// image_st, when given, is the image's status (followed) that the caller has just taken.
std::shared_ptr<fat_file> fat_open_file(const std::string& image_path, const std::vector<std::string>& path,
                                        std::string& error, const struct stat* image_st = nullptr);
std::uint64_t fat_file_size(const fat_file& file);
// Reads the next bytes of the file into buffer, at most size: how many, 0 at its end,
// -1 (with the reason) when the image cannot be read.
long fat_read_piece(fat_file& file, void* buffer, std::size_t size, std::string& error);

// Forgets every image read so far (the tests' new run).
void fat_forget_disks();

// Free bytes of the image's file system (free clusters times cluster size).
bool fat_free_space(const std::string& image_path, std::uint64_t& bytes, std::string& error);
