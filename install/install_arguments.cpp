// The unattended command line.
#include "install_arguments.h"

#include "dos_case.h"
#include "install_state.h"
#include "install_tables.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

// Turns a command line into an install request, or refuses it with one fault and the usage line on
// standard error. read_unattended_arguments walks the arguments once, passing each to
// valued_option first, which may also consume the argument after it; option_letters and take_dir
// then check the values and store them in the caller's request. Rules that depend on the whole
// line, such as a directory for an option that was not chosen, wait until the walk is over, so
// options and drives may come in any order. Afterwards requested_dir picks the directory for one
// option out of the filled request.
bool drive_argument(const char* arg) {
    return std::strlen(arg) == 2 && dos_is_letter(arg[0]) && arg[1] == ':';
}

// Printed by wrong() straight after the program's name, so the text starts with the first option
// and has no name of its own.
const char* const unattended_usage =
    "--options A,C,F [--dir [L=]PATH]... [--overwrite] [--dry-run] [--quiet] A: C:";

const char* const unattended_help =
    "Unattended install, without the menu and without a terminal:\n"
    "  --options A,C,F  the install options to run, in this order (letters of the menu)\n"
    "  --dir PATH       the directory for every destination that the menu would ask\n"
    "                   for (as typed at its prompt, e.g. \\TALVEX, no drive letter: the\n"
    "                   drive is the destination drive); else the suggested ones.\n"
    "                   Missing folders above it are made: \\APPS\\TALVEX works\n"
    "  --dir L=PATH     the same for option L alone (once per letter of --options),\n"
    "                   e.g. --dir C=\\APPS\\CAT; it wins over a bare --dir PATH\n"
    "  --overwrite      copy over a destination that already holds files; without it\n"
    "                   such an option stops and the run goes on with the next\n"
    "  --dry-run        check the disks and destinations as a run would, tell each\n"
    "                   file that would be copied, the total and the free space, and\n"
    "                   write nothing\n"
    "  --quiet          no line per file: only the summary line and the faults\n"
    "  A: C:            the source and destination drives (before or after the\n"
    "                   options); both must be mapped in TALVEX_DRIVES (C: is not\n"
    "                   the home directory here), else exit status 2\n"
    "Disk requests are answered from the source drive's set of disks (TALVEX_DRIVES).\n"
    "One line per file copied goes to standard output, then a line with the files,\n"
    "bytes and seconds: \"27 files copied, 2255 bytes, 0.01 s\" (a dry run's: \"27 files\n"
    "to copy, 2255 bytes, 5000000 bytes free on C:\"). Exit status 0 when every file\n"
    "was (or would be) copied and the disk holds it; 3 when a disk was missing, a\n"
    "destination was in the way, a source link out of its disk was skipped, or a\n"
    "file could not be copied or the disk did not take it (the reason on standard\n"
    "error); 1 for a wrong command line; 2 for a faulty TALVEX_DRIVES, a drive it\n"
    "does not map, or a copy that ran out of memory;\n"
    "130 when Ctrl-C ends the run. A file being copied when the run ends is removed.\n"
    "--list tells each option's name, disks and folders, and needs no drives.\n";

namespace {

// Prints the fault, then the usage, and hands back the refusing result so that a caller can report
// and leave in one return statement. take_dir ignores that result and returns false instead.
unattended_arguments wrong(const std::string& fault) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, fault.c_str());
    std::fprintf(stderr, "Usage: %s %s\n", program_invocation_short_name, unattended_usage);
    return unattended_arguments::wrong;
}

// The option letters of "A,C,F" (either case), in order; false when the text is not so.
bool option_letters(const std::string& text, std::string& letters) {
    letters.clear();
    std::size_t start = 0;
    // The bound is <= so that a trailing comma still yields one last, empty item: for "A," the
    // second pass starts at 2, the text's length, and the empty item is refused. Empty text fails
    // the same way on the first pass. After the last item start is one past the length, which ends
    // the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        // An item that is not exactly one character becomes 0, which lies below 'A' and so fails
        // the range check with the rest.
        const char letter = item.size() == 1 ? dos_upper(item[0]) : 0;
        if (letter < 'A' || letter > 'A' + option_count - 1) return false;
        letters += letter;
    }
    return !letters.empty();
}

// Takes "--name VALUE" or "--name=VALUE" at argv[at]; false when argv[at] is no such.
bool valued_option(const char* name, int argc, char** argv, int& at, std::string& value, bool& missing) {
    const std::size_t length = std::strlen(name);
    // Only a prefix match so far: the character after the name decides. '=' means the value is
    // attached, the end of the string means it is the next argument, and anything else is a longer
    // word, so "--directory" is not taken for "--dir".
    if (std::strncmp(argv[at], name, length) != 0) return false;
    if (argv[at][length] == '=') {
        value = argv[at] + length + 1;
        return true;
    }
    if (argv[at][length] != '\0') return false;
    // A name at the very end of the line still returns true, with missing set and value untouched,
    // so the caller must test missing before using value.
    missing = at + 1 >= argc;
    // Moves the caller's index onto the value, so that the caller's loop does not read it again as
    // an argument of its own.
    if (!missing) value = argv[++at];
    return true;
}

constexpr const char* dir_form = "--dir takes a directory, as in --dir \\TALVEX or --dir C=\\CATALOG";

// Takes the value of one --dir: "PATH" for every option, or "L=PATH" for option L alone.
// False (the fault told) when it is not so, or when it says again what another said.
bool take_dir(const std::string& value, unattended_request& request) {
    // An '=' in second place always selects the form for one option, so "1=X" is refused for its
    // letter and not read as a path. With "C=\CAT" the letter is C and the path is what follows
    // from index 2.
    const bool for_one = value.size() >= 2 && value[1] == '=';
    const char letter = for_one ? dos_upper(value[0]) : 0;
    if (for_one && (letter < 'A' || letter > 'A' + option_count - 1)) {
        wrong("--dir L=PATH takes an option letter A to F, as in --dir C=\\CATALOG");
        return false;
    }
    const std::string path = for_one ? value.substr(2) : value;
    // Refusing an empty path also keeps the duplicate test below sound, since there an empty slot
    // means "not given yet".
    if (path.empty() || path.size() > typed_path_max) {
        wrong("--dir takes a directory of 1 to " + std::to_string(typed_path_max) +
              " characters, as in --dir \\TALVEX");
        return false;
    }
    // The drive is the destination drive argument; one written here would stand after it
    // ("C:C:\TALVEX") and name no directory.
    if (path.size() >= 2 && path[1] == ':' && dos_is_letter(path[0])) {
        wrong("--dir takes a directory without a drive letter, as in --dir \\TALVEX");
        return false;
    }
    // Letter A maps to index 0, so C fills option_dir[2]. The range check above keeps the index
    // inside the option_count letters.
    std::string& slot = for_one ? request.option_dir[letter - 'A'] : request.dir;
    if (!slot.empty()) {
        wrong(for_one ? std::string("--dir ") + letter + "=... is given twice"
                      : std::string("--dir PATH is given twice (--dir L=PATH sets one option's)"));
        return false;
    }
    slot = path;
    return true;
}

}  // namespace

// The letter must be a capital within the option range, as option_letters stores them, because it
// is used as an index unchecked. The result refers into the request and lives no longer than it
// does; it is empty when neither form of --dir was given.
const std::string& requested_dir(const unattended_request& request, char option_letter) {
    const std::string& own = request.option_dir[option_letter - 'A'];
    return own.empty() ? request.dir : own;
}

// Returns none when the line is not an unattended one, wrong once a fault has been printed, and
// given when the request is complete. After wrong the request may be partly filled.
unattended_arguments read_unattended_arguments(int argc, char** argv, unattended_request& request) {
    // Clears what an earlier call left; otherwise take_dir would see a filled slot and report a
    // duplicate.
    request = unattended_request{};
    // A single argument, whatever it is, is answered by the usage text as always.
    if (argc == 2) return unattended_arguments::none;
    bool any = false;
    // One argument starting with "--" anywhere is enough to make the line unattended; "A: C:"
    // alone gives none, and nothing is printed.
    for (int at = 1; at < argc; ++at) any |= std::strncmp(argv[at], "--", 2) == 0;
    if (!any) return unattended_arguments::none;

    bool options_given = false;
    std::vector<std::string> drives;
    for (int at = 1; at < argc; ++at) {
        std::string value;
        bool missing = false;
        if (valued_option("--options", argc, argv, at, value, missing)) {
            if (missing || !option_letters(value, request.options))
                return wrong("--options takes the option letters A to F, as in --options A,C,F");
            options_given = true;
        } else if (valued_option("--dir", argc, argv, at, value, missing)) {
            if (missing) return wrong(dir_form);
            if (!take_dir(value, request)) return unattended_arguments::wrong;
        } else if (std::strcmp(argv[at], "--overwrite") == 0) {
            request.overwrite = true;
        } else if (std::strcmp(argv[at], "--dry-run") == 0) {
            request.dry_run = true;
        } else if (std::strcmp(argv[at], "--quiet") == 0) {
            request.quiet = true;
        } else if (std::strcmp(argv[at], "--list") == 0 || std::strcmp(argv[at], "--help") == 0 ||
                   std::strcmp(argv[at], "--version") == 0) {
            return wrong(std::string(argv[at]) + " stands alone on the command line");
        } else if (std::strncmp(argv[at], "--", 2) == 0) {
            // Has to come after every known name, since it catches whatever else starts with "--".
            return wrong(std::string("unknown option ") + argv[at]);
        } else if (drive_argument(argv[at])) {
            drives.push_back(argv[at]);
        } else {
            return wrong(std::string("not a drive: ") + argv[at]);
        }
    }
    if (!options_given) return wrong("--options is needed to install without the menu");
    // Checked only now because --dir C=... may stand before the --options that names C.
    for (int index = 0; index < option_count; ++index) {
        const char letter = static_cast<char>('A' + index);
        if (!request.option_dir[index].empty() && request.options.find(letter) == std::string::npos)
            return wrong(std::string("--dir ") + letter + "=... is for option " + letter +
                         ", which --options does not name");
    }
    if (drives.size() != 2)
        return wrong("give the source drive and the destination drive, as in A: C:");
    // The order on the line alone tells source from destination; both are kept as typed, in either
    // case.
    request.source = drives[0];
    request.dest = drives[1];
    return unattended_arguments::given;
}

