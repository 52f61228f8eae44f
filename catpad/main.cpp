// catpad, the catalog file editor: the options that need no terminal, else the terminal
// back end and the program.
#include "command_line.h"
#include "console.h"
#include "walk.h"

int main(int argc, char** argv) {
    if (int status; catpad_command_line(argc, argv, status)) return status;
    con_use_terminal();
    return catpad_main(argc, argv);
}
