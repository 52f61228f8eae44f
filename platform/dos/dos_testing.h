// Entry points of the DOS file services for the tests, fuzzers and benchmarks alone: no
// program includes this.
#pragma once

#include "dosfs.h"

#include <string>

/* ---- Fault injection ---- */

// Makes the file services fail on purpose, since permission bits stop nothing for root.
enum class dos_fault { none, open_read, read, open_write, write, rename, link, sync, memory, no_openat2 };
// The fault strikes once `after` more calls of its kind have succeeded (for write:
// `after` more bytes), and then on every call of that kind until cleared. Faults of
// different kinds may be armed together.
// open_read: dos_open_read, dos_read_text_file, dos_can_open_read_write; read: dos_read
// and each piece read by dos_read_text_file; open_write: dos_replace_begin; write:
// dos_replace_write (and the text writer through it) and the copy a backup falls back
// to; rename: dos_rename and each rename of a commit (for a new file written without a
// name, the link that gives it its name); link: each second name a commit
// gives to an old file (as if the file system had no links); sync: each forcing of a
// new file or of a whole file system to disk; memory: each allocation of a platform
// call that grows with what it reads or lists (an image file's contents, a text file's
// bytes, a search's entries, a reader's or a writer's buffer), as if the memory had run
// out there; no_openat2: each
// open beneath a drive's root, made one component at a time as on a system without
// openat2.
void dos_inject_fault(dos_fault kind, long after = 0);
void dos_clear_faults();

/* ---- Where a name lies ---- */

// Resolves a DOS name to a host path; false when its drive does not exist or is an image.
bool dos_host_path(const std::string& name, std::string& host);

/* ---- A new run ---- */

// Forgets everything the file services keep for a whole program (the kept listings, the
// disk in each drive, the folders swept of stale temporaries, what the system was found
// to refuse) and clears the faults, so that what follows runs as a new program would.
// The tests call it before each test.
void dos_reset_state();
