// Single entries: existence, rename, delete, make a directory, the read-write test, and
// the DOS form of time stamps. Image drives answer the questions and refuse every change.
#include "dos_internal.h"
#include "fat_image.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

/* ---- Questions ---- */

// The entry a located name stands for on its image (no components: the root, which an
// unreadable image does not have either).
static bool image_entry(const dos_location& where, fat_entry& entry) {
    std::string error;
    return fat_stat(where.image, where.parts, entry, error);
}

bool dos_exists(const std::string& name) {
    dos_location where;
    if (name.empty() || !dos_locate(name, where)) return false;
    if (where.on_image) {
        fat_entry entry;
        return image_entry(where, entry);
    }
    struct stat st {};
    return stat(where.host.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

bool dos_is_directory(const std::string& name) {
    dos_location where;
    if (name.empty() || !dos_locate(name, where)) return false;
    if (where.on_image) {
        fat_entry entry;
        return image_entry(where, entry) && (entry.attrib & attr_directory) != 0;
    }
    struct stat st {};
    return stat(where.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool dos_can_open_read_write(const std::string& name, std::string& error) {
    dos_location where;
    if (!dos_locate_writable(name, where, error)) return false;
    if (dos_fault_strikes(dos_fault::open_read)) {
        error = std::strerror(EIO);
        return false;
    }
    // Opened as for "r+": it succeeds on nothing but an existing entry that may be
    // written, and a directory refuses it with the system's reason. The open never
    // waits (a named pipe).
    dos_anchor anchor;
    if (!dos_anchor_folder(where, anchor, error)) return false;
    int fd = open(dos_anchored(anchor, where.host).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const int saved = errno;
    dos_anchor_release(anchor);
    if (fd < 0) {
        error = std::strerror(saved);
        return false;
    }
    struct stat st {};
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    if (!regular) {
        error = std::strerror(EINVAL);
        return false;
    }
    return true;
}

/* ---- Changes ---- */

// Locates a name that is to be changed, its folder held open beneath the drive's root
// (anchor): false on a missing drive, on an image and where a link stands in the folders.
// host is the name's path through the held folder.
static bool changeable(const std::string& name, std::string& host, dos_anchor& anchor) {
    dos_location where;
    std::string error;
    if (name.empty() || !dos_locate(name, where) || where.on_image) return false;
    if (!dos_anchor_folder(where, anchor, error)) return false;
    host = dos_anchored(anchor, where.host);
    return true;
}

// The held folders go when the call is done.
struct anchors_held {
    dos_anchor one, two;
    ~anchors_held() {
        dos_anchor_release(one);
        dos_anchor_release(two);
    }
};

// As DOS had it, a rename never replaces an existing entry (so a slip cannot lose a
// file); renaming a name to itself (also in another letter case) succeeds.
bool dos_rename(const std::string& from, const std::string& to) {
    std::string src, dst;
    anchors_held held;
    if (!changeable(from, src, held.one) || !changeable(to, dst, held.two)) return false;
    struct stat a {}, b {};
    if (lstat(src.c_str(), &a) != 0) return false;
    if (lstat(dst.c_str(), &b) == 0 && !(a.st_dev == b.st_dev && a.st_ino == b.st_ino)) return false;
    if (dos_fault_strikes(dos_fault::rename)) return false;
    return std::rename(src.c_str(), dst.c_str()) == 0;
}

// Deletes a file; a directory is not deleted.
bool dos_delete(const std::string& name) {
    std::string host;
    anchors_held held;
    if (!changeable(name, host, held.one)) return false;
    struct stat st {};
    if (lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(host.c_str()) == 0;
}

bool dos_mkdir(const std::string& name) {
    std::string host;
    anchors_held held;
    if (!changeable(name, host, held.one)) return false;
    return mkdir(host.c_str(), 0777) == 0;
}

/* ---- Time stamps and names ---- */

static std::tm local_fields(long long seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm {};
    if (!localtime_r(&t, &tm)) tm = std::tm{};
    if (tm.tm_year < 80) {  // before 1980: the packed date's first day
        tm = std::tm{};
        tm.tm_year = 80;
        tm.tm_mday = 1;
    } else if (tm.tm_year > 207) {  // after 2107: its last second
        tm = std::tm{};
        tm.tm_year = 207;
        tm.tm_mon = 11;
        tm.tm_mday = 31;
        tm.tm_hour = 23;
        tm.tm_min = 59;
        tm.tm_sec = 58;
    }
    return tm;
}

unsigned dos_pack_time(long long seconds) {
    std::tm tm = local_fields(seconds);
    return static_cast<unsigned>((tm.tm_hour << 11) | (tm.tm_min << 5) | (std::min(tm.tm_sec, 59) / 2));
}

unsigned dos_pack_date(long long seconds) {
    std::tm tm = local_fields(seconds);
    return static_cast<unsigned>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

bool dos_safe_entry_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string::npos && name.find('\0') == std::string::npos;
}
