// Replacing a field with a typed value.
#include "field_edit.h"

#include "buffer.h"
#include "console.h"
#include "editor.h"
#include "fields.h"
#include "history.h"
#include "screen.h"
#include "words.h"

#include <vector>

// Why a value is refused, on row 24.
static const char* const blank_in_unquoted_message = "One word only: put a value with blanks in quotes";
static const char* const quote_in_quoted_message = "One word only: no \" inside a value in quotes";
static const char* const star_field_message = "One word only: the value of this field begins with *";
static const char* const other_words_message = "One word only: that value would change the other fields";

// What row 24 says while the value input refuses a character more.
const char* const value_full_message = "39 characters at most";

// Reads a value at the cursor as the console's line input does (Enter takes it, Esc
// abandons it: false, Backspace takes back a character, other control codes and extended
// keys are passed over), at most max_value_length characters: each one more gives the
// bell, and row 24 says why for as long as the value is full (its text before comes back
// when Backspace makes room).
static bool read_value(std::string& value) {
    value.clear();
    const text_info start = con_text_info();
    std::vector<unsigned char> row_before;  // row 24 before the limit was said; empty when not said
    auto cursor_back = [&] { con_goto(start.curx + static_cast<int>(value.size()), start.cury); };
    for (;;) {
        const int key = con_read_key();
        if (key == key_return || key == key_line_feed) return true;
        if (key == key_esc) {
            value.clear();
            return false;
        }
        if (key == key_backspace) {
            if (value.empty()) continue;
            value.pop_back();
            cursor_back();
            con_put_char(' ');
            if (!row_before.empty()) {
                con_restore_rect(1, message_row, screen_width, message_row, row_before);
                row_before.clear();
            }
            cursor_back();
            continue;
        }
        if (key >= key_ext_base || key < ' ' || key == 127) continue;
        if (value.size() >= max_value_length) {
            beep();
            if (row_before.empty()) {
                con_save_rect(1, message_row, screen_width, message_row, row_before);
                show_note(value_full_message, error_color);
                con_set_attr(start.attribute);
                cursor_back();
            }
            continue;
        }
        value += static_cast<char>(key);
        con_put_char(key);
    }
}

// A value must not hold what would end its line or the file when it is read again.
static bool value_fits_file(const std::string& value) {
    return value.find_first_of("\n\r\x1a") == std::string::npos;
}

bool replace_field(std::string& text, int field_no, const std::string& value) {
    std::vector<line_word> words = split_line(text);
    if (field_no < 1 || field_no >= static_cast<int>(words.size()) || !value_fits_file(value)) return false;
    const line_word& old = words[field_no];
    std::string result = text.substr(0, old.start) + value + text.substr(old.start + old.text.size());
    if (line_end(result) > max_line_length) return false;
    text = result;
    return true;
}

// True when the field's word stands in double quotes in the line.
static bool field_is_quoted(const std::string& line, int field_no) {
    std::size_t pos = 0;
    for (int i = 0; i < field_no; ++i) pos = next_word(line, pos);
    return pos < line.size() && line[pos] == '"';
}

// Shows the field's old text again in place of what was typed.
static void show_field_again(const editor_state& ed) {
    con_goto(field_col, row_of_field(ed, ed.field));
    con_clear_eol();
    show_field(ed, ed.field);
}

// Why a value cannot stand as the field's one word; empty when it can. A value must leave
// the line with as many words as before, each other word as it was: otherwise every later
// value would stand under another parameter's name. `value` comes back as the text to put
// between the quotes of a quoted field (a value typed in quotes loses them there).
static std::string one_word_refusal(const std::string& line, int field_no, bool quoted, std::string& value) {
    const bool typed_in_quotes = value.size() >= 2 && value.front() == '"' && value.back() == '"' &&
                                 value.find('"', 1) == value.size() - 1;
    if (quoted && typed_in_quotes) value = value.substr(1, value.size() - 2);
    if (quoted && value.find('"') != std::string::npos) return quote_in_quoted_message;
    if (!quoted && !typed_in_quotes && value.find(' ') != std::string::npos) return blank_in_unquoted_message;
    std::string edited = line;
    if (!replace_field(edited, field_no, value)) return "";  // refused for its length or its characters
    std::vector<line_word> before = split_line(line), after = split_line(edited);
    // The first field of a line that begins "(*" is the rest of the first word from its
    // "*" on, so the first word changes with it; without the "*" it would join the first
    // word.
    const std::size_t star = before[1].start;
    const bool star_field = field_no == 1 && star > 0 && line[star - 1] == '(' && line[star] == '*';
    bool same = before.size() == after.size();
    for (std::size_t i = 0; same && i < before.size(); ++i)
        same = static_cast<int>(i) == field_no || (i == 0 && star_field) || before[i].text == after[i].text;
    if (same) return "";
    if (star_field && (value.empty() || value[0] != '*')) return star_field_message;
    return other_words_message;
}

bool edit_field_text(const std::string& line, int field_no, const std::string& typed, std::string& edited,
                     std::string& refusal) {
    refusal.clear();
    std::string value = typed;
    const bool quoted = field_is_quoted(line, field_no);
    // An unquoted field may not be emptied (nor given blanks only): its word would leave
    // the line. A quoted one becomes "".
    if (value.find_first_not_of(' ') == std::string::npos && !quoted) return false;
    refusal = one_word_refusal(line, field_no, quoted, value);
    edited = line;
    return refusal.empty() && replace_field(edited, field_no, value);
}

void field_edit(editor_state& ed) {
    if (field_count(ed) < 1) {
        beep();
        return;
    }
    prompt("          Type in a new value, press Enter");
    con_goto(value_col, row_of_field(ed, ed.field));
    // Esc abandons the value: the line stays as it was.
    if (!read_value(ed.typed_value)) {
        show_field_again(ed);
        return;
    }
    std::string edited, refusal;
    if (!edit_field_text(ed.line, ed.field, ed.typed_value, edited, refusal)) {
        if (!refusal.empty()) ed.message = {refusal, error_color};
        beep();
        show_field_again(ed);
        return;
    }
    const int buf_pos = ed.file.buf_pos;
    if (edited != ed.line) history_record(ed.history, {buf_pos, ed.field, ed.line, edited});
    ed.line = edited;
    buffer_set_line(ed.file, buf_pos, ed.line);
    const int old_first = ed.first_shown;
    split_current_line(ed);
    con_goto(field_col, row_of_field(ed, ed.field));
    con_clear_eol();
    regular_video();
    show_field(ed, ed.field);
    ed.split_anew = ed.first_shown != old_first;
}
