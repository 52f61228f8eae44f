// What a terminal shows of the screen model: all of it where it fits, and on a terminal
// one row shorter than the screen (80 x 24 for the 80 x 25 screen) all rows but one,
// the view scrolled so that what the user must read is seen.
//
// The rule, the same for every program:
//   1. The row of the cursor is in view, and so is the row a program asks to keep in
//      view (con_keep_in_view) where both fit; the cursor's comes first.
//   2. Among the views that keep them, one that leaves out only rows without text (every
//      character a blank) is taken: a program that never writes its first or its last
//      row is shown without it.
//   3. Where that leaves a choice, or none, the view shown last stays, so that the
//      screen does not jump while a program works; the first is the screen's top.
// A row holding text that is out of view is marked in the corner cell on its side.
#include "console_internal.h"

// The row a program asked to keep in view (0: none), and the first row of the view shown
// last (from 1).
static int row_kept_in_view = 0;
static int last_first_row = 1;

void con_keep_in_view(int row) { row_kept_in_view = row; }

void con_reset_view() {
    row_kept_in_view = 0;
    last_first_row = 1;
}

void con_view_shown(const console_view& view) {
    if (view.shown) last_first_row = view.first_row;
}

static bool is_blank(unsigned char c) { return c == ' ' || c == 0 || c == 255; }

// True when screen rows from..to (from 1; none where from > to) hold a character that
// is not a blank.
static bool rows_hold_text(int from, int to) {
    for (int row = from; row <= to; ++row) {
        const std::size_t start = con_model.at(1, row);
        for (int col = 0; col < con_model.width; ++col)
            if (!is_blank(con_model.ch[start + static_cast<std::size_t>(col)])) return true;
    }
    return false;
}

// Narrows the first rows [low, high] to those whose view of `rows` rows holds `row`;
// leaves them as they are where none would.
static void keep_row(int row, int rows, int& low, int& high) {
    if (row < 1 || row > con_model.height) return;
    const int new_low = row - rows + 1 > low ? row - rows + 1 : low;
    const int new_high = row < high ? row : high;
    if (new_low <= new_high) {
        low = new_low;
        high = new_high;
    }
}

console_view con_view_of(int columns, int rows) {
    console_view view{};
    const int short_by = con_model.height - rows;
    view.shown = columns >= con_model.width &&
                 (short_by <= 0 || (short_by <= view_rows_short_max && rows >= view_rows_min));
    if (!view.shown) return view;
    if (short_by <= 0) {
        view.first_row = 1;
        view.rows = con_model.height;
        return view;
    }
    view.rows = rows;
    int low = 1, high = 1 + short_by;
    keep_row(con_model.cursor_row(), rows, low, high);
    keep_row(row_kept_in_view, rows, low, high);

    int chosen = 0;
    const int kept = last_first_row < low ? low : last_first_row > high ? high : last_first_row;
    // The view shown last first, then the others from the nearest.
    for (int distance = 0; distance <= high - low && chosen == 0; ++distance)
        for (int first : {kept - distance, kept + distance}) {
            if (first < low || first > high || chosen != 0) continue;
            if (!rows_hold_text(1, first - 1) && !rows_hold_text(first + rows, con_model.height)) chosen = first;
        }
    view.first_row = chosen != 0 ? chosen : kept;
    view.mark_above = rows_hold_text(1, view.first_row - 1);
    view.mark_below = rows_hold_text(view.first_row + rows, con_model.height);
    return view;
}

void console_view::cell(int col, int row, unsigned char& ch, unsigned char& attr) const {
    const bool corner = col == con_model.width;
    if (corner && ((mark_above && row == 1) || (mark_below && row == rows))) {
        ch = mark_above && row == 1 ? view_mark_above : view_mark_below;
        attr = view_mark_attribute;
        return;
    }
    const std::size_t at = con_model.at(col, first_row + row - 1);
    ch = con_model.ch[at];
    attr = con_model.attr[at];
}
