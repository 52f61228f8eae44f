// The installer on the terminal.
#include "console.h"
#include "install_menu.h"

int main(int argc, char** argv) {
    con_use_terminal();
    return install_main(argc, argv);
}
