// Times catpad's table view (F5) on a catalog of many data lines and parameters, run
// in-process on the scripted console at 80 x 25: the CPU time of opening the view, and
// of each key that scrolls it from end to end (Down, PgDn and PgUp over every row, Right
// and Left over every column, End, Home, Ctrl-End, Ctrl-Home, F8), beside the same keys
// on a catalog of 10 lines, its floor. The two are run alternately; what is printed per
// key is the median CPU time over the runs of the large one, its worst, and the median of
// the ratios large / small (the small grid draws 10 rows where the large one fills the
// screen's 22). The goal: under 2 ms of CPU per key that moves; an edit checks the whole
// file anew.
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

struct key_kind {
    const char* name;
    std::string keys;
};

// The keys of one run after F5, by kind, each kind's keys one after another.
std::vector<key_kind> kinds(int lines, int parameters) {
    auto times = [](const std::string& key, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += key;
        return out;
    };
    const int pages = lines / 22 + 1;
    return {
        {"Down", times("{Down}", std::min(lines, 2000))},
        {"PgDn to the end", times("{PgDn}", pages)},
        {"PgUp to the start", times("{PgUp}", pages)},
        {"Right over every column", times("{Right}", parameters)},
        {"Left over every column", times("{Left}", parameters)},
        {"End, Home", times("{End}{Home}", 20)},
        {"Ctrl-End, Ctrl-Home", times("{CtrlEnd}{CtrlHome}", 20)},
        {"F8 next finding", times("{F8}", 50)},
        // The Enter that takes the value puts the grid and the check's findings anew: its
        // time is the worst of these keys.
        {"Enter, a value, Enter", times("{Enter}7{Enter}", 3)},
    };
}

// CPU per key of one run: the opening (file name to the first drawing of the view) and
// each kind's keys.
struct run_times {
    double open_ms = 0;
    std::map<std::string, std::vector<double>> per_kind;
};

run_times run(const std::string& file, const std::vector<key_kind>& ks) {
    // The edits of the run before are kept beside the file; each run starts without them.
    fs::remove(file + ".RCV");
    std::string script_text = file + "{Enter}{F5}";
    std::vector<std::pair<std::size_t, std::string>> starts;  // the first key index of each kind
    std::size_t first_table_key = con_keys(script_text).size();
    std::size_t at = first_table_key;
    for (const key_kind& k : ks) {
        starts.emplace_back(at, k.name);
        script_text += k.keys;
        at += con_keys(k.keys).size();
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
    for (std::size_t s = 0; s < starts.size(); ++s) {
        std::size_t end = s + 1 < starts.size() ? starts[s + 1].first : script.size() - 1;
        for (std::size_t i = starts[s].first; i < end; ++i) t.per_kind[starts[s].second].push_back(cpu[i + 1] - cpu[i]);
    }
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

    const std::vector<key_kind> big_keys = kinds(lines, parameters), small_keys = kinds(10, parameters);
    std::vector<double> opens;
    std::map<std::string, std::vector<double>> medians, worsts, ratios;
    for (int r = 0; r < runs; ++r) {
        run_times big = run("BIG.CAT", big_keys);
        run_times small = run("SMALL.CAT", small_keys);
        opens.push_back(big.open_ms);
        for (const key_kind& k : big_keys) {
            const double m = median(big.per_kind[k.name]), floor = median(small.per_kind[k.name]);
            medians[k.name].push_back(m);
            worsts[k.name].push_back(*std::max_element(big.per_kind[k.name].begin(), big.per_kind[k.name].end()));
            ratios[k.name].push_back(floor > 0 ? m / floor : 0);
        }
    }
    std::printf("%-28s %10.1f ms CPU (median of runs)\n", "F5: open the view", median(opens));
    std::printf("%-28s %12s %12s %14s\n", "key", "median ms", "worst ms", "vs 10 lines");
    for (const key_kind& k : big_keys)
        std::printf("%-28s %12.3f %12.3f %13.2fx\n", k.name, median(medians[k.name]), median(worsts[k.name]),
                    median(ratios[k.name]));
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}
