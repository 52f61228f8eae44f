// The field rows of the walk.
#include "fields.h"

#include "console.h"
#include "editor.h"
#include "screen.h"

#include <algorithm>

// A word slot holds 39 characters: a longer word is shown cut to it.
constexpr std::size_t field_slot_length = 39;
// The longest parameter name listed, its line end counted.
constexpr std::size_t parm_name_width = 14;
// The column of the parameter names, and the columns the names may take.
constexpr int parm_col = 3;
constexpr int label_cols = field_col - 2;
// The column of the marks of fields above and below, and the marks (code page 437 arrows).
constexpr int mark_col = 1;
constexpr char mark_up = '\x18';
constexpr char mark_down = '\x19';

// The row of the n-th row of the field area, from 1.
static int area_row(int n) { return 9 + n; }

int row_of_field(const editor_state& ed, int n) { return area_row(n - ed.first_shown); }

// Puts first_shown where the cursor's field lies in the rows, moving it as little as
// possible, and never past the line's last field.
static void keep_field_in_view(editor_state& ed) {
    const int count = field_count(ed);
    ed.first_shown = std::clamp(ed.first_shown, 0, std::max(0, count - max_listed));
    if (count == 0) return;
    if (ed.field - ed.first_shown > max_listed) ed.first_shown = ed.field - max_listed;
    if (ed.field <= ed.first_shown) ed.first_shown = ed.field - 1;
}

void split_current_line(editor_state& ed) {
    ed.words = split_line(ed.line);
    const int count = field_count(ed);
    if (count >= 1 && ed.field > count) ed.field = count;
    keep_field_in_view(ed);
}

void show_field(const editor_state& ed, int n) {
    con_goto(field_col, row_of_field(ed, n));
    con_put_text(ed.words[n].text.substr(0, field_slot_length));
}

void highlight_field(const editor_state& ed) {
    intense_video();
    show_field(ed, ed.field);
    con_goto(field_col, row_of_field(ed, ed.field));
    regular_video();
}

// Writes "PARMn: name" for parameter n at its row. Pre: the row is shown.
static void show_label(const editor_state& ed, int n) {
    con_goto(parm_col, area_row(n - ed.labels_first));
    con_printf("PARM%d: ", n);
    con_put_text(ed.parm_names[n - 1]);
}

// The names of the parameters at the rows of the fields shown now.
static void show_labels(editor_state& ed) {
    ed.labels_first = ed.first_shown;
    for (int r = 1; r <= max_listed; ++r) {
        con_goto(mark_col + 1, area_row(r));
        con_put_text(std::string(label_cols, ' '));
        int n = ed.labels_first + r;
        if (n <= static_cast<int>(ed.parm_names.size())) show_label(ed, n);
    }
}

// The marks of fields above the first row and below the last, where they change.
static void show_marks(editor_state& ed) {
    const bool above = ed.first_shown > 0;
    const bool below = ed.first_shown + max_listed < field_count(ed);
    if (above != ed.mark_above) {
        con_goto(mark_col, area_row(1));
        con_put_char(above ? mark_up : ' ');
        ed.mark_above = above;
    }
    if (below != ed.mark_below) {
        con_goto(mark_col, area_row(max_listed));
        con_put_char(below ? mark_down : ' ');
        ed.mark_below = below;
    }
}

void show_field_rows(editor_state& ed) {
    if (ed.labels_first != ed.first_shown) show_labels(ed);
    show_marks(ed);
    // Each field's row is cleared from the field's column on, so that nothing of a longer
    // value before stays; the rows of fields this line lacks are cleared.
    const int count = field_count(ed);
    for (int r = 1; r <= max_listed; ++r) {
        con_goto(field_col, area_row(r));
        con_clear_eol();
        if (ed.first_shown + r <= count) show_field(ed, ed.first_shown + r);
    }
}

void move_field(editor_state& ed, int step) {
    show_field(ed, ed.field);
    ed.field += step;
    const int was_first = ed.first_shown;
    keep_field_in_view(ed);
    if (ed.first_shown != was_first) show_field_rows(ed);
    highlight_field(ed);
    ed.split_anew = false;
}

void list_parameter(editor_state& ed) {
    const std::string& line = ed.line;
    std::string name = line.substr(line.find('=') + 1);
    while (name.size() > parm_name_width) {
        std::size_t blank = name.rfind(' ');
        name.resize(blank == std::string::npos ? parm_name_width : blank);
    }
    if (!name.empty() && name.back() == '\n') name.pop_back();
    ed.parm_names.push_back(name);
    const int n = static_cast<int>(ed.parm_names.size());
    if (n > ed.labels_first && n <= ed.labels_first + max_listed) show_label(ed, n);
}
