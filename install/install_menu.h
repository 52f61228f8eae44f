// The installer's entry: break handler, command line, the menu and its loop.
#pragma once

#include "install_state.h"

// Runs the installer on the console chosen by the caller; ends through platform_exit:
// 1 after the usage text, 0 after "Q" and after a break. With the unattended options it
// runs them without the menu (see install_unattended.h).
int install_main(int argc, char** argv);

// Draws the menu afresh, shadow included, and reads a choice into state.current_option:
// "A" to "F" or "Q", upper-cased. Pre: state.menu has been set by install_main.
void selection_screen(install_state& state);
