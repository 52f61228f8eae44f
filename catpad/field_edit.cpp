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

static bool same_words(const std::vector<line_word>& a, const std::vector<line_word>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].text != b[i].text) return false;
    return true;
}

// True when the field's word stands in double quotes in the line.
static bool field_is_quoted(const editor_state& ed, int field_no) {
    std::size_t pos = 0;
    for (int i = 0; i < field_no; ++i) pos = next_word(ed.line, pos);
    return pos < ed.line.size() && ed.line[pos] == '"';
}

// Shows the field's old text again in place of what was typed.
static void show_field_again(const editor_state& ed) {
    con_goto(field_col, row_of_field(ed, ed.field));
    con_clear_eol();
    show_field(ed, ed.field);
}

void field_edit(editor_state& ed) {
    if (field_count(ed) < 1) {
        beep();
        return;
    }
    prompt("          Type in a new value, press Enter");
    con_goto(value_col, row_of_field(ed, ed.field));
    // Esc abandons the value: the line stays as it was.
    if (!con_read_line_cancel(max_value_length, ed.typed_value)) {
        show_field_again(ed);
        return;
    }
    const std::string& value = ed.typed_value;
    std::string edited = ed.line;
    // An unquoted field may not be emptied (nor given blanks only): its word would leave
    // the line, and every later value would stand under the wrong parameter name. A quoted
    // one becomes "".
    bool refused = value.find_first_not_of(' ') == std::string::npos && !field_is_quoted(ed, ed.field);
    if (refused || !replace_field(edited, ed.field, value)) {
        beep();
        show_field_again(ed);
        return;
    }
    const int buf_pos = ed.file.buf_pos;
    if (edited != ed.line) history_record(ed.history, {buf_pos, ed.field, ed.line, edited});
    ed.line = edited;
    buffer_set_line(ed.file, buf_pos, ed.line);
    std::vector<line_word> expected = ed.words;
    expected[ed.field].text = value;
    const int old_first = ed.first_shown;
    con_goto(field_col, row_of_field(ed, ed.field));
    con_clear_eol();
    regular_video();
    con_put_text(value);
    // The fields are always the line's own. When the edit moved no word boundary they
    // are what the screen shows already; otherwise they are all shown anew (the rows of
    // fields the line no longer has cleared) at the walk's next step.
    split_current_line(ed);
    ed.split_anew = !same_words(ed.words, expected) || ed.first_shown != old_first;
}
