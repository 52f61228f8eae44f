// The disks the image reader keeps (not for programs): an image's geometry, table and
// decoded directories are read once while the same image stands under its path, and
// read again when it changes (another image put there, or the image written to).
#pragma once

#include "fat_image.h"
#include "fat_volume.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

// How many images are kept at once: a drive's set of disks, looked through for a label,
// is read once too.
constexpr std::size_t fat_kept_disks = 8;
// File times advance by the system's clock tick: two writes within one tick can leave the
// same times. A kept image is trusted only once it was opened this long after its last
// change, so that any write after the open shows in its times.
constexpr long fat_settle_ns = 50'000'000;

// An entry with the cluster its contents begin at.
struct dir_record {
    fat_entry entry;
    std::uint32_t cluster;
};

// One directory, decoded once.
struct fat_directory {
    std::vector<dir_record> records;                       // in the order stored
    std::unordered_map<std::string, std::size_t> by_name;  // upper-case name -> first record of that name
    std::string label;                                     // the volume-label entry (the root only), or empty
};

// What tells that the image under a path is still the one read: the file itself and the
// times it was last written and changed.
struct fat_identity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
};

// One image as read: its volume (the image kept open) and what has been decoded of it.
struct fat_disk {
    std::string path;      // the path it was opened under
    fat_identity identity; // the file it is
    timespec opened{};     // the system's clock when it was opened (coarse, as file times are)
    fat_volume vol;
    std::unordered_map<std::uint32_t, std::unique_ptr<fat_directory>> directories;  // by first cluster (0: root)
    bool free_known = false;      // free_bytes has been counted
    std::uint64_t free_bytes = 0;
};

// Every call of the image reader holds this for its length: the kept disks are shared.
std::unique_lock<std::mutex> fat_lock_disks();
// The kept disk for the image at image_path, opened and checked afresh when none is kept
// or the image there is not the one kept. Pre: the caller holds fat_lock_disks(). looked,
// when given, is the status of image_path (followed) that the caller has just taken.
std::shared_ptr<fat_disk> fat_disk_at(const std::string& image_path, std::string& error,
                                      const struct stat* looked = nullptr);
// Forgets every kept disk (a new run starts with none).
void fat_forget_disks();
