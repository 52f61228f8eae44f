// The installer's command line: the two drives of the menu's run, and the unattended
// form that runs options without the menu.
//
//   install --options A,C,F [--dir [L=]PATH]... [--overwrite] [--dry-run] [--quiet] A: C:
#pragma once

#include "install_tables.h"

#include <array>
#include <string>

// True when the argument names a drive: one letter and a colon.
bool drive_argument(const char* arg);

struct unattended_request {
    std::string options;     // the option letters in the order given, upper-cased ("ACF")
    std::string dir;         // --dir PATH: the directory for every destination that is asked for; empty for none
    std::array<std::string, option_count> option_dir;  // --dir L=PATH, by option index: that option's; empty for none
    bool overwrite = false;  // --overwrite: copy over a destination that holds files
    bool dry_run = false;    // --dry-run: check and tell what would be copied, write nothing
    bool quiet = false;      // --quiet: no line per file, only the summary and the faults
    std::string source;      // the two drives, as given ("A:", "C:")
    std::string dest;
};

enum class unattended_arguments { none, wrong, given };

// none: no unattended option stands on the command line (the menu's command line
// applies). wrong: they do, but not as they must (the fault and the usage are on standard
// error). given: request holds the run.
unattended_arguments read_unattended_arguments(int argc, char** argv, unattended_request& request);

// The directory the request gives for the asked destinations of the option of the
// letter: its own --dir L=PATH, else the bare --dir PATH; empty when neither was given.
const std::string& requested_dir(const unattended_request& request, char option_letter);

// The usage of the unattended form after the program's name, one line without a line end.
extern const char* const unattended_usage;
// What the help text says of the unattended form: lines ending with a line end.
extern const char* const unattended_help;
