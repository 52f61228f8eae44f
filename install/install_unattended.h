// Unattended installs: the options chosen on the command line, run in order without a
// terminal, every question answered by the command line or by the drive's set of disks.
//
// The install procedure runs as it does at the menu; where it would ask, this front
// answers instead: the destination drive is the command line's, each destination
// directory the row's suggestion (or --dir), a disk request is answered from the source
// drive's set by the disk check, an existing destination is overwritten only with
// --overwrite (else the option stops and the run goes on with the next). Every other
// dialog ends the run with its text on standard error and exit status 3. Standard output
// gets one line per file copied (none with --quiet) and a last line with the files,
// bytes and seconds. Nothing of the screen is used: the terminal is never taken.
#pragma once

#include "install_arguments.h"
#include "install_front.h"
#include "install_state.h"

#include <chrono>
#include <cstdint>
#include <string>

class unattended_front : public install_front {
  public:
    explicit unattended_front(const unattended_request& request);

    std::string destination_drive(install_state& state) override;
    std::string destination_directory(const install_state& state, int row) override;
    void disk_request(const install_state& state, const type_disk& wanted) override;
    dialog_answer guard_destination(const install_state& state, full_destination when_full,
                                    const std::string& dest_path) override;
    dialog_answer failed(const install_state& state, const install_failure& failure) override;
    void status_window(window_step step, const install_state& state, const std::string& in_file,
                       const std::string& out_file) override;
    int interrupted() override;
    bool holds_files(const std::string& directory) override;
    void make_destination(const std::string& directory) override;
    dialog_answer copy(install_state& state, const std::string& source_file, const std::string& dest_path,
                       const dos_find_block& found) override;

    // True once a failure has ended the run: no further option runs.
    bool run_over() const { return ended; }
    // Writes the summary line; the exit status of the run.
    virtual int finish();

  protected:
    // Writes the line that sums up the run.
    virtual void summary();
    // Tells one file copied (or that would be) and counts it.
    void tell_file(const std::string& source_file, const std::string& dest_path, const dos_find_block& found);
    // Writes the fault on standard error after the program's name.
    static void say(const std::string& text);

    unattended_request asked;     // what the command line asked for
    bool ended = false;           // a failure ended the run (a dry run's: or would end it)
    bool option_stopped = false;  // an option stopped at a destination holding files
    bool skipped = false;         // a source link leading out of its disk was skipped
    bool short_memory = false;    // a copy failed for want of memory (exit status 2)
    int dest_drive_number = 0;    // the destination drive, A = 0; set by destination_drive()
    std::uint64_t files_copied = 0;  // files told so far
    std::uint64_t bytes_copied = 0;  // their bytes
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

// Runs the request's options in order through the front; returns the exit status (0, or
// 3 after a failure or a stopped option).
int run_unattended(install_state& state, unattended_front& front, const unattended_request& request);
