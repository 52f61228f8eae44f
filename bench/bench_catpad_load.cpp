// The floor under catpad --check: loading catalog files as the editor loads them
// (input_file: the file read whole and split into its line slots), and nothing else.
// Each file named is loaded in turn and released; a folder stands for every file
// beneath it. Prints the number of files and slots, so that nothing is left out.
//   bench_catpad_load FILE|FOLDER...
#include "buffer.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

static bool load(const std::string& name, std::size_t& slots) {
    catalog_file file;
    file.filename = name;
    if (input_file(file) != load_result::loaded) {
        std::fprintf(stderr, "bench_catpad_load: %s: cannot be read\n", name.c_str());
        return false;
    }
    slots += file.buffer.size();
    buffer_release(file);
    return true;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_catpad_load FILE|FOLDER...\n");
        return 1;
    }
    std::size_t files = 0, slots = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (!fs::is_directory(argv[i], ec)) {
            if (!load(argv[i], slots)) return 2;
            ++files;
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(argv[i], ec)) {
            if (!entry.is_regular_file(ec)) continue;
            if (!load(entry.path().string(), slots)) return 2;
            ++files;
        }
    }
    std::printf("%zu files, %zu slots\n", files, slots);
    return 0;
}
