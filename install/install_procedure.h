// One install option: its rows of the procedure table, run in table order.
#pragma once

#include "install_front.h"
#include "install_state.h"

#include <string>

// Runs the option of the letter "A" to "F": asks the front for the destination drive,
// then for each of the option's rows settles the destination, asks for the disk, checks
// it, guards the destination, checks the source and copies. A cancel ends the option at
// once; rows already done stay installed.
void selection(install_state& state, install_front& front, char option_letter);

// True when procedure row `row` takes the destination the row before it settled (the
// previous row's dest_path begins with this row's), so it neither asks nor fixes one.
bool continues_destination(int row);

// True when the first n characters of text equal those of prefix, letter case ignored,
// n being the length of prefix (a case-blind comparison limited to prefix's length).
bool same_start(const std::string& text, const std::string& prefix);
