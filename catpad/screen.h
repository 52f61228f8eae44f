// The editor screen: set-up (init_parms), the file prompt (get_file), the header display
// (display_labels, layer_name) and the small screen operations the walk uses.
//
// Screen map: row 2 the file name, rows 4 to 8 the header, rows 10 to 22 the parameter
// names (column 3) and the fields of the current data line (column 25, typed values at
// column 40), row 23 the current line, row 24 messages in red, row 25 the prompt line.
#pragma once

#include <cstddef>
#include <string>

struct editor_state;

// Colours of the regular and the intense settings, and of messages.
constexpr int regular_color = 14;  // yellow
constexpr int intense_color = 2;   // green
constexpr int error_color = 4;     // red
constexpr int screen_background = 0;

constexpr int message_row = 24;
constexpr int prompt_row = 25;

// The longest file name the prompt takes.
constexpr std::size_t max_filename_length = 34;

void regular_video();
void intense_video();
// Sounds the console bell.
void beep();
// Shows the text on the prompt line (row 25) in the intense colours; leaves the regular
// colours set.
void prompt(const std::string& prompt_line);
// Shows a message on row 24 in red and sounds the bell; leaves the regular colours set.
void error_message(const std::string& text);
// Shows a note on row 24 in the colour, cut to the row, without the bell. Leaves the
// regular colours set.
void show_note(const std::string& note, int color);

// Sets the screen up: called once per run, first.
void init_parms(editor_state& ed);

// Takes the name as the first input of the file prompt, as if it had been typed there
// (the name given on the command line).
void take_as_first_input(editor_state& ed, const std::string& name);

// Asks for the file to edit until one that can be edited is named (first showing, in
// red, why the last one could not be opened, when prompt_note says so). Returns 0 with
// the file's name set, or -1 when the user asked to quit.
int get_file(editor_state& ed);

// Shows the header of the loaded file and leaves buf_pos at the first body line.
// Pre: the file is loaded and buf_pos is 0.
void display_labels(editor_state& ed);
// Shows the layer name when the file has a layer line, and then sets buf_pos to 1.
void layer_name(editor_state& ed);
