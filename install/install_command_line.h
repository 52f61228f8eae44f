// The installer's options that are answered on standard output, without the menu:
// --help (the usage text and how drives are mapped) and --version.
#pragma once

// When the command line is one of these options, writes its answer and gives true with
// the exit status; false for every other command line, which the menu's entry takes.
bool install_command_line(int argc, char** argv, int& status);
