// The installer's --help and --version.
#include "install_command_line.h"

#include "install_tables.h"
#include "install_arguments.h"
#include "install_list.h"
#include "install_mapped_drives.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Answers a command line that is a single informational option with text on standard output.
// install_command_line looks the argument up in the options table and calls the function beside
// the matching name, whose result becomes the exit status. The help mixes fixed text with what
// holds at this moment: the disk labels from the table, the drive mapping in the environment and
// where C: leads.
static int show_help() {
    std::fputs("Usage: INSTALL {source drive} {destination drive}\n", stdout);
    // The C library takes this name from the last part of argv[0], so a run as build/bin/install
    // prints "install" here.
    std::printf("       %s %s\n", program_invocation_short_name, unattended_usage);
    std::printf("       %s --list\n", program_invocation_short_name);
    std::fputs("Example: INSTALL A: C:\n"
               "\n"
               "Installs TALVEX from its six distribution disks through a menu. Without drive\n"
               "arguments the source drive is asked for before the first option runs. Installed,\n"
               "the program is talvex-install; in the build tree run build/bin/install by its\n"
               "path, and never put build/bin on PATH, where it would hide install(1).\n"
               "\n"
               "Drives: TALVEX_DRIVES maps drive letters to directories or FAT disk images,\n"
               "for example TALVEX_DRIVES='A=/media/floppy;C=/home/me/dos' (';' between\n"
               "entries, letters in either case, paths relative to the current directory or\n"
               "absolute). At the menu C: is the home directory unless mapped (an unattended\n"
               "run needs it mapped); any other letter that is not mapped is no drive.\n"
               "A letter may hold a set of disks: several paths separated by ',' or a folder\n"
               "of disks with a trailing '/*' (its disk folders and .img files in name\n"
               "order); the first is in the drive at the start, F12 puts in the next, and a\n"
               "disk request is answered from the set. A disk directory's volume label is\n"
               "the first line of its file .volume-label; an image carries its own label.\n"
               "The disks' labels:\n ",
               stdout);
    // The text above ends in one space and each label brings its own, so the row is indented by
    // two.
    for (const type_disk& each : disk) std::printf(" %s", each.volume_label);
    std::fputs("\n\nNow:\n", stdout);
    const char* map = std::getenv("TALVEX_DRIVES");
    // getenv gives null for a missing variable, which must not reach %s; an empty value is told as
    // not set.
    if (map && *map)
        std::printf("  TALVEX_DRIVES=%s\n", map);
    else
        std::fputs("  TALVEX_DRIVES is not set\n", stdout);
    if (!drive_mapped('C')) {
        const char* home = std::getenv("HOME");
        std::printf("  C: is %s\n", home && *home ? home : "the home directory");
    }
    std::fputs("\n", stdout);
    std::fputs(unattended_help, stdout);
    std::fputs("\nOptions:\n"
               "  --list       tell each option's name, disks and folders, and exit\n"
               "  --help       show this text and exit\n"
               "  --version    show the version and exit\n",
               stdout);
    return 0;
}

static int show_version() {
    std::printf("talvex-install %s\n", TALVEX_VERSION);
    return 0;
}

// The options, each answered alone on the command line.
struct install_option {
    const char* name;
    int (*answer)();
};
static int show_list() {
    write_option_list(stdout);
    return 0;
}

// A new option needs its row here and its line in the help text, which is not built from this
// table.
static const install_option options[] = {
    {"--help", show_help},
    {"--list", show_list},
    {"--version", show_version},
};

bool install_command_line(int argc, char** argv, int& status) {
    // argc counts the program's name: "--help" alone gives 2 and is answered, "--help A:" gives 3
    // and is not. The test also guards the read of argv[1].
    if (argc != 2) return false;
    for (const install_option& o : options) {
        // The whole name must match, case included: "--HELP" falls through, and status stays as
        // the caller left it.
        if (std::strcmp(argv[1], o.name) == 0) {
            status = o.answer();
            std::fflush(stdout);
            return true;
        }
    }
    return false;
}
