// The front of the install procedure: whoever answers its questions and is shown its
// windows and messages. The procedure asks the front and never asks which front it has:
// the screen (screen_front, the menu's run) or a script's command line
// (unattended_front, and dry_run_front, which only tells what it would copy).
#pragma once

#include "dosfs.h"
#include "install_state.h"
#include "install_tables.h"
#include "install_windows.h"

#include <cstdint>
#include <string>

// A dialog's answer, and what the procedure does next.
enum class dialog_answer {
    go_on,    // the step succeeded or the user lets the row go on (overwrite)
    retry,    // check the row again from its disk check
    cancel,   // end the option
    give_up,  // give this file up and go on with the next
};

// What went wrong, for the dialog that tells it.
enum class failure_kind {
    wrong_disk,       // the row's disk is not in the source drive (and not in its set)
    no_source_files,  // the source directory is missing or holds no ordinary file
    cannot_open,      // a file to copy, or its destination, would not open
    cannot_read,      // reading the file to copy failed
    cannot_write,     // writing the copy, or putting it in place, failed
    link_off_disk,    // a source folder or file is a link leading out of its disk: skipped
};

struct install_failure {
    failure_kind kind;
    std::string where;    // what the procedure was at: "A:\LISP\", or "A:\LISP\X.LSP -> C:\TALVEX\X.LSP";
                          // the name skipped (link_off_disk); the destination folder where it is a link
    std::string reason;   // the system's words for it, when it gave any
    const type_disk* wanted = nullptr;  // the disk asked for (wrong_disk)
};

// The two lines of the dialog that tells a failure, as the screen shows them.
struct dialog_lines {
    const char* first;
    const char* second;
};
dialog_lines failure_dialog(failure_kind kind);

class install_front {
  public:
    virtual ~install_front() = default;

    /* ---- Questions ---- */

    // The destination drive of an option, a letter and a colon; sets
    // state.dest_drive_number to its number.
    virtual std::string destination_drive(install_state& state) = 0;
    // The destination directory of procedure row `row`, without drive.
    virtual std::string destination_directory(const install_state& state, int row) = 0;
    // The row's disk is to go into the source drive (it is checked after).
    virtual void disk_request(const install_state& state, const type_disk& wanted) = 0;
    // Pre: dest_path holds files and the row guards it (refuse or ask). go_on or cancel.
    virtual dialog_answer guard_destination(const install_state& state, full_destination when_full,
                                            const std::string& dest_path) = 0;
    // A failure: retry or cancel, or for a file's copy also give_up; a source skipped
    // (link_off_disk) is told and answered give_up.
    virtual dialog_answer failed(const install_state& state, const install_failure& failure) = 0;

    /* ---- Windows and messages ---- */

    // The progress of a row's copying: opened with its first file, shown again with each
    // next file, closed when the row ends in any way.
    virtual void status_window(window_step step, const install_state& state, const std::string& in_file,
                               const std::string& out_file) = 0;
    // A break (Ctrl-C): what the break handler returns (0 ends the program), after the
    // copy under way has been abandoned.
    virtual int interrupted() = 0;

    /* ---- The destination drive ---- */

    // True when the directory holds files that a copy into it could replace.
    virtual bool holds_files(const std::string& directory) = 0;
    // Makes the destination directory, with any missing parents.
    virtual void make_destination(const std::string& directory) = 0;
    // Copies the file found in the source directory into dest_path: go_on when copied,
    // else the failure dialog's answer.
    virtual dialog_answer copy(install_state& state, const std::string& source_file, const std::string& dest_path,
                               const dos_find_block& found) = 0;
};
