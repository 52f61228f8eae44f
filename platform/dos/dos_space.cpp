// Free space of a drive, in bytes and in 64 bits: a 32-bit product of clusters, sectors
// and bytes would overflow on any disk over 2 GB.
#include "dos_internal.h"
#include "fat_image.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

// The folder drive number drive_no stands for ("." for 0); false for no such drive.
static bool drive_root_of(int drive_no, std::string& root) {
    if (drive_no == 0) {
        root.assign(1, '.');  // the current directory's file system
        return true;
    }
    return drive_no >= 1 && drive_no <= 26 && dos_drive_root(static_cast<char>('A' + drive_no - 1), root);
}

bool dos_free_space(int drive_no, std::uint64_t& bytes) {
    std::string root;
    if (!drive_root_of(drive_no, root)) return false;
    struct stat st {};
    if (stat(root.c_str(), &st) != 0) return false;
    if (S_ISREG(st.st_mode)) {
        std::string error;
        return fat_free_space(root, bytes, error);
    }
    struct statvfs vfs {};
    if (statvfs(root.c_str(), &vfs) != 0) return false;
    // Space that an ordinary user's files may take (blocks kept for root left out).
    bytes = static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
    return true;
}

bool dos_space_unit(int drive_no, std::uint64_t& unit) {
    std::string root;
    if (!drive_root_of(drive_no, root)) return false;
    struct stat st {};
    if (stat(root.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return false;
    struct statvfs vfs {};
    if (statvfs(root.c_str(), &vfs) != 0 || vfs.f_frsize == 0) return false;
    unit = static_cast<std::uint64_t>(vfs.f_frsize);
    return true;
}
