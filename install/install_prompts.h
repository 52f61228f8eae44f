// The prompts of the menu's run: the drive prompts and the destination directory prompt.
#pragma once

#include "install_state.h"

#include <string>

// Which drive a drive prompt asks for.
enum class drive_prompt { source, destination };

// Asks for the source drive (A or B, default A:) or the destination drive (C to J,
// default state.dest_drive when it has 2 characters, else C:, and sets
// state.dest_drive_number). Returns the drive as a letter and a colon. Pre: the current
// window contains (10, 10)-(70, 15); it is saved and put back whole.
std::string get_drive(drive_prompt which, install_state& state);

// Asks for the destination directory of procedure row `row`, suggesting its dest_path
// after state.dest_drive; returns the typed directory (without drive) or, for Return
// alone, the suggestion.
std::string get_dest(const install_state& state, int row);
