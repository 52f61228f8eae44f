// Pieces of the DOS file services shared between their source files (not for programs).
#pragma once

#include "dos_break.h"
#include "dos_case.h"
#include "dos_testing.h"  // the fault kinds the services check
#include "dosfs.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

// Both separate the components of a DOS name.
inline bool dos_is_separator(char c) { return c == '\\' || c == '/'; }


// The reason given when a name's drive letter names no drive.
inline constexpr const char* no_such_drive = "no such drive";

/* ---- Where a name lies ---- */

// A DOS name resolved to the place it stands for: a host path, or a path inside a disk
// image (a drive mapped to a regular file).
struct dos_location {
    bool on_image = false;
    std::string host;                // host path (when not on an image)
    std::string image;               // host path of the image file (when on an image)
    std::vector<std::string> parts;  // components from the image's root (when on an image)
    bool drive_root = false;         // the name is the root of a drive given by its letter
    // For a name with a drive letter on a directory drive: the drive's root as the map
    // names it, and the components from it ('/' between them; empty for the root), so
    // that the name can be opened beneath the root. root is empty for any other name.
    std::string root;
    std::string rel;
    // The status of the drive's root (or image file) as resolution found it, followed
    // (root_known unset where it could not be taken), so that a caller need not look again.
    bool root_known = false;
    struct stat root_stat {};
    // What stood under host when it was resolved (host only), so that a caller about to
    // write there need not look again: when final_known, final_exists tells whether an
    // entry stands there and final_stat (not following a link) what it is.
    bool final_known = false;
    bool final_exists = false;
    struct stat final_stat {};
};

// Resolves a DOS name (drive map, separators, letter case); false when its drive does
// not exist. Components that do not exist keep the case they were given, so the last
// one (or more) need not exist.
bool dos_locate(const std::string& name, dos_location& where);

// The same, giving the reason in error when the drive does not exist.
bool dos_locate(const std::string& name, dos_location& where, std::string& error);

// The same for a name that is to be written: an image drive, being read-only, fails too.
bool dos_locate_writable(const std::string& name, dos_location& where, std::string& error);
// The same, where a name with a drive letter leaves its last component unlooked at as
// dos_locate_to_read does: for a writer that looks at it itself, through the folder it holds.
bool dos_locate_to_write(const std::string& name, dos_location& where, std::string& error);

// The same for a name that is to be opened for reading: the last component is not
// looked at where the directory's listing tells its name (the open that follows looks),
// so final_known may stay false.
bool dos_locate_to_read(const std::string& name, dos_location& where, std::string& error);

// The host path a name stands for where every component is taken as it is given, as
// resolution takes each one that exists under its exact name; false for a missing drive
// and for a name with "." or ".." components (which resolution takes lexically). No look
// at the disk: a caller that opens the path and finds it there needs no resolution, and
// one that does not resolves the name. On an image drive the path names nothing.
// root and rel, when given, are filled as dos_location's are.
bool dos_exact_host(const std::string& name, std::string& host, std::string* root = nullptr,
                    std::string* rel = nullptr);

// The host path or image file of the disk that drive letter `letter` ('A' to 'Z') holds
// now, read from TALVEX_DRIVES now (dos_drives.cpp); false when the drive does not exist.
bool dos_drive_root(char letter, std::string& root);

/* ---- Beneath a drive's root ---- */

// What a name opened beneath its drive's root may pass through.
enum class dos_links {
    none,    // no symbolic link at all (a name to be written): each folder is what it is named
    inside,  // links that stay beneath the root (a name to be read); one leading out is refused
};
// Opens rel (components separated by '/', no "." or "..") beneath the host folder root,
// with open's flags and mode; root itself may be a link. -1 with errno; EXDEV where a
// link stands that the rule refuses. Uses openat2 where the system has it, else one
// component at a time without following links (any link is refused then).
int dos_open_beneath(const std::string& root, const std::string& rel, int flags, mode_t mode, dos_links links);

// The folder of a name to be written, held open: fd is the folder opened beneath its
// drive's root with no link on the way, and path a host path that names that very
// folder however the names above it change (through /proc/self/fd, where the system
// has it). A name without a drive letter gets its host folder as it stands (fd -1).
struct dos_anchor {
    int fd = -1;
    std::string path;
};
// False with the reason (dos_link_out_reason for a link on the way) when the folder
// cannot be opened so.
bool dos_anchor_folder(const dos_location& where, dos_anchor& anchor, std::string& error);
void dos_anchor_release(dos_anchor& anchor);
// The host path of host's last component in the anchored folder.
std::string dos_anchored(const dos_anchor& anchor, const std::string& host);

// The directory part of a host path ("." for a bare name), where a file beside it goes.
std::string dos_host_parent(const std::string& host);

/* ---- Directory listings ---- */

// The case-blind match of `given` among the entries of host directory dir ("" is the
// current directory): among several, the upper-case one, else the first in name order;
// false when nothing matches. The directory's listing is kept between calls and follows
// every change made to it, so that many lookups in one directory read it once. dir_st,
// when given, is the directory's status just taken by the caller (it is not taken again).
bool dos_listing_match(const std::string& dir, const std::string& given, std::string& found,
                       const struct stat* dir_st = nullptr);

// What a directory's kept listing tells of one name without a look at the disk.
enum class listing_says {
    unknown,  // no listing can be kept, or none that sees every change (a network file system)
    absent,   // no entry equals the name with case ignored
    present,  // found holds the entry: the exact name where it stands, else the best match
};
// The kept listing's answer for `given` in host directory dir, whose status dir_st the
// caller has just taken. Where the entry found was last seen as a directory and no
// notice has named it since, child_st is its status then (child_known set). refresh
// takes the waiting notices first; a caller that looks up several names at once takes
// them at the first only.
listing_says dos_listing_lookup(const std::string& dir, const struct stat& dir_st, const std::string& given,
                                std::string& found, struct stat& child_st, bool& child_known, bool refresh);
// Notes that entry `name` of dir (a kept listing) is a directory whose status st has
// just been taken, for the lookups to come.
void dos_listing_note_directory(const std::string& dir, const std::string& name, const struct stat& st);

/* ---- Faults ---- */

// True when an injected fault of this kind strikes now. `amount` is the number of bytes
// for write faults and 1 for every other kind (open_read, read, open_write and rename
// count calls). Only the build for the tests has the hook; in the programs no fault
// ever strikes and the checks cost nothing.
#ifdef TALVEX_TEST_SEAMS
bool dos_fault_strikes(dos_fault kind, std::size_t amount = 1);
#else
constexpr bool dos_fault_strikes(dos_fault, std::size_t = 1) { return false; }
#endif

/* ---- Short memory ---- */

// No std::bad_alloc leaves a call of the file services: the calls that may allocate much
// catch it and fail as any failing system call does, with ENOMEM and its reason.
inline bool dos_out_of_memory(std::string& error) {
    errno = ENOMEM;
    error = std::strerror(ENOMEM);
    return false;
}
// A place where a call allocates in proportion to what it reads or lists; the fault hook
// of the tests makes the memory run out there.
inline void dos_memory_point() {
    if (dos_fault_strikes(dos_fault::memory)) throw std::bad_alloc();
}

/* ---- Entries ---- */

// DOS packed time and date of a host time stamp, in local time (clamped to the years
// 1980 to 2107 that the packed date can hold).
unsigned dos_pack_time(long long seconds);
unsigned dos_pack_date(long long seconds);

// True when a name found on a disk may be handed to a program: not empty, not "." or
// "..", and without any slash or backslash, so it cannot leave its directory.
bool dos_safe_entry_name(const std::string& name);

/* ---- A new run (the seams build alone) ---- */

#ifdef TALVEX_TEST_SEAMS
// Each forgets what the services learnt during the run: the kept listings, the disk in
// each drive (the folders swept and what the system refused: dos_temporaries.h).
void dos_listing_reset();
void dos_drives_reset();
void dos_beneath_reset();  // the drive's root kept open
#endif
