// Unattended installs: the command line, and the answers the procedure takes from it.
#include "install_unattended.h"

#include "console.h"
#include "dos_case.h"
#include "install_copy.h"
#include "install_menu.h"
#include "install_tables.h"

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

const char* const unattended_usage = "--options A,C,F [--dir PATH] [--overwrite] A: C:";

const char* const unattended_help =
    "Unattended install, without the menu and without a terminal:\n"
    "  --options A,C,F  the install options to run, in this order (letters of the menu)\n"
    "  --dir PATH       the directory for every destination that the menu would ask\n"
    "                   for (as typed at its prompt, e.g. \\TALVEX, no drive letter: the\n"
    "                   drive is the destination drive); else the suggested ones\n"
    "  --overwrite      copy over a destination that already holds files; without it\n"
    "                   such an option stops and the run goes on with the next\n"
    "  A: C:            the source and destination drives (before or after the options)\n"
    "Disk requests are answered from the source drive's set of disks (TALVEX_DRIVES).\n"
    "One line per file copied goes to standard output, then a line with the files,\n"
    "bytes and time. Exit status 0 when every file was copied; 3 when a disk was\n"
    "missing, a destination was in the way or a file could not be copied (the reason\n"
    "on standard error); 1 for a wrong command line; 2 for a faulty TALVEX_DRIVES;\n"
    "130 when Ctrl-C ends the run. A file being copied when the run ends is removed.\n";

namespace {

// Exit statuses of an unattended run.
constexpr int exit_failed = 3;       // a dialog would have been shown, or an option stopped
constexpr int exit_interrupted = 130;

// The run under way.
bool running = false;
unattended_request run_request;
bool option_stopped = false;        // an option stopped at an existing destination
std::string step;                   // what the procedure is doing now
std::uint64_t files_copied = 0;
std::uint64_t bytes_copied = 0;
std::chrono::steady_clock::time_point started;

void say(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
}

unattended_arguments wrong(const std::string& fault) {
    say(fault);
    std::fprintf(stderr, "Usage: %s %s\n", program_invocation_short_name, unattended_usage);
    return unattended_arguments::wrong;
}

// The option letters of "A,C,F" (either case), in order; false when the text is not so.
bool option_letters(const std::string& text, std::string& letters) {
    letters.clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        const char letter = item.size() == 1 ? dos_upper(item[0]) : 0;
        if (letter < 'A' || letter > 'A' + option_count - 1) return false;
        letters += letter;
    }
    return !letters.empty();
}

// Takes "--name VALUE" or "--name=VALUE" at argv[k]; false when argv[k] is no such.
bool valued_option(const char* name, int argc, char** argv, int& k, std::string& value, bool& missing) {
    const std::size_t length = std::strlen(name);
    if (std::strncmp(argv[k], name, length) != 0) return false;
    if (argv[k][length] == '=') {
        value = argv[k] + length + 1;
        return true;
    }
    if (argv[k][length] != '\0') return false;
    missing = k + 1 >= argc;
    if (!missing) value = argv[++k];
    return true;
}

void summary() {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%" PRIu64 " file%s copied, %" PRIu64 " bytes, %.2f s\n", files_copied,
                files_copied == 1 ? "" : "s", bytes_copied, seconds);
    std::fflush(stdout);
}

[[noreturn]] void end_run(int code) {
    summary();
    running = false;
    platform_exit(code);
}

[[noreturn]] void fail(const std::string& text) {
    say(step.empty() ? text : text + ": " + step);
    end_run(exit_failed);
}

}  // namespace

unattended_arguments read_unattended_arguments(int argc, char** argv, unattended_request& request) {
    request = unattended_request{};
    // A single argument, whatever it is, is answered by the usage text as always.
    if (argc == 2) return unattended_arguments::none;
    bool any = false;
    for (int k = 1; k < argc; ++k) any |= std::strncmp(argv[k], "--", 2) == 0;
    if (!any) return unattended_arguments::none;

    bool options_given = false;
    std::vector<std::string> drives;
    for (int k = 1; k < argc; ++k) {
        std::string value;
        bool missing = false;
        if (valued_option("--options", argc, argv, k, value, missing)) {
            if (missing || !option_letters(value, request.options))
                return wrong("--options takes the option letters A to F, as in --options A,C,F");
            options_given = true;
        } else if (valued_option("--dir", argc, argv, k, value, missing)) {
            if (missing || value.empty() || value.size() > typed_path_max)
                return wrong("--dir takes a directory of 1 to " + std::to_string(typed_path_max) +
                             " characters, as in --dir \\TALVEX");
            // The drive is the destination drive argument; one written here would stand
            // after it ("C:C:\TALVEX") and name no directory.
            if (value.size() >= 2 && value[1] == ':' && dos_is_letter(value[0]))
                return wrong("--dir takes a directory without a drive letter, as in --dir \\TALVEX");
            request.dir = value;
            request.dir_given = true;
        } else if (std::strcmp(argv[k], "--overwrite") == 0) {
            request.overwrite = true;
        } else if (std::strncmp(argv[k], "--", 2) == 0) {
            return wrong(std::string("unknown option ") + argv[k]);
        } else if (drive_argument(argv[k])) {
            drives.push_back(argv[k]);
        } else {
            return wrong(std::string("not a drive: ") + argv[k]);
        }
    }
    if (!options_given) return wrong("--options is needed to install without the menu");
    if (drives.size() != 2)
        return wrong("give the source drive and the destination drive, as in A: C:");
    request.source = drives[0];
    request.dest = drives[1];
    return unattended_arguments::given;
}

bool unattended() { return running; }

void reset_unattended() {
    running = false;
    run_request = unattended_request{};
    option_stopped = false;
    step.clear();
}

void run_unattended(const unattended_request& request) {
    running = true;
    run_request = request;
    option_stopped = false;
    step.clear();
    files_copied = bytes_copied = 0;
    started = std::chrono::steady_clock::now();
    source_drive = request.source;
    dest_drive = request.dest;
    for (char letter : request.options) {
        current_option = letter;
        step.clear();
        selection(letter);
    }
    end_run(option_stopped ? exit_failed : 0);
}

std::string unattended_dest_drive() {
    dest_no = static_cast<std::int16_t>(dos_upper(run_request.dest[0]) - 'A');
    return run_request.dest;
}

std::string unattended_destination(int i) {
    return run_request.dir_given ? run_request.dir : std::string(procedure[i].dest_path);
}

guard_answer unattended_guard(int overwrit, const std::string& dest_path) {
    if (overwrit == 1 || (overwrit == 2 && run_request.overwrite)) return guard_answer::go_on;
    say(dest_path + " already exists: option " + std::string(1, current_option) + " stopped" +
        (overwrit == 2 ? " (--overwrite copies over it)" : ""));
    option_stopped = true;
    return guard_answer::end_option;
}

void unattended_missing_disk(const std::string& drive, const char* disc_vol, const char* disc_lab) {
    step.clear();
    fail(std::string("Incorrect Disk Inserted: ") + disc_lab + " (volume label " + disc_vol + ") is not in drive " +
         drive);
}

void unattended_dialog(const std::string& first, const std::string&) { fail(first); }

void unattended_interrupted() {
    step.clear();
    say("interrupted");
    end_run(exit_interrupted);
}

void unattended_step(const std::string& what) {
    if (running) step = what;
}

void unattended_copied(const std::string& source_file, const std::string& dest_file, std::uint64_t bytes) {
    ++files_copied;
    bytes_copied += bytes;
    std::printf("%s -> %s, %" PRIu64 " bytes\n", source_file.c_str(), dest_file.c_str(), bytes);
    std::fflush(stdout);
}
