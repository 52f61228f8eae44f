// The state of one run of the installer. install_main owns it and passes it to what
// uses it; a new run is a new struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class copy_files;
class option_copies;

// The longest destination directory that may be typed at the prompt (or given by --dir).
constexpr std::size_t typed_path_max = 31;

// The menu's rectangle and lines, set by install_main from the option texts.
struct menu_layout {
    int screen_top = 2;      // top row of the menu window
    int screen_bottom = 23;  // bottom row of the menu window
    int screen_left = 8;     // left column: 38 - width/2
    int screen_right = 72;   // right column: width/2 + 42
    int current_line = 3;    // window row of the next menu line; once drawn, the input row
    int current_col = 18;    // window column of the option lines: 26 - screen_left
};

struct install_state {
    char current_option = ' ';  // the option chosen last (the menu's letter, upper-cased); a blank at start
    std::string source_drive;   // letter and colon, from the command line or the source prompt; empty until known
    std::string dest_drive;     // letter and colon, from the command line, then from each option's question
    std::int16_t dest_drive_number = 0;  // the drive of dest_drive, A = 0; set with dest_drive by the question
    std::string save_path;      // the destination (drive and path) a row settled last; rows that continue it take it
    menu_layout menu;           // where the menu stands; set once by install_main
    copy_files* copy_under_way = nullptr;  // the copy being made, which a break abandons; kept by copy_files
    option_copies* copies = nullptr;       // the option's waiting copies and destinations; kept by option_copies
};
