// The table view on random files with random keys, on terminals of random sizes that
// change between keys, against the scripted console: no crash, and no file is left
// beside the catalog but its backup and its recovery file. The same bytes also drive cell
// edits, replaces and undos on the file's grid: after each, the grid it follows to is the
// grid built anew.
#include "buffer.h"
#include "console.h"
#include "console_script.h"
#include "field_edit.h"
#include "fuzz_check.h"
#include "program.h"
#include "table_grid.h"
#include "words.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

// The directory the sessions run in, made once.
static fs::path work_dir() {
    static fs::path dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "catpad-table-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        return fs::path(tmpl);
    }();
    return dir;
}

// The keys a session draws from: the table's and the walk's that lead to it.
static const int table_keys[] = {
    script_ext(scan_f1 + 4),  script_ext(scan_up),        script_ext(scan_down),     script_ext(scan_left),
    script_ext(scan_right),   script_ext(scan_pgup),      script_ext(scan_pgdn),     script_ext(scan_home),
    script_ext(scan_end),     script_ext(scan_ctrl_home), script_ext(scan_ctrl_end), script_ext(scan_f1 + 7),
    script_ext(scan_shift_f1 + 7), key_return,            script_ext(scan_f1 + 3),   21 /* Ctrl-U */,
    18 /* Ctrl-R */,          script_ext(scan_f1 + 1),    key_esc,                   key_backspace,
    'y',                      '"',                        ' ',                       '*',
};

/* ---- The grid following edits ---- */

static std::string grid_text(const table_grid& grid) {
    std::string out = std::to_string(grid.columns) + " " + std::to_string(grid.other_findings) + "\n";
    for (int w : grid.widths) out += std::to_string(w) + " ";
    for (const table_finding& f : grid.findings)
        out += "\n" + std::to_string(f.row) + "/" + std::to_string(f.column) + " " + f.text;
    return out;
}

// The values an edit gives a cell.
static const char* const values[] = {"", "1", "2.5", "x", "two words", "\"", "(K1", "(END)", "*", "  "};

// Three bytes an edit: the row, the column, and the value (its high bit: a replace of
// the row's value in every row that holds it); a row byte of 255 undoes the last edit.
static void follow_edits(const std::string& text, const std::vector<std::uint8_t>& bytes) {
    catalog_file file;
    file.buffer = load_lines(text);
    file.buf_index = static_cast<int>(file.buffer.size()) - 1;
    table_grid grid, anew;
    build_grid(file, 0, grid);
    std::vector<std::vector<std::pair<int, std::string>>> done;  // per edit: each slot and its text before
    constexpr std::size_t most_edits = 40;
    for (std::size_t i = 0; i + 2 < bytes.size() && i < 3 * most_edits && !grid.rows.empty(); i += 3) {
        std::vector<std::pair<int, std::string>> changes, undo;
        if (bytes[i] == 255 && !done.empty()) {
            changes.assign(done.back().rbegin(), done.back().rend());
            done.pop_back();
        } else {
            const int row = bytes[i] % static_cast<int>(grid.rows.size());
            const int column = 1 + bytes[i + 1] % (grid.columns + 1);
            const std::string value = values[(bytes[i + 2] & 127) % (sizeof values / sizeof values[0])];
            std::vector<int> lines;
            if (bytes[i + 2] & 128) {
                const std::string old_value = cell_text(split_line(file.buffer[grid.rows[row]]), column);
                for (int n : grid.rows)
                    if (const auto words = split_line(file.buffer[n]);
                        static_cast<int>(words.size()) - 2 >= column && words[column].text == old_value)
                        lines.push_back(n);
            } else {
                lines.push_back(grid.rows[row]);
            }
            for (int n : lines) {
                std::string edited, why;
                if (!edit_field_text(file.buffer[n], column, value, edited, why) || edited == file.buffer[n]) continue;
                changes.push_back({n, edited});
                undo.push_back({n, file.buffer[n]});
            }
            if (!undo.empty()) done.push_back(std::move(undo));
        }
        grid_step step;
        for (const auto& [n, after] : changes) {
            const std::string before = file.buffer[n];
            file.buffer[n] = after;
            follow_grid_change(file, grid, n, before, step);
        }
        finish_grid_step(file, 0, grid, step);
        build_grid(file, 0, anew);
        CHECK(grid.rows == anew.rows);
        CHECK(grid_text(grid) == grid_text(anew));
    }
}

/* ---- A session ---- */

static void run_session(FuzzedDataProvider& in) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    const int columns = in.ConsumeIntegralInRange(80, 200), rows = in.ConsumeIntegralInRange(24, 60);
    const std::string text = in.ConsumeRandomLengthString(4096);
    {
        std::ofstream f("F.CAT", std::ios::binary);
        f << text;
    }
    const std::vector<std::uint8_t> bytes = in.ConsumeRemainingBytes<std::uint8_t>();
    follow_edits(text, bytes);
    std::vector<int> keys = con_keys("f.cat{Enter}{F5}");
    std::vector<std::pair<std::size_t, std::pair<int, int>>> resizes;  // at key n, the new size
    for (const std::uint8_t b : bytes) {
        constexpr int table_key_count = sizeof table_keys / sizeof table_keys[0];
        if (b < 2 * table_key_count)
            keys.push_back(table_keys[b % table_key_count]);
        else if (b < 250)
            keys.push_back(32 + b % 95);
        else
            resizes.push_back({keys.size(), {80 + b % 50, 24 + b % 20}});
    }
    con_use_script(
        keys,
        [&](std::size_t used) {
            // Each size once: the wait after a resize hands out key_resized, not a key of
            // the script, and comes back here with the same count.
            for (auto& [at, size] : resizes)
                if (at == used) {
                    con_script_resize(size.first, size.second);
                    at = static_cast<std::size_t>(-1);
                }
        },
        columns, rows);
    try {
        catpad_main(0, nullptr);
    } catch (const program_ended&) {
    } catch (const keys_exhausted&) {
    }
    for (const auto& e : fs::directory_iterator(".")) {
        const std::string name = e.path().filename().string();
        CHECK(name == "F.CAT" || name == "F.BAK" || name == "F.CAT.RCV");
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    fs::path back = fs::current_path();
    fs::current_path(work_dir());
    run_session(in);
    fs::current_path(back);
    return 0;
}
