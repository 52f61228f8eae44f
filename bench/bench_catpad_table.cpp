// Times catpad's table view (F5) on a catalog of many data lines and parameters, run
// in-process on the scripted console at 80 x 25: the CPU time of opening the view, and
// of each key that scrolls it from end to end (Down, PgDn and PgUp over every row, Right
// and Left over every column, End, Home, Ctrl-End, Ctrl-Home, F8), beside the same keys
// on a catalog of 10 lines, its floor. The two are run alternately; what is printed per
// key is the median CPU time over the runs of the large one, its worst, and the median of
// the ratios large / small (the small grid draws 10 rows where the large one fills the
// screen's 22), and of the keys that change the file: the Enter that takes a cell's new
// value, a replace in a column (the Enter that finds the lines, the Y that changes them),
// undo and redo. The goal: under 2 ms of CPU per key.
//
// Usage: bench_catpad_table [data lines [parameters [runs]]]   (default 100000 40 5)
#include "console_script.h"
#include "program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

double cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A catalog as a drawing office keeps one: a note and a separator now and then, sizes,
// classes, lengths and codes; one line in a thousand with a value the check finds.
void write_catalog(const fs::path& path, int lines, int parameters) {
    std::ofstream out(path, std::ios::binary);
    out << "VALVE\r\nshort\r\nlong\r\nINCHES\r\nCATALOG BIG\r\n";
    for (int p = 1; p <= parameters; ++p) out << "PARM=Parameter " << p << "\r\n";
    out << "====\r\n";
    for (int i = 1; i <= lines; ++i) {
        if (i % 500 == 0) out << "NOTE group " << i / 500 << "\r\n";
        out << "(K" << i;
        for (int p = 1; p <= parameters; ++p) {
            if (p == 3 && i % 1000 == 0)
                out << " n/a";
            else if (p % 5 == 0)
                out << " A-" << (i + p) % 1000;
            else
                out << " " << (i * p) % 997 << "." << p % 10;
        }
        out << " )\r\n";
    }
    out << "(END)\r\n";
}

// Keys of a run after F5: each step's keys, timed as one kind (each key its own time)
// or not timed (the keys that lead to the one timed: the value typed before the Enter
// that takes it).
struct step {
    std::string keys;
    const char* kind;  // null: not timed
};

std::string times(const std::string& key, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += key;
    return out;
}

// The kinds in the order printed.
const char* const kind_names[] = {
    "Down", "PgDn to the end", "PgUp to the start", "Right over every column", "Left over every column",
    "End, Home", "Ctrl-End, Ctrl-Home", "F8 next finding", "Enter: a value taken", "F4: the lines found",
    "F4: Y, replaced", "Ctrl-U: undo", "Ctrl-R: redo",
};

std::vector<step> steps(int lines, int parameters) {
    const int pages = lines / 22 + 1;
    std::vector<step> out = {
        {times("{Down}", std::min(lines, 2000)), "Down"},
        {times("{PgDn}", pages), "PgDn to the end"},
        {times("{PgUp}", pages), "PgUp to the start"},
        {times("{Right}", parameters), "Right over every column"},
        {times("{Left}", parameters), "Left over every column"},
        {times("{End}{Home}", 20), "End, Home"},
        {times("{CtrlEnd}{CtrlHome}", 20), "Ctrl-End, Ctrl-Home"},
        {times("{F8}", 50), "F8 next finding"},
    };
    // A new value for cells down the first column: the Enter that takes it changes the
    // line, the check's findings and the widths.
    for (int i = 0; i < 5; ++i) {
        out.push_back({"{Enter}" + std::to_string(70 + i), nullptr});
        out.push_back({"{Enter}", "Enter: a value taken"});
        out.push_back({"{Down}", nullptr});
    }
    // A replace in column 5, where each value stands on one line in a thousand: the Enter
    // after the new value finds the lines, Y changes them. Then undo and redo, the
    // replace and the edits.
    for (int i = 0; i < 3; ++i) {
        out.push_back({"{CtrlHome}{Down}{Right}{Right}{Right}{Right}{F4}{Enter}B-" + std::to_string(i), nullptr});
        out.push_back({"{Enter}", "F4: the lines found"});
        out.push_back({"y", "F4: Y, replaced"});
    }
    out.push_back({times("{CtrlU}", 5), "Ctrl-U: undo"});
    out.push_back({times("{CtrlR}", 5), "Ctrl-R: redo"});
    return out;
}

// CPU per key of one run: the opening (file name to the first drawing of the view) and
// each kind's keys.
struct run_times {
    double open_ms = 0;
    std::map<std::string, std::vector<double>> per_kind;
};

run_times run(const std::string& file, const std::vector<step>& ks) {
    // The edits of the run before are kept beside the file; each run starts without them.
    fs::remove(file + ".RCV");
    std::string script_text = file + "{Enter}{F5}";
    std::vector<std::pair<std::size_t, std::string>> timed;  // the index of each timed key, and its kind
    std::size_t first_table_key = con_keys(script_text).size();
    std::size_t at = first_table_key;
    for (const step& k : ks) {
        const std::size_t count = con_keys(k.keys).size();
        if (k.kind)
            for (std::size_t i = 0; i < count; ++i) timed.emplace_back(at + i, k.kind);
        script_text += k.keys;
        at += count;
    }
    // One key more, not timed: the last key's time would take in the end of the run.
    std::vector<int> script = con_keys(script_text + "{Down}");
    std::vector<double> cpu(script.size() + 1, 0);
    con_use_script(script, [&](std::size_t used) { cpu[used] = cpu_ms(); });
    try {
        catpad_main(0, nullptr);
    } catch (const keys_exhausted&) {
    } catch (const program_ended&) {
    }
    cpu[script.size()] = cpu_ms();
    run_times t;
    t.open_ms = cpu[first_table_key] - cpu[first_table_key - 1];
    for (const auto& [i, kind] : timed) t.per_kind[kind].push_back(cpu[i + 1] - cpu[i]);
    return t;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int parameters = argc > 2 ? std::atoi(argv[2]) : 40;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
    fs::path dir = fs::temp_directory_path() / ("bench-catpad-table-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    write_catalog(dir / "BIG.CAT", lines, parameters);
    write_catalog(dir / "SMALL.CAT", 10, parameters);
    std::printf("table view of %d data lines x %d parameters (%ju bytes), 80 x 25, %d runs\n", lines, parameters,
                static_cast<std::uintmax_t>(fs::file_size(dir / "BIG.CAT")), runs);

    const std::vector<step> big_keys = steps(lines, parameters), small_keys = steps(10, parameters);
    std::vector<double> opens;
    std::map<std::string, std::vector<double>> medians, worsts, ratios;
    for (int r = 0; r < runs; ++r) {
        run_times big = run("BIG.CAT", big_keys);
        run_times small = run("SMALL.CAT", small_keys);
        opens.push_back(big.open_ms);
        for (const char* name : kind_names) {
            const std::vector<double>& keys = big.per_kind[name];
            const double m = median(keys), floor = median(small.per_kind[name]);
            medians[name].push_back(m);
            worsts[name].push_back(keys.empty() ? 0 : *std::max_element(keys.begin(), keys.end()));
            ratios[name].push_back(floor > 0 ? m / floor : 0);
        }
    }
    std::printf("%-28s %10.1f ms CPU (median of runs)\n", "F5: open the view", median(opens));
    std::printf("%-28s %12s %12s %14s\n", "key", "median ms", "worst ms", "vs 10 lines");
    for (const char* name : kind_names)
        std::printf("%-28s %12.3f %12.3f %13.2fx\n", name, median(medians[name]), median(worsts[name]),
                    median(ratios[name]));
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}
