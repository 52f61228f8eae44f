// The editing cycle: the file prompt, load, header, the walk over the body lines with
// its keys (command) and field replacement (field_edit), the save and the quit question.
#pragma once

#include "words.h"

#include <cstddef>
#include <string>
#include <vector>

// The longest value typed for a field.
constexpr std::size_t max_value_length = 39;
// Rows 10 to 22 hold the parameter names and the fields; never more are shown.
constexpr int max_listed = 13;

// The working copy of the current line: what the walk shows, splits and edits.
extern std::string line;
// The first word of the current line.
extern std::string parm;
// 1 when the current line is a data line.
extern int data_line;
// 1 when the current line must be split and its fields shown before the next key.
extern int change;
// The number of the first data line of the file; 0 until the walk reaches one.
extern int first_data_line;
// The number of parameter names listed so far.
extern int l;
// The number of words of the current data line; its fields are words 1 to k-2.
extern int k;
// The words of the current data line, as the line splits now (slot 0 the first word).
extern std::vector<line_word> parms;
// The field cursor: the number of the highlighted field. Starts at 1 for a run and keeps
// its number across lines and files, but never lies beyond the current line's last field.
extern int field;
// The value typed for a field.
extern std::string temp;

// The control keys of the walk beyond those of the screen prompt (help, find and the
// others are extended keys: F1, F3, Shift-F3, Ctrl-Home, Ctrl-End).
constexpr int key_ctrl_g = 7;   // go to a data line
constexpr int key_ctrl_q = 17;  // leave the file without saving
constexpr int key_ctrl_r = 18;  // redo
constexpr int key_ctrl_u = 21;  // undo

// A message for row 24, in red, that the walk shows until the next key (a find that
// found nothing); empty when there is none.
extern std::string walk_note;
// A warning about the file, in red on row 24 for as long as the file is walked (a file
// that cannot be saved); empty when there is none.
extern std::string file_note;
// Set when the user chose to leave the file without saving: the walk ends at once.
extern bool leave_unsaved;

// Makes line n the current line; the walk shows it anew at its next step.
void go_to_line(int n);

// The line with the field-th word's text replaced by value (a quoted field keeps its
// quotes). False, and the line unchanged, when the result would be longer than
// max_line_length before its line end. Pre: 1 <= field < split_line(line).size().
bool replace_field(std::string& text, int field_no, const std::string& value);

// One step of the walk at line buf_pos. Pre: buf_pos < buf_index.
void walk_step();
// Handles one key at the current data line.
void command();
// Replaces the field under the cursor with a typed value.
void field_edit();

// The program: runs the editing cycle until the user quits. Every call starts afresh.
// With one argument, the file prompt takes it as its first input.
int catpad_main(int argc, char** argv);
