// The grid of the table view.
#include "table_grid.h"

#include "buffer.h"
#include "check.h"
#include "search.h"
#include "words.h"

#include <algorithm>

/* ---- Rows, names and widths ---- */

// The first body line: after a header of five lines when the fifth begins with "CATALOG"
// and the fourth does not (the first is then the layer line), else of four.
static int body_start(const catalog_file& file) {
    const bool layer = !starts_with_ignoring_case(buffer_line(file, 3), "CATALOG") &&
                       starts_with_ignoring_case(buffer_line(file, 4), "CATALOG");
    return layer ? 5 : 4;
}

static void take_names(const catalog_file& file, int first_data_line, table_grid& grid) {
    for (int n = body_start(file); n < first_data_line; ++n) {
        const std::string& line = file.buffer[n];
        if (!starts_with_ignoring_case(first_word(line), "PARM")) continue;
        const std::size_t equals = line.find('=');
        if (equals >= line_end(line)) continue;
        std::string name = line.substr(equals + 1);
        trim_end(name);
        grid.names.push_back(name);
    }
}

std::string cell_text(const std::vector<line_word>& words, int column) {
    const int fields = static_cast<int>(words.size()) - 2;
    if (column == key_column) return words.empty() ? "" : words[0].text;
    return column <= fields ? words[column].text : "";
}

std::string column_header(const table_grid& grid, int column) {
    if (column == key_column) return "Key";
    if (column <= static_cast<int>(grid.names.size()) && !grid.names[column - 1].empty()) return grid.names[column - 1];
    return "PARM" + std::to_string(column);
}

// Each row's words once: the widest text of each column, and the number of columns.
static void take_widths(const catalog_file& file, table_grid& grid) {
    std::vector<int> widest(1, 0);
    for (int n : grid.rows) {
        const std::vector<line_word> words = split_line(file.buffer[n]);
        const int cells = std::max(1, static_cast<int>(words.size()) - 1);  // the key and the fields
        if (static_cast<int>(widest.size()) < cells) widest.resize(cells, 0);
        const int fields = static_cast<int>(words.size()) - 2;
        if (!words.empty()) widest[0] = std::max(widest[0], static_cast<int>(words[0].text.size()));
        for (int c = 1; c <= fields; ++c) widest[c] = std::max(widest[c], static_cast<int>(words[c].text.size()));
    }
    grid.columns = std::max(static_cast<int>(grid.names.size()), static_cast<int>(widest.size()) - 1);
    widest.resize(grid.columns + 1, 0);
    grid.widths.assign(grid.columns + 1, 1);
    for (int c = 0; c <= grid.columns; ++c) {
        const int header = static_cast<int>(column_header(grid, c).size());
        grid.widths[c] = std::clamp(std::max(widest[c], header), 1, max_column_width);
    }
}

/* ---- Findings ---- */

// The column a finding's text names: "field N ..." a field, "key ..." the key, else the
// whole line.
static int finding_column(const std::string& text) {
    if (text.rfind("key ", 0) == 0) return key_column;
    if (text.rfind("field ", 0) == 0) {
        int n = 0;
        for (std::size_t i = 6; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + (text[i] - '0');
        if (n > 0) return n;
    }
    return whole_row;
}

static void take_findings(const catalog_file& file, table_grid& grid) {
    // The check reads the text as the table holds it: the slots one after another.
    std::string text;
    std::size_t size = 0;
    for (int n = 0; n <= file.buf_index; ++n) size += file.buffer[n].size();
    text.reserve(size);
    for (int n = 0; n <= file.buf_index; ++n) text += file.buffer[n];
    const std::vector<check_finding> found = check_catalog(text);
    // The check counts lines as the file stores them: a slot without a line end was cut
    // from a long line, and the next slot goes on with it. first_slot[L] is line L's first.
    std::vector<int> first_slot(1, 0);
    bool line_begins = true;
    for (int n = 0; n <= file.buf_index; ++n) {
        if (line_begins) first_slot.push_back(n);
        const std::string& slot = file.buffer[n];
        line_begins = !slot.empty() && slot.back() == '\n';
    }
    for (const check_finding& f : found) {
        const int slot = f.line >= 1 && f.line < static_cast<int>(first_slot.size()) ? first_slot[f.line] : -1;
        auto at = std::lower_bound(grid.rows.begin(), grid.rows.end(), slot);
        if (slot < 0 || at == grid.rows.end() || *at != slot) {
            ++grid.other_findings;
            continue;
        }
        grid.findings.push_back({static_cast<int>(at - grid.rows.begin()), finding_column(f.message), f.message});
    }
    std::stable_sort(grid.findings.begin(), grid.findings.end(), [](const table_finding& a, const table_finding& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
}

void build_grid(const catalog_file& file, int first_data_line, table_grid& grid) {
    grid = {};
    for (int n = first_data_line; n < file.buf_index; ++n)
        if (is_data_text(file.buffer[n])) grid.rows.push_back(n);
    take_names(file, first_data_line, grid);
    take_widths(file, grid);
    take_findings(file, grid);
}

int row_of_line(const table_grid& grid, int n) {
    auto at = std::upper_bound(grid.rows.begin(), grid.rows.end(), n);
    return at == grid.rows.begin() ? 0 : static_cast<int>(at - grid.rows.begin()) - 1;
}

/* ---- Reaching the findings ---- */

// The index of the first finding at or after (row, column) in grid order.
static int first_from(const table_grid& grid, int row, int column) {
    auto at = std::lower_bound(grid.findings.begin(), grid.findings.end(), std::make_pair(row, column),
                               [](const table_finding& f, const std::pair<int, int>& place) {
                                   return f.row != place.first ? f.row < place.first : f.column < place.second;
                               });
    return static_cast<int>(at - grid.findings.begin());
}

int next_finding(const table_grid& grid, int row, int column) {
    if (grid.findings.empty()) return -1;
    const int i = first_from(grid, row, column + 1);
    return i < static_cast<int>(grid.findings.size()) ? i : 0;
}

int previous_finding(const table_grid& grid, int row, int column) {
    if (grid.findings.empty()) return -1;
    const int i = first_from(grid, row, column) - 1;
    return i >= 0 ? i : static_cast<int>(grid.findings.size()) - 1;
}

int finding_at(const table_grid& grid, int row, int column) {
    int i = first_from(grid, row, whole_row);
    const int first = i;
    if (i >= static_cast<int>(grid.findings.size()) || grid.findings[i].row != row) return -1;
    for (; i < static_cast<int>(grid.findings.size()) && grid.findings[i].row == row; ++i)
        if (grid.findings[i].column == column) return i;
    return first;
}

bool cell_marked(const table_grid& grid, int row, int column) {
    for (int i = first_from(grid, row, whole_row);
         i < static_cast<int>(grid.findings.size()) && grid.findings[i].row == row; ++i)
        if (grid.findings[i].column == column || grid.findings[i].column == whole_row) return true;
    return false;
}
