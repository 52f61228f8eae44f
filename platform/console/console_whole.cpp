// The whole-terminal view: for one screen of a program (a table, say), the screen model
// as large as the terminal, kept so on a resize; the 80 x 25 screen under it comes back
// as it was when the view is left.
#include "console_internal.h"

#include <utility>

// The least and the most the screen is made in the view. A terminal larger than the
// most shows the screen at its top left, the rest blank.
constexpr int whole_columns_min = screen_width;
constexpr int whole_rows_min = screen_height - 1;
constexpr int whole_columns_max = 1000;
constexpr int whole_rows_max = 500;

// True while the view is shown; the 80 x 25 screen it stands over; a resize that the
// next key wait hands out as key_resized.
static bool whole_shown = false;
static console_model screen_under;
static bool resize_pending = false;

static void size_for(int columns, int rows, int& width, int& height) {
    width = columns < whole_columns_min ? whole_columns_min : columns > whole_columns_max ? whole_columns_max : columns;
    height = rows < whole_rows_min ? whole_rows_min : rows > whole_rows_max ? whole_rows_max : rows;
}

// The size of the terminal in use; 80 x 25 where the back end has none.
static void terminal_size(int& columns, int& rows) {
    columns = screen_width;
    rows = screen_height;
    if (con_backend && con_backend->terminal_size) con_backend->terminal_size(columns, rows);
}

void con_begin_whole_terminal() {
    con_enter(true);
    if (whole_shown) return;
    int columns, rows, width, height;
    terminal_size(columns, rows);
    size_for(columns, rows, width, height);
    const int bells = con_model.bell_count;
    screen_under = std::move(con_model);
    con_model = con_blank_model(width, height);
    con_model.bell_count = bells;
    whole_shown = true;
    resize_pending = false;
}

void con_end_whole_terminal() {
    con_enter(true);
    if (!whole_shown) return;
    const int bells = con_model.bell_count;
    con_model = std::move(screen_under);
    screen_under = {};
    con_model.bell_count = bells;
    whole_shown = false;
    resize_pending = false;
}

bool con_whole_terminal_shown() { return whole_shown; }

screen_size con_screen_size() { return {con_model.width, con_model.height}; }

void con_terminal_resized(int columns, int rows) {
    if (!whole_shown) return;
    int width, height;
    size_for(columns, rows, width, height);
    if (width == con_model.width && height == con_model.height) return;
    console_model resized = con_blank_model(width, height);
    const int keep_width = width < con_model.width ? width : con_model.width;
    const int keep_height = height < con_model.height ? height : con_model.height;
    for (int row = 1; row <= keep_height; ++row)
        for (int col = 1; col <= keep_width; ++col) {
            resized.ch[resized.at(col, row)] = con_model.ch[con_model.at(col, row)];
            resized.attr[resized.at(col, row)] = con_model.attr[con_model.at(col, row)];
        }
    // A window over the whole screen stays so; a smaller one stays where it still lies on
    // the screen, else the whole screen is the window. The cursor stays within it.
    const bool whole_window = con_model.win_left == 1 && con_model.win_top == 1 &&
                              con_model.win_right == con_model.width && con_model.win_bottom == con_model.height;
    if (!whole_window && con_model.win_right <= width && con_model.win_bottom <= height) {
        resized.win_left = con_model.win_left;
        resized.win_top = con_model.win_top;
        resized.win_right = con_model.win_right;
        resized.win_bottom = con_model.win_bottom;
    }
    const int window_width = resized.win_right - resized.win_left + 1;
    const int window_height = resized.win_bottom - resized.win_top + 1;
    resized.cur_x = con_model.cur_x < window_width ? con_model.cur_x : window_width;
    resized.cur_y = con_model.cur_y < window_height ? con_model.cur_y : window_height;
    resized.attribute = con_model.attribute;
    resized.mode = con_model.mode;
    resized.bell_count = con_model.bell_count;
    con_model = std::move(resized);
    resize_pending = true;
}

bool con_take_resize() {
    const bool pending = resize_pending;
    resize_pending = false;
    return pending;
}

void con_reset_whole_terminal() {
    whole_shown = false;
    screen_under = {};
    resize_pending = false;
}
