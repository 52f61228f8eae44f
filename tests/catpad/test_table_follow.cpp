// The table's grid following edits: after random cell edits, replaces across a column and
// undos of them on random catalogs, the grid (its columns, widths and findings) is the
// grid built anew from the file, and its findings those of a whole check of the text.
#include "buffer.h"
#include "check.h"
#include "field_edit.h"
#include "search.h"
#include "table_grid.h"
#include "words.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::string shown(const table_grid& grid) {
    std::string out = "columns " + std::to_string(grid.columns) + ", widths";
    for (int w : grid.widths) out += " " + std::to_string(w);
    out += ", others " + std::to_string(grid.other_findings) + "\n";
    for (const table_finding& f : grid.findings)
        out += std::to_string(f.row) + "/" + std::to_string(f.column) + ": " + f.text + "\n";
    return out;
}

std::vector<std::string> texts(const std::vector<check_finding>& findings) {
    std::vector<std::string> out;
    for (const check_finding& f : findings) out.push_back(std::to_string(f.line) + ": " + f.message);
    return out;
}

struct maker {
    std::mt19937 random;

    int below(int n) { return static_cast<int>(random() % n); }

    std::string value() {
        switch (below(10)) {
        case 0: return "n/a";
        case 1: return "two words";
        case 2: return "\"open";
        case 3: return std::string(below(2) ? 25 : 12, 'w');
        case 4: return "";
        default: return std::to_string(below(20));
        }
    }

    std::string catalog() {
        std::string text = "Gate\nGate valves\nINCHES\nCATALOG G\nPARM=Size\nPARM=A much longer name\n====\n";
        const int lines = 5 + below(30);
        for (int n = 0; n < lines; ++n) {
            if (below(12) == 0) text += "NOTE n\n";
            text += below(15) == 0 ? "(*S" : "(K" + std::to_string(below(10));
            const int fields = 2 + (below(5) == 0 ? below(3) : 0);
            for (int f = 0; f < fields; ++f) text += " " + std::to_string(below(20));
            text += " )\n";
        }
        return below(6) ? text + "(END)\n" : text;
    }
};

// One step of edits, as the table makes it and undoes it: each slot and its text before.
using edit_step = std::vector<std::pair<int, std::string>>;

// Makes the changes of a step on the file and the grid, as the table does.
void put_step(catalog_file& file, table_grid& grid, const edit_step& changes) {
    grid_step step;
    for (const auto& [n, text] : changes) {
        const std::string before = file.buffer[n];
        file.buffer[n] = text;
        follow_grid_change(file, grid, n, before, step);
    }
    finish_grid_step(file, 0, grid, step);
}

TEST(TableFollow, EditsReplacesAndUndosGiveTheGridBuiltAnew) {
    maker make{std::mt19937(4242)};
    for (int round = 0; round < 200; ++round) {
        catalog_file file;
        file.buffer = load_lines(make.catalog());
        file.buf_index = static_cast<int>(file.buffer.size()) - 1;
        table_grid grid, anew;
        build_grid(file, 0, grid);
        std::vector<edit_step> done;
        for (int step = 0; step < 25; ++step) {
            edit_step changes;  // slot, new text
            edit_step undo;     // slot, text before
            const int kind = make.below(10);
            if (grid.rows.empty()) break;
            if (kind < 2 && !done.empty()) {
                for (auto it = done.back().rbegin(); it != done.back().rend(); ++it) changes.push_back(*it);
                done.pop_back();
            } else {
                const int column = 1 + make.below(std::max(1, grid.columns));
                const std::string value = make.value();
                std::vector<int> lines;
                if (kind < 5) {
                    // A replace: every row that holds the value of a row's cell.
                    const std::vector<line_word> words = split_line(file.buffer[grid.rows[make.below(grid.rows.size())]]);
                    const std::string old_value = cell_text(words, column);
                    for (int n : grid.rows)
                        if (cell_text(split_line(file.buffer[n]), column) == old_value &&
                            static_cast<int>(split_line(file.buffer[n]).size()) - 2 >= column)
                            lines.push_back(n);
                } else {
                    lines.push_back(grid.rows[make.below(grid.rows.size())]);
                }
                for (int n : lines) {
                    std::string edited, why;
                    if (edit_field_text(file.buffer[n], column, value, edited, why) && edited != file.buffer[n]) {
                        changes.push_back({n, edited});
                        undo.push_back({n, file.buffer[n]});
                    }
                }
                if (!undo.empty()) done.push_back(undo);
            }
            put_step(file, grid, changes);
            build_grid(file, 0, anew);
            ASSERT_EQ(grid.rows, anew.rows);
            ASSERT_EQ(shown(grid), shown(anew)) << "round " << round << " step " << step;
            // And the findings the grid holds are those of a whole check of the text.
            std::string text;
            for (int n = 0; n <= file.buf_index; ++n) text += file.buffer[n];
            ASSERT_EQ(texts(live_findings(grid.check)), texts(check_catalog(text)));
        }
    }
}

}  // namespace
