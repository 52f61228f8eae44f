// The editing cycle and the walk over a file's lines.
#include "walk.h"

#include "buffer.h"
#include "console.h"
#include "help.h"
#include "history.h"
#include "keys.h"
#include "screen.h"
#include "search.h"

#include <algorithm>

std::string line;
std::string parm;
int data_line = 0;
int change = 0;
int first_data_line = 0;
int l = 0;
int k = 0;
std::vector<line_word> parms;
int field = 1;
std::string temp;
std::string walk_note;
std::string file_note;
bool leave_unsaved = false;

// Screen places of the walk.
constexpr int current_line_row = 23;
constexpr int current_line_col = 5;
// The current line may take rows 23 and 24; more would run into the prompt line.
constexpr std::size_t current_line_room = (screen_width - current_line_col + 1) + screen_width;
constexpr int parm_col = 3;
constexpr int scan_f3 = scan_f1 + 2;
constexpr int field_col = 25;
constexpr int value_col = 40;
// A word slot holds 39 characters: a longer word is shown cut to it.
constexpr std::size_t field_slot_length = 39;
// The longest parameter name listed, its line end counted.
constexpr std::size_t parm_name_width = 14;

/* ---- Helpers ---- */

// The row of field (or parameter) n.
static int row_of(int n) { return 9 + n; }

// The number of fields that can be shown and reached: at most the rows for them.
static int fields_shown() { return std::clamp(k - 2, 0, max_listed); }

static std::string slot_text(int n) { return parms[n].text.substr(0, field_slot_length); }

// Splits the current line into parms and k, and keeps the field cursor on its fields.
static void split_current_line() {
    parms = split_line(line);
    k = static_cast<int>(parms.size());
    if (fields_shown() >= 1 && field > fields_shown()) field = fields_shown();
}

static void show_field(int n) {
    con_goto(field_col, row_of(n));
    con_put_text(slot_text(n));
}

// Pre: the field cursor is on a field of the line.
static void highlight_field() {
    intensevideo();
    show_field(field);
    con_goto(field_col, row_of(field));
    regularvideo();
}

static void set_current_line(int n) {
    buf_pos = n;
    line = buffer_line(buf_pos);
}

void go_to_line(int n) {
    set_current_line(n);
    change = 1;
}

// The note for row 24 now: the walk's message, else the file's warning.
static const std::string& row_note() { return walk_note.empty() ? file_note : walk_note; }

// Shows a note on row 24 in red, cut to the row. Leaves the regular colours set.
static void show_note(const std::string& note) {
    con_set_color(error_color);
    con_goto(1, message_row);
    con_clear_eol();
    con_goto(2, message_row);
    con_put_text(note.substr(0, screen_width - 1));
    regularvideo();
}

/* ---- The walk ---- */

// Lists the parameter name of a "PARM...=" line on the row of its field.
static void list_parameter() {
    std::string name = line.substr(line.find('=') + 1);
    while (name.size() > parm_name_width) {
        std::size_t blank = name.rfind(' ');
        name.resize(blank == std::string::npos ? parm_name_width : blank);
    }
    if (l < max_listed) {
        if (!name.empty() && name.back() == '\n') name.pop_back();
        con_goto(parm_col, row_of(l + 1));
        con_printf("PARM%d: ", l + 1);
        con_put_text(name);
    }
    ++l;
}

void walk_step() {
    data_line = 0;
    // The current line takes row 23 and, when long, row 24; its line end is not written.
    // A note on row 24 leaves the line row 23 alone.
    const std::string& note = row_note();
    std::size_t room = note.empty() ? current_line_room : screen_width - current_line_col + 1;
    con_goto(1, message_row);
    con_clear_eol();
    con_goto(current_line_col, current_line_row);
    con_clear_eol();
    con_put_text(line.substr(0, std::min(line_end(line), room)));
    if (!note.empty()) show_note(note);
    parm = first_word(line);
    if (is_data_text(line)) data_line = 1;
    if (data_line == 1) {
        if (change == 1) {
            if (first_data_line == 0) first_data_line = buf_pos;
            split_current_line();
            // Each field's row is cleared from the field's column on, so that nothing of a
            // longer value before stays; the rows of fields this line lacks are cleared.
            for (int n = 1; n <= max_listed; ++n) {
                con_goto(field_col, row_of(n));
                con_clear_eol();
                if (n <= fields_shown()) show_field(n);
            }
        }
        command();
        return;
    }
    if (starts_with_ignoring_case(parm, "PARM") && line.find('=') != std::string::npos) list_parameter();
    set_current_line(buf_pos + 1);
}

/* ---- Keys at a data line ---- */

// Moves the highlight to the field `step` away. Pre: that field is shown.
static void move_field(int step) {
    show_field(field);
    field += step;
    highlight_field();
    change = 0;
}

void command() {
    std::string prompt_line = "PgUp: Previous Line   PgDn: Next Line    ";
    prompt_line += '\x18';
    prompt_line += '\x19';
    prompt_line += " :Change Field    Esc: Edit";
    prompt(prompt_line);
    if (fields_shown() >= 1)
        highlight_field();
    else
        con_goto(field_col, row_of(1));
    int input = con_get_key();
    // A message lasts until the next key; the help window puts the screen back as it was.
    std::string note = std::move(walk_note);
    walk_note.clear();
    if (input == 0) {
        switch (con_get_key()) {
        case scan_pgup: {
            // Back to the data line before, past any other lines between.
            int before = buf_pos > first_data_line ? previous_data_line(buf_pos) : -1;
            if (before >= 0) go_to_line(before);
            break;
        }
        case scan_pgdn:
            set_current_line(buf_pos + 1);
            change = 1;
            break;
        case scan_up:
            if (fields_shown() >= 1 && field > 1) move_field(-1);
            break;
        case scan_down:
            if (field < fields_shown()) move_field(1);
            break;
        case scan_f1:
            walk_note = note;
            show_help();
            break;
        case scan_f3:
            find_key(1);
            break;
        case scan_shift_f3:
            find_key(-1);
            break;
        case scan_ctrl_home:
            first_line_key();
            break;
        case scan_ctrl_end:
            last_line_key();
            break;
        default:
            break;
        }
    } else if (input == key_esc) {
        field_edit();
    } else if (input == key_ctrl_g) {
        go_to_key();
    } else if (input == key_ctrl_u) {
        undo_key();
    } else if (input == key_ctrl_r) {
        redo_key();
    } else if (input == key_ctrl_q) {
        leave_key();
    }
    prompt("");
}

/* ---- Field replacement ---- */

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
static bool field_is_quoted(int field_no) {
    std::size_t pos = 0;
    for (int i = 0; i < field_no; ++i) pos = nxtword(line, pos);
    return pos < line.size() && line[pos] == '"';
}

// Shows the field's old text again in place of what was typed.
static void show_field_again() {
    con_goto(field_col, row_of(field));
    con_clear_eol();
    show_field(field);
}

void field_edit() {
    if (fields_shown() < 1) {
        beep();
        return;
    }
    prompt("          Type in a new value, press Enter");
    con_goto(value_col, row_of(field));
    // Esc abandons the value: the line stays as it was.
    if (!con_read_line_cancel(max_value_length, temp)) {
        show_field_again();
        return;
    }
    std::string edited = line;
    // An unquoted field may not be emptied (nor given blanks only): its word would leave
    // the line, and every later value would stand under the wrong parameter name. A quoted
    // one becomes "".
    bool refused = temp.find_first_not_of(' ') == std::string::npos && !field_is_quoted(field);
    if (refused || !replace_field(edited, field, temp)) {
        beep();
        show_field_again();
        return;
    }
    if (edited != line) history_record({buf_pos, field, line, edited});
    line = edited;
    buffer_set_line(buf_pos, line);
    std::vector<line_word> expected = parms;
    expected[field].text = temp;
    int old_shown = fields_shown();
    con_goto(field_col, row_of(field));
    con_clear_eol();
    regularvideo();
    con_put_text(temp);
    // The fields are always the line's own. When the edit moved no word boundary they
    // are what the screen shows already; otherwise they are all shown anew at the next
    // step, and the rows of fields the line no longer has are cleared.
    split_current_line();
    change = 0;
    if (!same_words(parms, expected)) {
        change = 1;
        for (int n = fields_shown() + 1; n <= old_shown; ++n) {
            con_goto(field_col, row_of(n));
            con_clear_eol();
        }
    }
}

/* ---- The program ---- */

// Ctrl-C or Ctrl-Break: a half-written save goes, the file stays as it was, and the
// program ends; with unsaved edits only when the user says so.
static int catpad_break() {
    if (buffer_changed() && !ask_leave()) return 1;
    outputfile_abandon();
    return 0;
}

// The longest name typed for saving under another name.
constexpr std::size_t save_as_length = max_filename_length;

// Asks on the prompt line for another name to save under; empty when none was given.
static std::string ask_save_name() {
    const std::string label = "Save as: ";
    prompt(label);
    intensevideo();
    con_goto(2 + static_cast<int>(label.size()), prompt_row);
    std::string name;
    bool taken = con_read_line_cancel(save_as_length, name);
    regularvideo();
    if (!taken) return "";
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

// One key of a question: its code, or -1 for an extended key (both its codes read).
static int answer_key() {
    int key = con_get_key();
    if (key != 0) return key;
    con_get_key();
    return -1;
}

// Saves the file at the end of the walk. When the save fails, row 24 says why and the
// user may try again, save under another name or give up; the edits stay until the save
// succeeds or the user gives up, and the file and its backup on disk stay whole.
static void save_file() {
    std::string error;
    if (outputfile(error)) return;
    std::string failed_name = filename;
    for (;;) {
        error_message("Cannot save " + failed_name + ": " + error);
        prompt("R: Retry   A: Another Name   G: Give Up");
        int key = answer_key();
        while (key != 'r' && key != 'R' && key != 'a' && key != 'A' && key != 'g' && key != 'G') {
            beep();
            key = answer_key();
        }
        if (key == 'r' || key == 'R') {
            if (outputfile(error)) break;
            failed_name = filename;
        } else if (key == 'a' || key == 'A') {
            std::string name = ask_save_name();
            if (name.empty()) continue;
            if (outputfile_as(name, error)) {
                tfilename = filename;
                break;
            }
            failed_name = name;
        } else if (key == 'g' || key == 'G') {
            buffer_release();
            prompt("");
            return;
        }
    }
    con_goto(1, message_row);
    con_clear_eol();
    prompt("");
}

// Puts the walk's state to its start, for a run.
static void walk_reset() {
    line.clear();
    parm.clear();
    data_line = 0;
    change = 0;
    first_data_line = 0;
    l = 0;
    k = 0;
    parms.clear();
    field = 1;
    temp.clear();
    walk_note.clear();
    file_note.clear();
    leave_unsaved = false;
    history_clear();
    keys_reset();
}

int catpad_main(int argc, char** argv) {
    buffer_reset();
    walk_reset();
    con_set_break_handler(catpad_break);
    init_parms();
    if (argc == 2) take_as_first_input(argv[1]);
    int response = 0;
    while (response != 'y' && response != 'Y') {
        if (getfile() != 0) return 0;
        if (!inputfile()) {
            // Nothing was loaded, so nothing is walked or saved: the file stays as it is.
            error_message("Cannot read " + filename);
        } else {
            displylbls();
            history_clear();
            leave_unsaved = false;
            walk_note.clear();
            file_note.clear();
            // The walk works on a file that cannot be saved too, so that it can be looked at.
            std::string why;
            if (!buffer_writable(why)) {
                file_note = filename + " is read-only: " + why;
                show_note(file_note);
            }
            l = 0;
            change = 1;
            first_data_line = 0;
            line = buffer_line(buf_pos);
            while (buf_pos < buf_index && !leave_unsaved) walk_step();
            file_note.clear();
            if (leave_unsaved) {
                // The file and its backup stay as they are.
                buffer_release();
                con_goto(1, message_row);
                con_clear_eol();
            } else {
                save_file();
            }
        }
        prompt("Quit (Y/N):<N>");
        con_goto(17, prompt_row);
        response = con_get_key_echo();
        // An extended key is an answer too: its second code must not reach the prompt.
        if (response == 0) con_get_key();
    }
    return 0;
}
