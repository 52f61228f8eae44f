// A small file system of its own for a test: a tmpfs, or an ext4 image on a loop device,
// of a given size and number of inodes, mounted on a fresh folder (the tests run as
// root), for a full disk, a disk out of inodes, a second file system, and file
// attributes (chattr). tmpfs counts every hard link as an inode; ext4 does not.
#pragma once

#include <string>

enum class disk_kind { tmpfs, ext4 };

struct small_disk {
    std::string path;   // the mount point; empty when the mount failed
    std::string image;  // the ext4 image file
    // size: "64k"; inodes: 0 for the file system's default.
    small_disk(const std::string& size, int inodes = 0, disk_kind kind = disk_kind::tmpfs);
    ~small_disk();
    small_disk(const small_disk&) = delete;
    small_disk& operator=(const small_disk&) = delete;
    // path / relative.
    std::string at(const std::string& relative) const;
};

// An ext4 disk whose own disk is a file on a small tmpfs: what it is given beyond the
// tmpfs's room fails when it is written back, as a failing disk's does, while every write
// and close before succeeds (and the file system goes on, rather than turn read-only at
// the first failure).
struct failing_disk {
    small_disk backing{"6m"};  // the tmpfs that holds the ext4 disk's image
    std::string mount_point;   // where the ext4 disk is mounted
    bool mounted = false;      // false when it could not be made
    failing_disk();
    ~failing_disk();
    failing_disk(const failing_disk&) = delete;
    failing_disk& operator=(const failing_disk&) = delete;
};

// Fills the disk's free inodes with empty files in a folder "fill" on it, leaving `keep`
// free; true when that could be done.
bool use_up_inodes(const small_disk& disk, int keep);
// Fills the free space with one file "fill.bin", leaving about `keep` bytes free.
bool use_up_space(const small_disk& disk, long keep);
