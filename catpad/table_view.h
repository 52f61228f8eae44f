// The table view (F5 at a data line): every data line of the file as a row of a grid on
// the whole terminal, the key word first and a column per parameter under its name, the
// findings of the check marked in the error colour; the cursor is a cell. F5 or Esc goes
// back to the walk at the cursor's line and field.
//
// Screen: row 1 the title (the file, "line N of M", the column, the findings), row 2 the
// columns' headers, the rows of the grid below, and the bottom row the finding under the
// cursor, a message, a question or the keys. The key column stays at the left while the
// field columns scroll.
#pragma once

#include "editor.h"
#include "table_grid.h"

struct table_view {
    table_grid grid;     // the rows, columns and findings; built anew after each change of the file
    int row = 0;         // the cursor's row: an index into grid.rows
    int column = 1;      // the cursor's field column, from 1
    int top = 0;         // the first row shown
    int left = 1;        // the first field column shown after the key column
    int finding = -1;    // the finding F8 or Shift-F8 reached, while the cursor stays on its row; else -1
    walk_message note;   // the bottom row's message, until the next key
    bool leave = false;  // set by F5 or Esc: back to the walk
};

// Builds the grid anew from the file, the cursor staying on its line (or the row before it).
void rebuild_grid(const editor_state& ed, table_view& tv);
// Puts a step of changes followed on the grid (follow_grid_change), the cursor staying
// on its line as after rebuild_grid.
void finish_step(const editor_state& ed, table_view& tv, grid_step& step);

// The rows of the grid the screen holds now.
int table_page_rows();
// The screen row that questions and messages take (the bottom row).
int table_bottom_row();

// Puts the cursor on (row, column), within the grid.
void put_cursor(table_view& tv, int row, int column);

// Draws the whole view for the state (scrolled so that the cursor's cell is shown), and
// puts the terminal's cursor on the cursor's cell.
void draw_table(const editor_state& ed, table_view& tv);
