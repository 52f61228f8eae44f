// The grid of the table view: the data lines of the file as rows (note lines, separators
// and the other lines left out), their fields as columns under the parameter names, the
// width of each column, and the findings of the check placed on the rows and cells they
// concern.
#pragma once

#include "check_live.h"

#include <array>
#include <string>
#include <vector>

struct catalog_file;
struct line_word;

// The widest a column is shown; a longer value is cut and marked.
constexpr int max_column_width = 20;
// The column that holds the lines' first words (the keys).
constexpr int key_column = 0;
// A finding about a whole line, not one of its cells.
constexpr int whole_row = -1;

// One finding of the check: the row it concerns, the column (key_column, a field's number
// from 1, or whole_row) and its text.
struct table_finding {
    int row;
    int column;
    std::string text;
};

struct table_grid {
    std::vector<int> rows;                // the line of each row, in file order
    std::vector<std::string> names;       // the parameter names; column n's is names[n - 1]
    int columns = 0;                      // the field columns: as many as names, or as the most fields a row has
    std::vector<int> widths;              // widths[key_column] the keys', widths[n] column n's
    std::vector<table_finding> findings;  // the findings on rows, by row and then by column
    int other_findings = 0;               // findings on lines that are no row (a parameter name, the end line)
    live_check check;                     // the check of the file's text, following its changes
    std::vector<int> line_first_slot;     // line_first_slot[L]: the first slot of the file's line L (from 1)
    // Per column: how many cells there are of each width (a wider one counted as
    // max_column_width), so that a changed row changes the widths without a look at the others.
    std::vector<std::array<int, max_column_width + 1>> width_counts;
};

// The slots changed in one step of edits, followed as they are made.
struct grid_step {
    std::vector<int> lines;  // the lines whose findings may have changed
    bool whole = false;      // a change could not be followed: the grid is built anew
};

// Builds the grid of the file's data lines from first_data_line up to the end line, with
// the parameter names of the lines before first_data_line and the findings of the check
// of the file's text as it stands now. Linear in the size of the file.
void build_grid(const catalog_file& file, int first_data_line, table_grid& grid);

// Follows the change of slot n of the file from `before` to its text now: the row's
// widths, and the findings it may change. Pre: the grid was built for the file as it was
// before the change.
void follow_grid_change(const catalog_file& file, table_grid& grid, int n, const std::string& before, grid_step& step);
// Puts the findings of the step's changes on the grid, or builds it anew when a change
// could not be followed; costs about the rows the step changed.
void finish_grid_step(const catalog_file& file, int first_data_line, table_grid& grid, grid_step& step);

// The text of a cell of a split line: the first word for key_column, field n for column
// n, or nothing where the line has no such field.
std::string cell_text(const std::vector<line_word>& words, int column);

// The header of a column: "Key", the parameter's name, or PARMn for a field without one.
std::string column_header(const table_grid& grid, int column);

// The row of line n, or of the last row before it; 0 when none is before it.
int row_of_line(const table_grid& grid, int n);

// The first finding at or after (row, column) in grid order, going round; -1 when none.
int next_finding(const table_grid& grid, int row, int column);
// The last finding before (row, column), going round; -1 when none.
int previous_finding(const table_grid& grid, int row, int column);
// The finding to show for a cursor on (row, column): that cell's, else the row's first;
// -1 when the row has none.
int finding_at(const table_grid& grid, int row, int column);
// True when the cell (row, column) is marked by a finding (its own or its row's). A cell
// of the key column is marked by a whole-row finding too.
bool cell_marked(const table_grid& grid, int row, int column);
