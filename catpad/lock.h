// The lock that tells two editors of one catalog of each other.
//
// While a catalog is open in the editor, the editor holds an advisory lock (flock) on the
// file, whatever name or link it was opened by. A second editor that finds the lock held
// opens the file to look at it only, and names the process that holds it (read from the
// system's list of locks). The lock is on the file itself, so a save, which puts a new
// file in the old one's place, takes it again on the new one.
#pragma once

#include <string>

struct catalog_lock {
    int fd = -1;           // the file held open for its lock; -1 when no lock is held
    long other_pid = 0;    // the process that held the lock when it was last refused; 0 when none or unknown
    catalog_lock() = default;
    catalog_lock(const catalog_lock&) = delete;
    catalog_lock& operator=(const catalog_lock&) = delete;
    catalog_lock(catalog_lock&& from) noexcept;
    catalog_lock& operator=(catalog_lock&& from) noexcept;
    ~catalog_lock();
};

// Takes the lock on the file of that name, in place of any held before. True when it is
// taken, and also where none can be taken at all (a file that cannot be opened, an image
// drive, a file system without locks): there is nobody to tell then. False when another
// process holds it: other_pid names it (0 when the system does not say).
bool lock_catalog(catalog_lock& lock, const std::string& name);

// Lets the lock go. Safe when none is held.
void unlock_catalog(catalog_lock& lock);

// What a refused lock means, for row 24 and for a refused save: "being edited by another
// catpad (process N)".
std::string locked_reason(const catalog_lock& lock);
