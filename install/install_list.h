// What each install option installs, told for a script or an administrator: --list.
#pragma once

#include <cstdio>

// Writes one block per option letter: the menu's text of the option, each disk it needs
// (volume label and name, in the order asked for) and each folder it installs into
// (asked for, with the suggestion, or fixed). Blocks are parted by an empty line.
void write_option_list(std::FILE* out);
