// The texts of matlist's --help and --version.
#include "help.h"

#include <string>

// Holds the fixed texts matlist prints about itself: the usage, the version line and the hint
// about modes. The usage and the hint are plain literals, while the version line is put together
// on the first call. Each ends with its own line end, so a caller can write it as it stands. The
// compare usage line and exit codes are also spelled out in matlist/compare.cpp, so a change to
// either must be made in both places.
const char* const matlist_help_text =
    "Usage: matlist MODE [--csv FILE] [--html FILE] [--totals FILE] [--title TEXT]\n"
    "       matlist summary FOLDER... [--from LIST] [--csv FILE] [--html FILE] [--title TEXT]\n"
    "       matlist compare OLD NEW [--csv FILE]\n"
    "       matlist --help | --version\n"
    "\n"
    "Reads parts.txt in the current directory and writes the material list quant.in\n"
    "and the mark file mark.in beside it (DOS text files).\n"
    "\n"
    "MODE (its first character):\n"
    "  I              length items of equal length make one material line each\n"
    "  T              the lengths of a length line are added up\n"
    "\n"
    "Options (after the mode):\n"
    "  --csv FILE     also write the material list to FILE as CSV (UTF-8), one row a line\n"
    "  --html FILE    also write it with its totals to FILE as an HTML page to print\n"
    "  --totals FILE  also write the totals by section and length item to FILE as CSV\n"
    "  --title TEXT   the HTML page's title (default: the name of the folder of parts.txt)\n"
    "\n"
    "summary: the material lines that matlist T makes of the parts.txt of every FOLDER\n"
    "  as one, each with the number of drawings it occurs in, as a table on standard\n"
    "  output; no quant.in or mark.in is written.\n"
    "  --from LIST    further folders, one a line\n"
    "  --csv FILE     also write the summary to FILE as CSV (UTF-8), one row a line\n"
    "  --html FILE    also write it to FILE as an HTML page to print\n"
    "  --title TEXT   the page's title (default: \"Material summary\")\n"
    "\n"
    "compare: the materials whose quantity or total length in matlist T differ between\n"
    "  two revisions of a drawing (folders holding parts.txt, or the files), added,\n"
    "  removed or changed, with the old and new figures and the change.\n"
    "  --csv FILE     also write the same rows to FILE as CSV (UTF-8)\n"
    "\n"
    "  --help         show this text and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when the files are written; 1 for no mode switch or a wrong one;\n"
    "2 when parts.txt cannot be read or an output cannot be written. compare: 0 when\n"
    "no material differs, 1 when some do, 2 on an error.\n";

const char* matlist_version_text() {
    // Static, so the returned pointer outlives the call; with an ordinary local string it would
    // dangle. Starting from a std::string is what lets + join the pieces.
    static const std::string text = std::string("matlist ") + TALVEX_VERSION + "\n";
    return text.c_str();
}

// A const at namespace scope is local to its file by default; the extern declaration in help.h is
// what lets other files link to it.
const char* const matlist_modes_line = "matlist: the mode is I or T (matlist --help tells more)\n";
