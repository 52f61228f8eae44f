// The installer's command line: the two drives of the menu's run, and the unattended
// form that runs options without the menu.
//
//   install --options A,C,F [--dir PATH] [--overwrite] A: C:
#pragma once

#include <string>

// True when the argument names a drive: one letter and a colon.
bool drive_argument(const char* arg);

struct unattended_request {
    std::string options;     // the option letters in the order given, upper-cased ("ACF")
    std::string dir;         // --dir: the directory for every destination that is asked for; empty for none
    bool overwrite = false;  // --overwrite: copy over a destination that holds files
    std::string source;      // the two drives, as given ("A:", "C:")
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
