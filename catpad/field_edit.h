// Replacing the field under the cursor with a typed value (Esc at a data line).
#pragma once

#include <cstddef>
#include <string>

struct editor_state;

// The longest value typed for a field.
constexpr std::size_t max_value_length = 39;

// The line with the field_no-th word's text replaced by value (a quoted field keeps its
// quotes). False, and the line unchanged, when the result would be longer than
// max_line_length before its line end or the value holds a line end or a Ctrl-Z.
// Pre: 1 <= field_no < split_line(text).size().
bool replace_field(std::string& text, int field_no, const std::string& value);

// What the value input says while it refuses a character more.
extern const char* const value_full_message;

// The line with field field_no given the typed value by the rules of field_edit below:
// false when the value cannot stand there, with why in refusal (empty where the bell alone
// answers: blanks only for an unquoted field, a line grown too long).
// Pre: 1 <= field_no < split_line(line).size().
bool edit_field_text(const std::string& line, int field_no, const std::string& typed, std::string& edited,
                     std::string& refusal);

// Asks for a new value of the field under the cursor and puts it into the line, the
// file and the history. Esc abandons the value; a value that cannot be taken is refused
// with the bell. A value stays one word: blanks in a value for an unquoted field need
// quotes around the value ("64 LB"), and a value for a quoted field holds no quote (one
// typed in quotes loses them); otherwise the bell, row 24 says why and the line stays.
// The bell alone on a line without fields.
void field_edit(editor_state& ed);
