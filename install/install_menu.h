// The installer's entry: break handler, command line, the menu and its loop.
#pragma once

// Runs the installer on the console chosen by the caller; ends through platform_exit:
// 1 after the usage text, 0 after "Q" and after a break.
int install_main(int argc, char** argv);

// Draws the menu afresh, shadow included, and reads a choice into current_option:
// "A" to "F" or "Q", upper-cased. Pre: the menu layout has been set by install_main.
void selection_screen();

// The break handler: removes the file being copied, clears the screen to white on
// black and returns 0, so that the program ends with exit status 0.
int c_break();

// True when the argument names a drive: one letter and a colon.
bool drive_argument(const char* arg);
