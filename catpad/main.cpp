// catpad, the catalog file editor: the terminal back end, then the program.
#include "console.h"
#include "walk.h"

int main(int argc, char** argv) {
    con_use_terminal();
    return catpad_main(argc, argv);
}
