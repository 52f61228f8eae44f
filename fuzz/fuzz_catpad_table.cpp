// The table view on random files with random keys, on terminals of random sizes that
// change between keys, against the scripted console: no crash, and no file is left
// beside the catalog but its backup and its recovery file.
#include "console.h"
#include "console_script.h"
#include "program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#define CHECK(cond)                                                              \
    do {                                                                         \
        if (!(cond)) {                                                           \
            std::fprintf(stderr, "check failed: line %d\n", __LINE__);           \
            std::abort();                                                        \
        }                                                                        \
    } while (0)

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

static void run_session(FuzzedDataProvider& in) {
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    const int columns = in.ConsumeIntegralInRange(80, 200), rows = in.ConsumeIntegralInRange(24, 60);
    {
        std::ofstream f("F.CAT", std::ios::binary);
        f << in.ConsumeRandomLengthString(4096);
    }
    std::vector<int> keys = con_keys("f.cat{Enter}{F5}");
    std::vector<std::pair<std::size_t, std::pair<int, int>>> resizes;  // at key n, the new size
    while (in.remaining_bytes() > 0) {
        const int b = in.ConsumeIntegral<std::uint8_t>();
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
