// Finding data lines in the table: by their number among the data lines, by their first
// word, and by a text they hold. Every search looks at the data lines of the body only
// (from the first data line up to, not including, the end line) and takes time linear in
// the size of the file.
#pragma once

#include <string>

struct editor_state;

// Which way a search goes from the current line.
enum class search_direction { forward, backward };

// True when a line is a data line as the walk tells the kinds apart: its first word
// begins with "(" and is not the end mark "(END" (case ignored).
bool is_data_text(const std::string& text);

// Pre for all that take the state: the walk has reached the first data line.
// The number of data lines, and the number (from 1) of data line n among them.
int data_line_count(const editor_state& ed);
int data_line_number(const editor_state& ed, int n);
// The line of the data line with that number (from 1); -1 when there is none.
int nth_data_line(const editor_state& ed, int number);
// The data line before / after line n; -1 when there is none.
int previous_data_line(const editor_state& ed, int n);
int next_data_line(const editor_state& ed, int n);
// The last data line; -1 when there is none.
int last_data_line(const editor_state& ed);

// The next data line after line n (forward) or before it (backward), going round past
// the last (first) data line and ending with line n itself, whose text holds `text` with
// letter case ignored; -1 when none does. An empty text is found nowhere.
int find_data_line(const editor_state& ed, const std::string& text, int n, search_direction direction);
// The first field (from 1) of the line whose text holds `text`, case ignored; 0 when none.
int first_field_holding(const std::string& line, const std::string& text);
// The next data line after line n, going round and ending with line n, whose first word is
// `word` with case ignored and with or without its opening parenthesis; -1 when none is.
int data_line_with_word(const editor_state& ed, const std::string& word, int n);
