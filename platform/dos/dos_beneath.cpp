// Opening the names of a drive beneath its root: no component, however a folder is
// swapped meanwhile, takes an open outside the disk the drive holds. The root itself is
// opened as the drive map names it (it may be a link: disk sets and the link way use one).
#include "dos_internal.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Set once the system has been found to have no openat2 (an older kernel); atomic, as two
// threads of a program may open files at once.
static std::atomic<bool> openat2_missing{false};

static int open_root(const std::string& root) { return open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

// One component at a time, each folder opened without following a link; the last opened
// with flags (and O_NOFOLLOW). A link met on the way is refused with EXDEV.
static int open_by_components(int root_fd, const std::string& rel, int flags, mode_t mode) {
    int at = root_fd;
    std::size_t from = 0;
    for (;;) {
        const std::size_t slash = rel.find('/', from);
        const bool last = slash == std::string::npos;
        const std::string part = rel.substr(from, last ? std::string::npos : slash - from);
        int fd = last ? openat(at, part.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode)
                      : openat(at, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int saved = errno;
        if (fd < 0 && (saved == ELOOP || saved == ENOTDIR)) {
            struct stat st {};
            if (fstatat(at, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) saved = EXDEV;
        }
        if (fd >= 0 && last && (flags & O_PATH)) {  // O_PATH opens a link itself
            struct stat st {};
            if (fstat(fd, &st) == 0 && S_ISLNK(st.st_mode)) {
                close(fd);
                fd = -1;
                saved = EXDEV;
            }
        }
        if (at != root_fd) close(at);
        if (fd < 0 || last) {
            errno = saved;
            return fd;
        }
        at = fd;
        from = slash + 1;
    }
}

// The drive's root that the thread opened last, kept open while the same folder stands
// under its path: a writer opens one name after another beneath the same root. Each
// thread keeps its own, so that no thread closes a descriptor another is using.
struct held_root {
    std::string path;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    ~held_root() {
        if (fd >= 0) close(fd);
    }
};
static thread_local held_root last_root;

// The root's descriptor for an open beneath it: the one kept where root_st (the status of
// root the caller has just taken, followed) shows the same folder still stands there
// (kept set: it is not to be closed); else the root opened afresh, and kept where it is
// that folder.
static int root_for(const std::string& root, const struct stat* root_st, bool& kept) {
    kept = false;
    if (!root_st) return open_root(root);
    if (last_root.fd >= 0 && last_root.path == root && last_root.device == root_st->st_dev &&
        last_root.inode == root_st->st_ino) {
        kept = true;
        return last_root.fd;
    }
    const int fd = open_root(root);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_dev != root_st->st_dev || st.st_ino != root_st->st_ino) return fd;
    if (last_root.fd >= 0) close(last_root.fd);
    last_root.path = root;
    last_root.fd = fd;
    last_root.device = st.st_dev;
    last_root.inode = st.st_ino;
    kept = true;
    return fd;
}

#ifdef TALVEX_TEST_SEAMS
void dos_beneath_reset() {
    if (last_root.fd >= 0) close(last_root.fd);
    last_root = held_root{};
}
#endif

static int open_beneath(const std::string& root, const struct stat* root_st, const std::string& rel, int flags,
                        mode_t mode, dos_links links) {
    bool kept = false;
    const int root_fd = root_for(root, root_st, kept);
    if (root_fd < 0) return -1;
    int fd;
    if (rel.empty()) {
        fd = openat(root_fd, ".", flags | O_CLOEXEC, mode);
    } else if (!openat2_missing && !dos_fault_strikes(dos_fault::no_openat2)) {
        open_how how {};
        how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
        how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS | (links == dos_links::none ? RESOLVE_NO_SYMLINKS : 0);
        fd = static_cast<int>(syscall(SYS_openat2, root_fd, rel.c_str(), &how, sizeof how));
        // Missing, or refused by a sandbox that does not know it: one component at a time.
        const bool missing = fd < 0 && (errno == ENOSYS || errno == EPERM);
        if (missing && errno == ENOSYS) openat2_missing = true;
        if (missing) {
            fd = open_by_components(root_fd, rel, flags, mode);
        } else if (fd < 0 && errno == ELOOP && links == dos_links::none) {
            errno = EXDEV;  // a link on the way, which a write never follows
        }
    } else {
        fd = open_by_components(root_fd, rel, flags, mode);
    }
    const int saved = errno;
    if (!kept) close(root_fd);
    errno = saved;
    return fd;
}

int dos_open_beneath(const std::string& root, const std::string& rel, int flags, mode_t mode, dos_links links) {
    return open_beneath(root, nullptr, rel, flags, mode, links);
}

bool dos_anchor_folder(const dos_location& where, dos_anchor& anchor, std::string& error) {
    dos_anchor_release(anchor);
    const std::string folder = dos_host_parent(where.host);
    if (where.root.empty()) {  // no drive letter: the host path as it is given
        anchor.path = folder;
        return true;
    }
    if (where.rel.empty()) {  // the drive's root itself
        error = std::strerror(EISDIR);
        return false;
    }
    const std::size_t slash = where.rel.rfind('/');
    const std::string rel_folder = slash == std::string::npos ? "" : where.rel.substr(0, slash);
    anchor.fd = open_beneath(where.root, where.root_known ? &where.root_stat : nullptr, rel_folder,
                             O_PATH | O_DIRECTORY, 0, dos_links::none);
    if (anchor.fd < 0) {
        error = errno == EXDEV ? dos_link_out_reason : std::strerror(errno);
        return false;
    }
    char through[32];
    std::snprintf(through, sizeof through, "/proc/self/fd/%d", anchor.fd);
    // Whether /proc names a descriptor's folder, learnt at the first folder held.
    static std::atomic<int> proc_names_folders{-1};
    if (proc_names_folders.load() < 0) {
        struct stat by_fd {}, by_path {};
        proc_names_folders = fstat(anchor.fd, &by_fd) == 0 && stat(through, &by_path) == 0 &&
                             by_fd.st_dev == by_path.st_dev && by_fd.st_ino == by_path.st_ino;
    }
    // Without /proc the folder has still been checked to lie beneath the root, and its
    // host path is used from here on.
    anchor.path = proc_names_folders ? through : folder;
    return true;
}

void dos_anchor_release(dos_anchor& anchor) {
    if (anchor.fd >= 0) close(anchor.fd);
    anchor = dos_anchor{};
}

std::string dos_anchored(const dos_anchor& anchor, const std::string& host) {
    if (anchor.fd < 0 && anchor.path == dos_host_parent(host)) return host;
    const std::size_t slash = host.rfind('/');
    const std::string leaf = slash == std::string::npos ? host : host.substr(slash + 1);
    return anchor.path == "/" ? "/" + leaf : anchor.path + "/" + leaf;
}

bool dos_leads_out(const std::string& name) {
    dos_location where;
    if (!dos_locate(name, where) || where.on_image || where.root.empty()) return false;
    const int fd = dos_open_beneath(where.root, where.rel, O_PATH, 0, dos_links::inside);
    if (fd >= 0) {
        close(fd);
        return false;
    }
    return errno == EXDEV;
}

bool dos_link_on_way(const std::string& name, std::string& link) {
    dos_location where;
    if (!dos_locate(name, where) || where.on_image || where.root.empty()) return false;
    std::string host = where.root == "/" ? "" : where.root;
    std::string dos_name = std::string(1, dos_upper(name[0])) + ":";
    std::size_t from = 0;
    while (from < where.rel.size()) {
        std::size_t slash = where.rel.find('/', from);
        if (slash == std::string::npos) slash = where.rel.size();
        const std::string part = where.rel.substr(from, slash - from);
        host += "/" + part;
        dos_name += "\\" + part;
        struct stat st {};
        if (lstat(host.c_str(), &st) != 0) return false;
        if (S_ISLNK(st.st_mode)) {
            link = dos_name;
            return true;
        }
        from = slash + 1;
    }
    return false;
}
