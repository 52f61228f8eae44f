// The editing cycle and the walk over a file's lines.
#include "walk.h"

#include "buffer.h"
#include "console.h"
#include "screen.h"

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

// Screen places of the walk.
constexpr int current_line_row = 23;
constexpr int current_line_col = 5;
// The current line may take rows 23 and 24; more would run into the prompt line.
constexpr std::size_t current_line_room = (screen_width - current_line_col + 1) + screen_width;
constexpr int parm_col = 3;
constexpr int field_col = 25;
constexpr int field_area_width = 15;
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
    con_goto(1, message_row);
    con_clear_eol();
    con_goto(current_line_col, current_line_row);
    con_clear_eol();
    con_put_text(line.substr(0, std::min(line_end(line), current_line_room)));
    parm = first_word(line);
    if (!parm.empty() && !starts_with_ignoring_case(parm, "PARM") && !starts_with_ignoring_case(parm, "====") &&
        !starts_with_ignoring_case(parm, "(END") && !starts_with_ignoring_case(parm, "NOTE") && parm[0] == '(')
        data_line = 1;
    if (data_line == 1) {
        if (change == 1) {
            if (first_data_line == 0) first_data_line = buf_pos;
            split_current_line();
            for (int n = 1; n <= fields_shown(); ++n) {
                con_goto(field_col, row_of(n));
                con_put_text(std::string(field_area_width, ' '));
                show_field(n);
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
    if (input == 0) {
        switch (con_get_key()) {
        case scan_pgup:
            if (buf_pos > first_data_line) {
                set_current_line(buf_pos - 1);
                change = 1;
            }
            break;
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
        default:
            break;
        }
    } else if (input == key_esc) {
        field_edit();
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

void field_edit() {
    if (fields_shown() < 1) {
        beep();
        return;
    }
    prompt("          Type in a new value, press Enter");
    con_goto(value_col, row_of(field));
    temp = con_read_line(max_value_length);
    std::string edited = line;
    if (!replace_field(edited, field, temp)) {
        beep();
        con_goto(field_col, row_of(field));
        con_clear_eol();
        show_field(field);
        return;
    }
    line = edited;
    buffer[buf_pos] = line;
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
// program ends.
static int catpad_break() {
    outputfile_abandon();
    return 0;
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
            l = 0;
            change = 1;
            first_data_line = 0;
            line = buffer_line(buf_pos);
            while (buf_pos < buf_index) walk_step();
            if (!outputfile()) error_message("Cannot save " + filename);
        }
        prompt("Quit (Y/N):<N>");
        con_goto(17, prompt_row);
        response = con_get_key_echo();
        // An extended key is an answer too: its second code must not reach the prompt.
        if (response == 0) con_get_key();
    }
    return 0;
}
