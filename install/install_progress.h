// The progress window at (20, 5)-(60, 20): the file being copied, the destination
// directory and the free space left on the destination drive.
#pragma once

#include "install_state.h"
#include "install_windows.h"

#include <cstdint>
#include <string>

// The free space shown while files are copied: the system's figure less what the copies
// have written since it was taken, each file rounded up to a whole block as the disk
// gives it. Asking the system costs more than copying a small file, so it is asked again
// only when the window opens, when another drive is shown, after a failed copy, once the
// copies since have written a part of the figure, or when the figure comes near the end
// of the disk (there every file asks, so the last of the room is shown as the system
// tells it).
struct space_estimate {
    bool known = false;         // asked is the system's figure for drive_no
    int drive_no = 0;           // the drive asked about, 1 = A
    std::uint64_t asked = 0;    // the system's figure, in bytes
    std::uint64_t written = 0;  // bytes the copies have taken since
};

// The progress window's state, kept from its opening to its closing (and the estimate
// from one window to the next).
struct progress_window {
    saved_window saved;    // the screen beneath the open window
    space_estimate space;  // the free space figure it shows
};

// open: opens the window with the source file and destination directory centred and
// the free space of state's destination drive; next: shows the next source file and the
// free space again; close: puts back the screen beneath.
void status_window(progress_window& window, window_step step, const std::string& in_file,
                   const std::string& out_file, const install_state& state);

// A file of this many bytes has been copied to the drive the window shows.
void space_taken(progress_window& window, std::uint64_t bytes);
// A copy failed (a full disk may be why): the next figure is asked of the system.
void space_unknown(progress_window& window);
