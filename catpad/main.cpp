// catpad, the catalog file editor: the terminal back end, then the program.
#include "console.h"
#include "dos_drives.h"
#include "walk.h"

#include <cerrno>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    // A faulty drive map is told before the terminal is taken, while it can be read.
    std::string drives_error;
    if (!dos_check_drives(drives_error)) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, drives_error.c_str());
        return 2;
    }
    con_use_terminal();
    return catpad_main(argc, argv);
}
