// Unattended installs: the options chosen on the command line, run in order without a
// terminal, every question answered by the command line or by the drive's set of disks.
//
//   install --options A,C,F [--dir PATH] [--overwrite] A: C:
//
// The install procedure runs as it does at the menu; where it would ask, it asks here
// instead: the destination drive is the command line's, each destination directory the
// row's suggestion (or --dir), a disk request is answered from the source drive's set, an
// existing destination is overwritten only with --overwrite (else the option stops and
// the run goes on with the next). Every other dialog ends the run with its text on
// standard error and exit status 3. Standard output gets one line per file copied and a
// last line with the files, bytes and time. Exit 0 only when every file was copied.
// Nothing of the screen is used: the terminal is never taken.
#pragma once

#include "install_procedure.h"

#include <cstdint>
#include <string>

/* ---- The command line ---- */

struct unattended_request {
    std::string options;      // the option letters in the order given, upper-cased ("ACF")
    std::string dir;          // --dir: the directory for every destination that is asked for
    bool dir_given = false;
    bool overwrite = false;   // --overwrite
    std::string source;       // the two drives, as given ("A:", "C:")
    std::string dest;
};

enum class unattended_arguments { none, wrong, given };

// none: no unattended option stands on the command line (the menu's command line
// applies). wrong: they do, but not as they must (the fault and the usage are on standard
// error). given: request holds the run.
unattended_arguments read_unattended_arguments(int argc, char** argv, unattended_request& request);

// The usage of the unattended form after the program's name, one line without a line end.
extern const char* const unattended_usage;
// What the help text says of the unattended form: lines ending with a line end.
extern const char* const unattended_help;

/* ---- The run ---- */

// Runs the request's options in order and ends the program (exit 0, or 3 after a
// failure). Pre: the installer state is reset.
[[noreturn]] void run_unattended(const unattended_request& request);

// True while an unattended run is under way.
bool unattended();
// Forgets a run that ended in the middle (a new run of the program).
void reset_unattended();

/* ---- The answers the procedure takes instead of asking (only while unattended()) ---- */

// The destination drive: the command line's; dest_no is set to its number.
std::string unattended_dest_drive();
// The directory of row i, without drive: --dir, else the row's suggestion.
std::string unattended_destination(int i);
// The destination holds files: with --overwrite the row goes on; else the option stops
// (the run goes on with the next option and ends with status 3).
guard_answer unattended_guard(int overwrit, const std::string& dest_path);
// Ends the run: the disk of label disc_vol (named disc_lab) is not in the drive's set.
[[noreturn]] void unattended_missing_disk(const std::string& drive, const char* disc_vol, const char* disc_lab);
// Ends the run with a dialog's text: every dialog but the ones above.
[[noreturn]] void unattended_dialog(const std::string& first, const std::string& second);
// A break: the copy under way is removed by the caller; ends the run with status 130.
[[noreturn]] void unattended_interrupted();

// What the procedure is doing, named in the message of a failure ("A:\LISP\ -> C:\TALVEX").
// Does nothing unless unattended().
void unattended_step(const std::string& what);
// One file copied whole: its line on standard output.
void unattended_copied(const std::string& source_file, const std::string& dest_file, std::uint64_t bytes);
