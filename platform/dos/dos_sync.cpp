// Forcing whole file systems to the disk: one syncfs for each file system a program
// wrote to, its error reported, in place of one fsync for each file.
#include "dos_internal.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The host folder nearest to host (itself, else the first folder above it) that opens.
static int open_nearest_folder(std::string host) {
    for (;;) {
        const int fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR)) return fd;
        const std::string up = dos_host_parent(host);
        if (up == host) return -1;
        host = up;
    }
}

bool dos_disk_set_add(dos_disk_set& set, const std::string& name, std::string& error) {
    try {
        dos_location where;
        if (!dos_locate_writable(name, where, error)) return false;
        const int fd = open_nearest_folder(where.host);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0) {
            error = std::strerror(errno);
            if (fd >= 0) close(fd);
            return false;
        }
        const std::uint64_t device = st.st_dev;
        if (std::find(set.devices.begin(), set.devices.end(), device) != set.devices.end()) {
            close(fd);
            return true;
        }
        set.folders.push_back(fd);
        set.devices.push_back(device);
        set.names.push_back(name);
        return true;
    } catch (const std::bad_alloc&) {
        return dos_out_of_memory(error);
    }
}

bool dos_disk_set_force(dos_disk_set& set, std::string& error, std::string& failed_name) {
    bool ok = true;
    for (std::size_t i = 0; i < set.folders.size(); ++i) {
        errno = 0;
        const bool forced = dos_fault_strikes(dos_fault::sync) ? (errno = EIO, false) : syncfs(set.folders[i]) == 0;
        if (!forced && ok) {
            ok = false;
            error = std::strerror(errno ? errno : EIO);
            failed_name = set.names[i];
        }
    }
    return ok;
}

void dos_disk_set_close(dos_disk_set& set) {
    for (int fd : set.folders) close(fd);
    set = dos_disk_set{};
}
