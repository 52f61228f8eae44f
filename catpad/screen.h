// The editor screen: set-up (init_parms), the file prompt (getfile), the header display
// (displylbls, layer_name) and the small screen operations the walk uses.
//
// Screen map: row 2 the file name, rows 4 to 8 the header, rows 10 to 22 the parameter
// names (column 3) and the fields of the current data line (column 25, typed values at
// column 40), row 23 the current line, row 24 messages in red, row 25 the prompt line.
#pragma once

#include <string>

// Colours of the regular and the intense settings, and of messages.
constexpr int regular_color = 14;  // yellow
constexpr int intense_color = 2;   // green
constexpr int error_color = 4;     // red
constexpr int screen_background = 0;

constexpr int message_row = 24;
constexpr int prompt_row = 25;

// The longest file name the prompt takes.
constexpr std::size_t max_filename_length = 34;

// The name accepted last, offered at the next prompt; empty at start. Set by getfile.
extern std::string tfilename;
// The header texts of the loaded file, trimmed; set by displylbls and layer_name.
extern std::string lay_name, short_desc, long_desc, units, catalog;

void regularvideo();
void intensevideo();
// Sounds the console bell.
void beep();
// Shows the text on the prompt line (row 25) in the intense colours; leaves the regular
// colours set.
void prompt(const std::string& prompt_line);
// Shows a message on row 24 in red and sounds the bell; leaves the regular colours set.
void error_message(const std::string& text);

// Sets the screen up and the editor's state to its start: called once per run, first.
void init_parms();

// Takes the name as the first input of the file prompt, as if it had been typed there
// (the name given on the command line). Pre: init_parms has been called.
void take_as_first_input(const std::string& name);

// Asks for the file to edit until one that can be edited is named. Returns 0 with
// `filename` set, or -1 when the user asked to quit.
int getfile();

// Shows the header of the loaded file and leaves buf_pos at the first body line.
// Pre: the file is loaded and buf_pos is 0.
void displylbls();
// Shows the layer name when the file has a layer line, and then sets buf_pos to 1.
void layer_name();
