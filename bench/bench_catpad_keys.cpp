// Times the keys of catpad that search the file (F3 find, Ctrl-G go to, Ctrl-End) and the
// Enter that ends a field edit on a catalog of many data lines, run in-process on the
// scripted console, and the load of files of one long line (no line feeds) of several
// sizes.
//
// Usage: bench_catpad_keys [data lines]   (default 100000)
// Each key's time is from the moment the key is handed to the program to the moment it
// waits for the next key: the whole answer, screen included.
#include "buffer.h"
#include "console_script.h"
#include "program.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;

double ms_between(clock_type::time_point a, clock_type::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void write_catalog(const fs::path& path, int lines) {
    std::ofstream out(path, std::ios::binary);
    out << "LAYER\r\nshort\r\nlong\r\nINCHES\r\nCATALOG BIG\r\n";
    for (const char* p : {"Size", "Class", "Length", "Weight", "Description", "Stock code"}) out << "PARM=" << p << "\r\n";
    out << "====\r\n";
    for (int i = 1; i <= lines; ++i)
        out << "(K" << i << " " << i % 48 << " 150 " << i % 97 << ".25 " << i * 3 % 1000 << " \"ITEM " << i << "\" S-" << i
            << " )\r\n";
    out << "(END)\r\n";
}

// Runs the keys after the file name; returns the time of each key, by its index in the
// script.
std::vector<double> key_times(const std::string& keys) {
    std::vector<int> script = con_keys("BIG.CAT{Enter}" + keys);
    std::vector<clock_type::time_point> at(script.size() + 1);
    con_use_script(script, [&](std::size_t used) { at[used] = clock_type::now(); });
    try {
        catpad_main(0, nullptr);
    } catch (const keys_exhausted&) {
    } catch (const program_ended&) {
    }
    at[script.size()] = clock_type::now();
    // A run cut off at the end of its keys has lost its terminal, and keeps its edits
    // beside the file on the way out; the next run starts without them.
    fs::remove("BIG.CAT.RCV");
    std::vector<double> times(script.size());
    for (std::size_t i = 1; i <= script.size(); ++i) times[i - 1] = ms_between(at[i - 1], at[i]);
    return times;
}

// The key's time in five runs: their median, and the slowest.
void report(const char* what, const std::string& keys) {
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) times.push_back(key_times(keys).back());
    std::sort(times.begin(), times.end());
    std::printf("%-44s %8.2f ms (median of 5; slowest %.2f ms)\n", what, times[2], times.back());
}

}  // namespace

int main(int argc, char** argv) {
    int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    fs::path dir = fs::temp_directory_path() / ("bench-catpad-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    write_catalog(dir / "BIG.CAT", lines);
    std::printf("catalog of %d data lines, %ju bytes\n", lines, static_cast<std::uintmax_t>(fs::file_size(dir / "BIG.CAT")));

    auto open_times = key_times("");
    std::printf("%-44s %8.2f ms\n", "open (load, header, first data line)", open_times.back());

    const std::string last_item = "ITEM " + std::to_string(lines) + "\"";
    report("F3 find, text in the last line", "{F3}" + last_item + "{Enter}");
    report("F3 find, text found nowhere", "{F3}NOWHERE{Enter}");
    report("Shift-F3 find backwards, last line", "{ShiftF3}" + last_item + "{Enter}");
    report("Ctrl-G go to the last line by number", "{CtrlG}" + std::to_string(lines) + "{Enter}");
    report("Ctrl-G go to the last line by first word", "{CtrlG}K" + std::to_string(lines) + "{Enter}");
    report("Ctrl-G go to a first word found nowhere", "{CtrlG}NOWHERE{Enter}");
    report("Ctrl-End last data line", "{CtrlEnd}");
    report("F1 help window", "{F1}");
    report("Enter of a field edit (edits kept beside)", "{Esc}9{Enter}");
    report("Enter of an edit of the last line", "{CtrlEnd}{Esc}9{Enter}");

    // The load of one line of many megabytes (no line feed at all).
    for (int mb : {5, 40, 100}) {
        {
            std::ofstream out(dir / "LONG.CAT", std::ios::binary);
            std::string piece(1 << 20, 'x');
            for (int i = 0; i < mb; ++i) out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        }
        catalog_file file;
        file.filename = "LONG.CAT";
        auto start = clock_type::now();
        bool ok = input_file(file) == load_result::loaded;
        double ms = ms_between(start, clock_type::now());
        std::printf("load of one line of %3d MB %-18s %8.2f ms (%d slots)\n", mb, ok ? "" : "(failed)", ms,
                    file.buf_index + 1);
        // The whole of it: prompt, load, the walk past every slot, the quit question.
        std::vector<int> script = con_keys("LONG.CAT{Enter}");
        con_use_script(script);
        start = clock_type::now();
        try {
            catpad_main(0, nullptr);
        } catch (const keys_exhausted&) {
        }
        std::printf("open and walk to the quit question, %3d MB    %8.2f ms\n", mb, ms_between(start, clock_type::now()));
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}
