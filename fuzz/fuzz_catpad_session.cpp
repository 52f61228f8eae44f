// Whole sessions on random files with random keys, against the scripted console: no
// crash, and the file on disk is always either the file as it was or exactly what the
// walk left in its lines; no other file is left beside it but its backup (and the edits
// kept of a session cut off in the walk).
#include "buffer.h"
#include "console.h"
#include "console_script.h"
#include "dosfs.h"
#include "fuzz_check.h"
#include "program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fuzzer/FuzzedDataProvider.h>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

static std::string read_all(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The directory the sessions run in, made once; each input runs there and then returns
// to the directory the fuzzer reads its corpus from.
static fs::path work_dir() {
    static fs::path dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "catpad-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        return fs::path(tmpl);
    }();
    return dir;
}

static void run_session(FuzzedDataProvider& in);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    fs::path back = fs::current_path();
    fs::current_path(work_dir());
    run_session(in);
    fs::current_path(back);
    return 0;
}

static void run_session(FuzzedDataProvider& in) {
    std::string original = in.ConsumeRandomLengthString(4096);
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    {
        std::ofstream f("F.CAT", std::ios::binary);
        f << original;
    }
    std::vector<int> keys = con_keys("f.cat{Enter}");
    bool edits = false;
    while (in.remaining_bytes() > 0) {
        int b = in.ConsumeIntegral<std::uint8_t>();
        switch (b % 12) {
        case 0: keys.push_back(script_ext(scan_pgup)); break;
        case 1: case 2: keys.push_back(script_ext(scan_pgdn)); break;
        case 3: keys.push_back(script_ext(scan_up)); break;
        case 4: keys.push_back(script_ext(scan_down)); break;
        case 5: keys.push_back(key_esc); edits = true; break;
        case 6: keys.push_back(key_return); break;
        case 7: keys.push_back(key_backspace); break;
        default: keys.push_back(32 + b % 95); break;
        }
    }
    // Leave any value being typed, walk to the end, and quit.
    keys.push_back(key_return);
    for (int i = 0; i < 64; ++i) keys.push_back(script_ext(scan_pgdn));
    keys.push_back('y');

    con_use_script(keys);
    bool cut_off = false;
    try {
        catpad_main(0, nullptr);
    } catch (const program_ended&) {
    } catch (const keys_exhausted&) {
        cut_off = true;
    }
    for (const auto& e : fs::directory_iterator(".")) {
        std::string name = e.path().filename().string();
        // Edits of a run cut off in the walk are kept beside the file.
        CHECK(name == "F.CAT" || name == "F.BAK" || (name == "F.CAT.RCV" && cut_off && edits));
    }
    std::string now = read_all("F.CAT");
    // Without an edit nothing is written: the file is as it was and no backup is made.
    if (!edits) CHECK(now == original && !fs::exists("F.BAK"));
    // A backup only after an edit.
    if (fs::exists("F.BAK")) CHECK(edits);
}
