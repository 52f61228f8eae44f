// The installer on the terminal.
#include "console.h"
#include "install_command_line.h"
#include "install_menu.h"

// The command line goes first; the menu runs only when that settles nothing.
int main(int argc, char** argv) {
    if (int status; install_command_line(argc, argv, status)) return status;
    con_use_terminal();
    return install_main(argc, argv);
}
