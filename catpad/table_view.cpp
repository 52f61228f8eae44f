// The table view: its screen and its key loop.
#include "table_view.h"

#include "buffer.h"
#include "console.h"
#include "screen.h"
#include "words.h"

#include <algorithm>

// Screen rows of the view.
constexpr int title_row = 1;
constexpr int header_row = 2;
constexpr int first_grid_row = 3;

// The cell colours: a cell, the cursor's cell, a cell with a finding, and the cursor's
// cell with a finding (attribute bytes: background in the high half).
constexpr int cell_attr = regular_color;
constexpr int header_attr = intense_color;
constexpr int cursor_attr = intense_color << 4;
constexpr int marked_attr = error_color;
constexpr int marked_cursor_attr = (error_color << 4) | 15;
// The mark of a value cut to its column (code page 437 ">>").
constexpr char cut_mark = '\xAF';

// The keys the bottom row names when it has nothing else to say.
static const char* const table_prompt = "Esc: Walk  Enter: Edit  F4: Replace  F8: Next Finding  Ctrl-U: Undo  F2: Save";

int table_bottom_row() { return con_screen_size().rows; }

int table_page_rows() { return std::max(1, con_screen_size().rows - first_grid_row); }

void put_cursor(table_view& tv, int row, int column) {
    const int rows = static_cast<int>(tv.grid.rows.size());
    tv.row = std::clamp(row, 0, std::max(0, rows - 1));
    tv.column = std::clamp(column, 1, std::max(1, tv.grid.columns));
    tv.finding = -1;
}

void rebuild_grid(const editor_state& ed, table_view& tv) {
    const int line = tv.grid.rows.empty() ? ed.file.buf_pos : tv.grid.rows[tv.row];
    build_grid(ed.file, ed.first_data_line, tv.grid);
    put_cursor(tv, row_of_line(tv.grid, line), tv.column);
}

void finish_step(const editor_state& ed, table_view& tv, grid_step& step) {
    const int line = tv.grid.rows.empty() ? ed.file.buf_pos : tv.grid.rows[tv.row];
    finish_grid_step(ed.file, ed.first_data_line, tv.grid, step);
    put_cursor(tv, row_of_line(tv.grid, line), tv.column);
}

/* ---- Scrolling ---- */

// The screen column where field column c begins when the field columns shown begin at left.
static int column_x(const table_view& tv, int c) {
    int x = 1 + tv.grid.widths[key_column] + 1;
    for (int i = tv.left; i < c; ++i) x += tv.grid.widths[i] + 1;
    return x;
}

// Scrolls the least that shows the cursor's row and the whole of its column.
static void keep_cursor_in_view(table_view& tv, int width, int page) {
    const int rows = static_cast<int>(tv.grid.rows.size());
    if (tv.row < tv.top) tv.top = tv.row;
    if (tv.row >= tv.top + page) tv.top = tv.row - page + 1;
    tv.top = std::clamp(tv.top, 0, std::max(0, rows - page));
    if (tv.grid.columns < 1) return;
    tv.left = std::clamp(tv.left, 1, tv.grid.columns);
    if (tv.column < tv.left) tv.left = tv.column;
    while (tv.left < tv.column && column_x(tv, tv.column) + tv.grid.widths[tv.column] - 1 > width) ++tv.left;
}

/* ---- Drawing ---- */

// A cell's text as wide as its column: cut with the mark when longer, else padded. Codes
// the console would act on instead of showing are shown as "?".
static std::string fitted(const std::string& text, int width) {
    std::string out = text.size() > static_cast<std::size_t>(width) ? text.substr(0, width - 1) + cut_mark : text;
    for (char& c : out)
        if (c == '\a' || c == '\b' || c == '\n' || c == '\r') c = '?';
    out.resize(width, ' ');
    return out;
}

// Writes text at (x, row) in the attribute, cut at the screen's right edge; the bottom
// row's last cell is left alone, since a write there would scroll the screen.
static void put_at(int x, int row, const std::string& text, int attr, const screen_size& size) {
    int room = size.columns - x + 1;
    if (row == size.rows) --room;
    if (room <= 0) return;
    con_goto(x, row);
    con_set_attr(attr);
    con_put_text(text.substr(0, room));
}

static void clear_row(int row, int attr) {
    con_goto(1, row);
    con_set_attr(attr);
    con_clear_eol();
}

static void draw_title(const editor_state& ed, const table_view& tv, const screen_size& size) {
    clear_row(title_row, header_attr);
    std::string title = ed.file.filename + "   line " + std::to_string(tv.row + 1) + " of " +
                        std::to_string(tv.grid.rows.size());
    if (tv.grid.columns > 0)
        title += "   column " + std::to_string(tv.column) + " of " + std::to_string(tv.grid.columns);
    const int found = static_cast<int>(tv.grid.findings.size()) + tv.grid.other_findings;
    if (found > 0) title += "   " + std::to_string(found) + (found == 1 ? " finding" : " findings");
    if (buffer_changed(ed.file)) title += "   unsaved";
    put_at(2, title_row, title, header_attr, size);
}

// Calls cell(column, x) for the key column and each field column shown, left to right.
template <typename Cell>
static void each_shown_column(const table_view& tv, const screen_size& size, Cell cell) {
    cell(key_column, 1);
    for (int c = tv.left, x = column_x(tv, tv.left); c <= tv.grid.columns && x <= size.columns; ++c) {
        cell(c, x);
        x += tv.grid.widths[c] + 1;
    }
}

static void draw_header(const table_view& tv, const screen_size& size) {
    clear_row(header_row, header_attr);
    each_shown_column(tv, size, [&](int c, int x) {
        put_at(x, header_row, fitted(column_header(tv.grid, c), tv.grid.widths[c]), header_attr, size);
    });
}

static void draw_row(const editor_state& ed, const table_view& tv, int row, int screen_row, const screen_size& size) {
    clear_row(screen_row, cell_attr);
    if (row >= static_cast<int>(tv.grid.rows.size())) return;
    const std::vector<line_word> words = split_line(ed.file.buffer[tv.grid.rows[row]]);
    each_shown_column(tv, size, [&](int c, int x) {
        const bool marked = cell_marked(tv.grid, row, c);
        const bool cursor = row == tv.row && c == tv.column;
        const int attr = cursor ? (marked ? marked_cursor_attr : cursor_attr) : (marked ? marked_attr : cell_attr);
        put_at(x, screen_row, fitted(cell_text(words, c), tv.grid.widths[c]), attr, size);
    });
}

// The bottom row: a message, else the finding under the cursor, else the keys.
static void draw_bottom(const table_view& tv, const screen_size& size) {
    const int bottom = size.rows;
    clear_row(bottom, cell_attr);
    if (!tv.note.text.empty()) {
        put_at(2, bottom, tv.note.text, tv.note.color, size);
        return;
    }
    const int shown = tv.finding >= 0 ? tv.finding : finding_at(tv.grid, tv.row, tv.column);
    if (shown >= 0) {
        const table_finding& f = tv.grid.findings[shown];
        const std::string line = std::to_string(tv.grid.rows[f.row] + 1);
        put_at(2, bottom, "Line " + line + ": " + f.text, marked_attr, size);
        return;
    }
    put_at(2, bottom, table_prompt, header_attr, size);
}

void draw_table(const editor_state& ed, table_view& tv) {
    const screen_size size = con_screen_size();
    const int page = table_page_rows();
    keep_cursor_in_view(tv, size.columns, page);
    draw_title(ed, tv, size);
    draw_header(tv, size);
    for (int r = 0; r < page; ++r) draw_row(ed, tv, tv.top + r, first_grid_row + r, size);
    draw_bottom(tv, size);
    const int x = tv.grid.columns > 0 ? column_x(tv, tv.column) : 1;
    con_goto(std::min(x, size.columns), first_grid_row + tv.row - tv.top);
    con_set_attr(cell_attr);
}
