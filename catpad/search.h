// Finding data lines in the table: by their number among the data lines, by their first
// word, and by a text they hold. Every search looks at the data lines of the body only
// (from the first data line up to, not including, the end line) and takes time linear in
// the size of the file.
#pragma once

#include <string>

// True when a line is a data line as the walk tells the kinds apart: its first word
// begins with "(" and is not the end mark "(END" (case ignored).
bool is_data_text(const std::string& text);

// The number of data lines, and the number (from 1) of data line n among them.
int data_line_count();
int data_line_number(int n);
// The line of the data line with that number (from 1); -1 when there is none.
int nth_data_line(int number);
// The data line before / after line n; -1 when there is none.
int previous_data_line(int n);
int next_data_line(int n);
// The last data line; -1 when there is none.
int last_data_line();

// The next data line after line n (direction 1) or before it (-1), going round past the
// last (first) data line and ending with line n itself, whose text holds `text` with
// letter case ignored; -1 when none does. An empty text is found nowhere.
int find_data_line(const std::string& text, int n, int direction);
// The first field (from 1) of the line whose text holds `text`, case ignored; 0 when none.
int first_field_holding(const std::string& line, const std::string& text);
// The next data line after line n, going round and ending with line n, whose first word is
// `word` with case ignored and with or without its opening parenthesis; -1 when none is.
int data_line_with_word(const std::string& word, int n);
