// catpad, the catalog file editor: the options that need no terminal, else the terminal
// back end and the program.
#include "command_line.h"
#include "console.h"
#include "dos_drives.h"
#include "program.h"

#include <cerrno>
#include <cstdio>
#include <string>

// F12 puts the next disk of a drive's set in the drive and names it in the terminal's
// title; the editor never sees the key.
static int disk_change_key(int key) {
    if (key != key_ext(scan_f12)) return key;
    std::string title;
    if (dos_next_disk(title)) con_set_title(title);
    return -1;
}

int main(int argc, char** argv) {
    if (int status; catpad_command_line(argc, argv, status)) return status;
    // A faulty drive map is told before the terminal is taken, while it can be read.
    std::string drives_error;
    if (!dos_check_drives(drives_error)) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, drives_error.c_str());
        return 2;
    }
    con_use_terminal();
    con_set_key_filter(disk_change_key);
    return catpad_main(argc, argv);
}
