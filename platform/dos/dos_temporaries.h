// The temporary files that the file services have open at this moment.
//
// Every file being replaced lives under a temporary name until it is renamed into place.
// They are noted here, so that a program ended by a signal (SIGTERM, SIGHUP, a lost
// terminal) can remove them on its way out, as a break handler does.
#pragma once

// Notes and forgets a temporary file's host path. A path longer than the room kept for
// it is not noted (it is still removed by the normal ways out).
void dos_note_temporary(const char* host_path);
void dos_forget_temporary(const char* host_path);

// Removes every noted temporary file. Makes system calls only, so a signal handler may
// call it.
void dos_discard_temporaries();
