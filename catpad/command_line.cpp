// catpad's command line.
#include "command_line.h"

#include "check.h"
#include "key_table.h"
#include "table_keys.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// The start of the text of --help, up to the heading of the key list (the key list and
// the options follow it).
static const char* const catpad_help_text =
    "Usage: catpad [FILE]\n"
    "       catpad --check FILE|FOLDER...\n"
    "       catpad --help | --version\n"
    "\n"
    "Edits a TALVEX catalog file full-screen (a terminal of 80 x 25 is best; at\n"
    "80 x 24 the screen is shown from its second row). FILE is taken as if typed at\n"
    "the \"File Name:\" prompt; without it the prompt asks for the name. PgDn and\n"
    "PgUp walk the data lines, the up and down arrows choose a field, Esc replaces\n"
    "it. Past the last line the file is saved, the old one kept as .BAK (a walk\n"
    "without an edit writes nothing). Typing Quit at the prompt ends the program.\n"
    "\n"
    "Keys:\n";

// What follows the key list in the help text.
static const char* const catpad_options_text =
    "\n"
    "Options:\n"
    "  --check FILE|FOLDER...\n"
    "                   check catalog files, changing none: one line per finding,\n"
    "                   FILE:LINE: message; a clean file prints nothing. A FOLDER\n"
    "                   stands for every *.CAT file beneath it (any letter case, in\n"
    "                   name order; names beginning with . and links to folders\n"
    "                   are passed over). Exit status 0 when all are clean, 1 when\n"
    "                   anything was found, 2 when a file or folder could not be\n"
    "                   read or the findings not written\n"
    "  --help           show this text and exit\n"
    "  --version        show the version and exit\n";

// The second character is read only when the first is a dash, so an empty argument is safe to
// test. A single dash, as in "-x", makes no option: such an argument goes on as a file name.
static bool is_option(const char* arg) { return arg[0] == '-' && arg[1] == '-'; }

// Gives the exit status back rather than ending the program, so a caller can store it in `status`
// and return true.
static int usage_error(const std::string& what) {
    // The message goes in through %s, so a percent sign in an argument the user typed is printed
    // as it stands.
    std::fprintf(stderr, "catpad: %s\nUsage: catpad [FILE] | --check FILE|FOLDER... | --help | --version\n", what.c_str());
    return catpad_usage_error;
}

bool catpad_command_line(int argc, char** argv, int& status) {
    // Must come before argv[1] is read as a string. `status` is left untouched wherever false is
    // returned.
    if (argc < 2) return false;
    const char* first = argv[1];
    // Tested before the count of arguments is limited, since it takes several names. Everything
    // after it is a name, even one that begins with "--".
    if (std::strcmp(first, "--check") == 0) {
        if (argc < 3)
            status = usage_error("--check needs the names of the files to check");
        else
            status = check_files(std::vector<std::string>(argv + 2, argv + argc), stdout, stderr);
        return true;
    }
    // Matches only when it stands alone; with more arguments it falls through to the usage errors
    // below.
    if (argc == 2 && std::strcmp(first, "--help") == 0) {
        std::fputs(catpad_help_text, stdout);
        // Must follow catpad_help_text directly, as that text ends with the heading "Keys:".
        std::fputs(catpad_key_list().c_str(), stdout);
        std::fputs("\nKeys of the table view (F5):\n", stdout);
        std::fputs(table_key_list().c_str(), stdout);
        std::fputs(catpad_options_text, stdout);
        status = 0;
        return true;
    }
    if (argc == 2 && std::strcmp(first, "--version") == 0) {
        std::printf("catpad %s\n", TALVEX_VERSION);
        status = 0;
        return true;
    }
    // Stands after the known options, which would otherwise be refused here, and before the count
    // test, so "--x a b" is reported as an unknown option.
    if (is_option(first)) {
        status = usage_error(std::string("unknown option ") + first);
        return true;
    }
    if (argc > 2) {
        status = usage_error("one file name at most (--check takes several)");
        return true;
    }
    // Left here is exactly one argument not beginning with "--": the editor's file name.
    return false;
}
