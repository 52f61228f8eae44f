// The temporary files of the file services: their names, their locks, and their removal.
//
// Every file being replaced lives under a temporary name beside its final name until it
// is renamed into place (a new file, where the system has them, lives under no name at
// all until it is linked to its final one, and needs none of what follows). The name
// has one form, ".talvex-" and six letters or digits, and the run that writes it holds
// an exclusive lock (flock) on it for as long as it lives. So a temporary left by a run
// that was killed or lost its power is told by its lock, which nobody holds any more:
// the next run that writes into the folder removes it, and never one that a live run
// is still writing.
//
// The temporaries of the run are also noted here, so that a program ended by a signal
// (SIGTERM, SIGHUP, a lost terminal) can remove them on its way out, as a break handler
// does.
#pragma once

#include <string>
#include <csignal>
#include <sys/stat.h>
#include <sys/types.h>

/* ---- Making and removing ---- */

// The permissions a temporary is made with: readable by its owner alone (it is to take
// those of a file it replaces), or those of any created file (the umask applies).
inline constexpr mode_t private_mode = 0600;
inline constexpr mode_t created_mode = 0666;

// Creates an empty temporary file in host directory dir, locked, noted, with its
// descriptor in fd and a second descriptor that holds the lock in lock_fd (it stays
// locked when fd is closed, until lock_fd is). False with errno set when none can be made.
// The first call for a folder removes the stale temporaries in it. Without lock_apart,
// lock_fd is -1 and fd alone holds the lock: the caller makes its second descriptor
// before it closes fd (a writer with many files open at once then holds one each).
bool dos_make_temporary(const std::string& dir, std::string& path, int& fd, int& lock_fd,
                        mode_t mode = private_mode, bool lock_apart = true);

// The same in the folder held open as dir_fd, whose host path (through the descriptor)
// is dir and whose host name as resolved is named (the first temporary made in a folder
// of that name in the run removes the stale ones in it); fd alone holds the lock, and
// made_st is the new file's status.
bool dos_make_temporary_at(int dir_fd, const std::string& named, const std::string& dir, std::string& path, int& fd,
                           struct stat& made_st, mode_t mode);

// Gives a new name of the temporary form, in host directory dir, to the existing file at
// from (a hard link), locked (lock_fd) and noted. False with errno set when no link can
// be made (the file system has none, another owner's file, ...).
bool dos_link_temporary(const std::string& from, const std::string& dir, std::string& path, int& lock_fd);

// Removes the temporaries of the folder that nobody writes any more: those of the
// temporary form whose lock can be taken. Links and directories of that name stay.
void dos_remove_stale_temporaries(const std::string& dir);

/* ---- Files without a name ---- */

// A new file without any name in host directory dir (O_TMPFILE), open for reading and
// writing, made with `mode` as any created file is (the umask applies); it vanishes with
// its last descriptor, so a run that dies while writing it leaves nothing behind. -1
// where the file system or the system cannot make one, or where it could not be given
// a name afterwards. The first call for a folder removes the stale temporaries in it.
int dos_open_unnamed(const std::string& dir, mode_t mode);

// Gives the unnamed file open as fd the name path; never replaces an entry (EEXIST).
// False with errno set.
bool dos_link_unnamed(int fd, const std::string& path);

// The same two relative to a folder held open as dir_fd: the file is made in it, and
// linked to the entry `name` of it. named is the folder's host name as resolved (the
// first file made in a folder of that name in the run removes the stale temporaries in it).
int dos_open_unnamed_at(int dir_fd, const std::string& named, mode_t mode);
bool dos_link_unnamed_at(int fd, int dir_fd, const char* name);

// After dos_link_unnamed refused the file a name for want of the means (not of room):
// no later file is made unnamed.
void dos_unnamed_refused();

// Gives the unnamed file open as fd a temporary name in host directory dir, locked (a
// second descriptor in lock_fd holds the lock) and noted, as dos_make_temporary's are.
// False with errno set.
bool dos_name_unnamed(int fd, const std::string& dir, std::string& path, int& lock_fd);

/* ---- The run's temporaries ---- */

// Notes and forgets a temporary file's host path. A path longer than the room kept for
// it is not noted (it is still removed by the normal ways out, or by the next run).
void dos_note_temporary(const char* host_path);
void dos_forget_temporary(const char* host_path);

// Removes every noted temporary file. Makes system calls only, so a signal handler may
// call it.
void dos_discard_temporaries();

// For a program without a console (matlist): SIGINT, SIGTERM and SIGHUP remove the noted
// temporaries and then end the program as the signal would have. Signals the program
// already handles or ignores keep their handling.
void dos_discard_temporaries_on_signals();

/* ---- Two renames as one ---- */

// SIGINT, SIGTERM and SIGHUP held from the first of two renames that belong together to
// the second, so that no signal leaves one new file beside one old: one that comes
// meanwhile (to this thread, or to another of a program that dos_discard_temporaries_on_signals
// set up) is acted on by release, once both renames are made. saved keeps the thread's
// signal mask for release to put back.
void dos_hold_ending_signals(sigset_t& saved);
void dos_release_ending_signals(const sigset_t& saved);

#ifdef TALVEX_TEST_SEAMS
// Forgets the folders swept of stale temporaries and what the system was found to refuse
// (the seams build alone: a test starts as a new run would).
void dos_temporaries_reset();
#endif
