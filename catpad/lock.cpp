// The lock on an open catalog.
#include "lock.h"

#include "handles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

catalog_lock::catalog_lock(catalog_lock&& from) noexcept
    : fd(std::exchange(from.fd, -1)), other_pid(std::exchange(from.other_pid, 0)) {}

catalog_lock& catalog_lock::operator=(catalog_lock&& from) noexcept {
    if (this != &from) {
        unlock_catalog(*this);
        fd = std::exchange(from.fd, -1);
        other_pid = std::exchange(from.other_pid, 0);
    }
    return *this;
}

catalog_lock::~catalog_lock() { unlock_catalog(*this); }

void unlock_catalog(catalog_lock& lock) {
    if (lock.fd >= 0) close(lock.fd);
    lock.fd = -1;
}

// The process that holds a flock on the file open as fd, from the system's list of locks
// ("1: FLOCK  ADVISORY  WRITE 1234 fe:00:5309127 0 EOF"); 0 when the list does not say.
static long lock_holder(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return 0;
    std::FILE* locks = std::fopen("/proc/locks", "re");
    if (!locks) return 0;
    long holder = 0;
    char kind[16], mode[16], access[16];
    long pid;
    unsigned dev_major, dev_minor;
    unsigned long inode;
    char text[256];
    while (holder == 0 && std::fgets(text, sizeof text, locks)) {
        // Waiters are listed with "->" before their kind and hold nothing.
        if (std::sscanf(text, "%*d: %15s %15s %15s %ld %x:%x:%lu", kind, mode, access, &pid, &dev_major, &dev_minor,
                        &inode) != 7)
            continue;
        if (std::string(kind) == "FLOCK" && inode == st.st_ino && dev_major == major(st.st_dev) &&
            dev_minor == minor(st.st_dev))
            holder = pid;
    }
    std::fclose(locks);
    return holder;
}

bool lock_catalog(catalog_lock& lock, const std::string& name) {
    unlock_catalog(lock);
    lock.other_pid = 0;
    int fd;
    {
        reader_handle file;
        std::string error;
        if (!dos_open_read(name, file.reader, error)) return true;
        // A descriptor of its own is kept for the lock; the reader goes.
        fd = file.reader.fd >= 0 ? fcntl(file.reader.fd, F_DUPFD_CLOEXEC, 0) : -1;
    }
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lock.fd = fd;
        return true;
    }
    bool held = errno == EWOULDBLOCK;
    if (held) lock.other_pid = lock_holder(fd);
    close(fd);
    return !held;
}

std::string locked_reason(const catalog_lock& lock) {
    std::string reason = "being edited by another catpad";
    if (lock.other_pid > 0) reason += " (process " + std::to_string(lock.other_pid) + ")";
    return reason;
}
