// The field rows of the walk: rows 10 to 22 show the parameter names (column 3) and the
// fields of the current data line (column 25), the field under the cursor highlighted.
//
// A line of more than 13 fields scrolls in those rows so that the field under the cursor
// is always shown with its parameter's name; a mark in column 1 of row 10 (an up arrow)
// or row 22 (a down arrow) says that more fields lie above or below. A catalog of 13
// fields or fewer never scrolls, and its rows are written exactly as the walk always
// wrote them: a parameter's name as the walk passes its line, a field as its line is shown.
#pragma once

#include <cstddef>
#include <string>

struct editor_state;

// Rows 10 to 22 hold the parameter names and the fields.
constexpr int max_listed = 13;
// The column of the fields, and of a value typed for one.
constexpr int field_col = 25;
constexpr int value_col = 40;

// The row of field (and parameter) n as the rows show them now.
int row_of_field(const editor_state& ed, int n);

// Splits the current line into its words, keeps the field cursor on its fields and the
// cursor's field in the rows. Pre: the current line is a data line.
void split_current_line(editor_state& ed);

// Shows every field row anew: the fields of the current line from column 25 (rows of
// fields it lacks cleared), and, where the rows scroll, the names and the marks.
void show_field_rows(editor_state& ed);

// Writes field n at its row in the current colours.
void show_field(const editor_state& ed, int n);
// Writes the field under the cursor in the intense colours and puts the cursor at its
// start; leaves the regular colours set. Pre: the line has a field under the cursor.
void highlight_field(const editor_state& ed);
// Moves the field cursor by `step` fields, scrolling the rows where it leaves them.
// Pre: that field exists.
void move_field(editor_state& ed, int step);

// Notes the parameter name of a "PARM...=" line (the current line) and lists it on its
// row when that row is shown.
void list_parameter(editor_state& ed);
