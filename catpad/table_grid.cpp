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

// Adds (sign 1) or takes out (sign -1) the widths of a row's cells to the counts.
static void count_word_widths(table_grid& grid, const std::vector<word_span>& words, int sign) {
    const std::size_t cells = words.empty() ? 0 : std::max<std::size_t>(1, words.size() - 1);  // the key and the fields
    if (grid.width_counts.size() < cells) grid.width_counts.resize(cells, {});
    for (std::size_t c = 0; c < cells; ++c) {
        const std::size_t width = words[c].end - words[c].start;
        grid.width_counts[c][std::min<std::size_t>(width, max_column_width)] += sign;
    }
}

static void count_widths(table_grid& grid, const std::string& line, int sign, std::vector<word_span>& words) {
    check_word_spans(line, words);
    count_word_widths(grid, words, sign);
}

// The columns and their widths from the counts: as many field columns as names, or as
// the most fields a row has; each as wide as its widest cell or its header, within 1 and
// max_column_width.
static void take_widths(table_grid& grid) {
    int fields = 0;
    std::vector<int> widest(grid.width_counts.size(), 0);
    for (std::size_t c = 0; c < grid.width_counts.size(); ++c)
        for (int w = max_column_width; w >= 0; --w)
            if (grid.width_counts[c][w] > 0) {
                widest[c] = w;
                if (c > 0) fields = static_cast<int>(c);
                break;
            }
    grid.columns = std::max(static_cast<int>(grid.names.size()), fields);
    widest.resize(std::max<std::size_t>(widest.size(), grid.columns + 1), 0);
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

// The slots of the file the check reads: up to the end line.
static std::span<const std::string> checked_slots(const catalog_file& file) {
    return std::span<const std::string>(file.buffer.data(), static_cast<std::size_t>(file.buf_index + 1));
}

// The row of line L of the file, or -1 when it is no row.
static int row_of_file_line(const table_grid& grid, int line) {
    if (line < 1 || line >= static_cast<int>(grid.line_first_slot.size())) return -1;
    const int slot = grid.line_first_slot[line];
    const auto at = std::lower_bound(grid.rows.begin(), grid.rows.end(), slot);
    return at != grid.rows.end() && *at == slot ? static_cast<int>(at - grid.rows.begin()) : -1;
}

// Appends the check's findings of a line that is a row, by column (in the check's order
// within a column).
static void put_row_findings(const table_grid& grid, int line, int row, std::vector<table_finding>& out) {
    const auto found = grid.check.findings.find(line);
    if (found == grid.check.findings.end()) return;
    const std::size_t first = out.size();
    for (const check_finding& f : found->second) out.push_back({row, finding_column(f.message), f.message});
    std::stable_sort(out.begin() + static_cast<long>(first), out.end(),
                     [](const table_finding& a, const table_finding& b) { return a.column < b.column; });
}

// The lines of the file as the check counts them, as it stores them: a slot without a
// line end was cut from a long line, and the next slot goes on with it.
static void take_lines(const catalog_file& file, table_grid& grid) {
    grid.line_first_slot.assign(1, 0);
    bool line_begins = true;
    for (int n = 0; n <= file.buf_index; ++n) {
        if (line_begins) grid.line_first_slot.push_back(n);
        const std::string& slot = file.buffer[n];
        line_begins = !slot.empty() && slot.back() == '\n';
    }
}

// The check of the whole file, which reads the words of the data lines: the widths of
// the rows it reads are counted from its words, those of the others (a row the check
// does not take for a data line) from their own.
static void check_and_count_widths(const catalog_file& file, table_grid& grid) {
    std::vector<bool> counted(grid.rows.size(), false);
    std::size_t next_row = 0;
    live_check_start(grid.check, checked_slots(file), [&](std::size_t slot, const std::vector<word_span>& words) {
        while (next_row < grid.rows.size() && static_cast<std::size_t>(grid.rows[next_row]) < slot) ++next_row;
        if (next_row == grid.rows.size() || static_cast<std::size_t>(grid.rows[next_row]) != slot) return;
        count_word_widths(grid, words, 1);
        counted[next_row] = true;
    });
    std::vector<word_span> words;
    for (std::size_t r = 0; r < grid.rows.size(); ++r)
        if (!counted[r]) count_widths(grid, file.buffer[grid.rows[r]], 1, words);
}

static void take_findings(const catalog_file& file, table_grid& grid) {
    take_lines(file, grid);
    for (const auto& [line, found] : grid.check.findings) {
        const int row = row_of_file_line(grid, line);
        if (row >= 0) put_row_findings(grid, line, row, grid.findings);
    }
    grid.other_findings = static_cast<int>(grid.check.finding_count - grid.findings.size());
}

void build_grid(const catalog_file& file, int first_data_line, table_grid& grid) {
    grid = {};
    for (int n = first_data_line; n < file.buf_index; ++n)
        if (is_data_text(file.buffer[n])) grid.rows.push_back(n);
    take_names(file, first_data_line, grid);
    check_and_count_widths(file, grid);
    take_widths(grid);
    take_findings(file, grid);
}

/* ---- Following edits ---- */

void follow_grid_change(const catalog_file& file, table_grid& grid, int n, const std::string& before, grid_step& step) {
    if (step.whole) return;
    const std::string& after = file.buffer[n];
    // The rows stay the rows: a change that makes or takes away one builds the grid anew.
    if (!is_data_text(before) || !is_data_text(after) || !std::binary_search(grid.rows.begin(), grid.rows.end(), n) ||
        !live_check_change(grid.check, checked_slots(file), static_cast<std::size_t>(n), before, step.lines)) {
        step.whole = true;
        return;
    }
    std::vector<word_span> words;
    count_widths(grid, before, -1, words);
    count_widths(grid, after, 1, words);
}

void finish_grid_step(const catalog_file& file, int first_data_line, table_grid& grid, grid_step& step) {
    if (step.whole) {
        build_grid(file, first_data_line, grid);
        return;
    }
    take_widths(grid);
    live_check_refresh(grid.check, checked_slots(file), step.lines);
    // The findings of the rows not changed stay; those of the changed rows are put in
    // their place, in row order.
    std::vector<std::pair<int, int>> changed;  // row, line
    for (int line : step.lines)
        if (const int row = row_of_file_line(grid, line); row >= 0) changed.push_back({row, line});
    std::sort(changed.begin(), changed.end());
    std::vector<table_finding> findings;
    findings.reserve(grid.findings.size() + changed.size());
    std::size_t old = 0;
    for (const auto& [row, line] : changed) {
        while (old < grid.findings.size() && grid.findings[old].row < row) findings.push_back(std::move(grid.findings[old++]));
        while (old < grid.findings.size() && grid.findings[old].row == row) ++old;
        put_row_findings(grid, line, row, findings);
    }
    while (old < grid.findings.size()) findings.push_back(std::move(grid.findings[old++]));
    grid.findings = std::move(findings);
    grid.other_findings = static_cast<int>(grid.check.finding_count - grid.findings.size());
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
