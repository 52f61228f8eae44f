// One install option: its rows of the procedure table, run in table order.
#pragma once

#include <string>

// Runs the option of the letter "A" to "F": asks for the destination drive, then for
// each of the option's rows settles the destination, asks for the disk, checks it,
// guards the destination, checks the source and copies. A cancel ends the option at
// once; rows already done stay installed.
void selection(int option_letter);

// True when the first n characters of text equal those of prefix, letter case ignored,
// n being the length of prefix (a case-blind comparison limited to prefix's length).
bool same_start(const std::string& text, const std::string& prefix);

// True when the volume label names the disk: both equal over at most 8 characters,
// letter case ignored.
bool label_matches(const std::string& label, const std::string& disc_vol);

// How a destination that already holds files is met, by a row's overwrit value.
enum class guard_answer { go_on, end_option };
// Pre: dest_path holds ordinary files. Shows the row's dialog (for overwrit 0 and 2)
// and says whether the row goes on.
guard_answer guard_destination(int overwrit, const std::string& dest_path);
