// Times option A of the installer, run in-process on the scripted console, beside `cp -r`
// of the same tree: a disk set of about 50 MB in files of mixed sizes, or one of many
// small files (1 to 8 KB), where the cost per file rules.
//
// Usage: bench_install_option_a [megabytes]          (default 50)
//        bench_install_option_a --small-files count  (files of 1 to 8 KB)
#include "console_script.h"
#include "install_menu.h"
#include "install_tables.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using clock_type = std::chrono::steady_clock;

// Fills the disk directories of option A with files of sizes from 100 bytes to 4 MB,
// in a repeating mix, until the whole set holds `total` bytes.
void make_disk_set(const fs::path& disks, std::uintmax_t total) {
    static const std::size_t sizes[] = {100, 3000, 40000, 256, 700000, 12000, 4000000, 90000, 1};
    std::vector<std::pair<fs::path, int>> dirs;  // directory, files made in it
    for (int i = 0; procedure[i].option_number == 1; ++i) {
        const fs::path root = disks / disk[procedure[i].disk_number - 1].volume_label;
        fs::create_directories(root / (procedure[i].source_path + 1));
        std::ofstream(root / ".volume-label") << disk[procedure[i].disk_number - 1].volume_label << "\n";
        dirs.push_back({root / (procedure[i].source_path + 1), 0});
    }
    std::string bytes(4000000, '\0');
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((k * 2654435761u) >> 13);
    std::uintmax_t made = 0;
    for (std::size_t n = 0; made < total; ++n) {
        auto& [dir, count] = dirs[n % dirs.size()];
        const std::size_t size = sizes[n % (sizeof sizes / sizeof sizes[0])];
        char name[32];
        std::snprintf(name, sizeof name, "F%02u%04d.DAT", static_cast<unsigned>(n % dirs.size()), count++);
        std::ofstream(dir / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
        made += size;
    }
}

// Fills the disk directories of option A with `count` files of 1 to 8 KB in turn.
void make_small_set(const fs::path& disks, std::size_t count) {
    std::vector<std::pair<fs::path, int>> dirs;  // directory, files made in it
    for (int i = 0; procedure[i].option_number == 1; ++i) {
        const fs::path root = disks / disk[procedure[i].disk_number - 1].volume_label;
        fs::create_directories(root / (procedure[i].source_path + 1));
        std::ofstream(root / ".volume-label") << disk[procedure[i].disk_number - 1].volume_label << "\n";
        dirs.push_back({root / (procedure[i].source_path + 1), 0});
    }
    std::string bytes(8192, '\0');
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((k * 2654435761u) >> 13);
    for (std::size_t n = 0; n < count; ++n) {
        auto& [dir, made] = dirs[n % dirs.size()];
        const std::size_t size = 1024 + (n * 7919) % 7169;  // 1 KB to 8 KB
        char name[32];
        std::snprintf(name, sizeof name, "S%02u%05d.DAT", static_cast<unsigned>(n % dirs.size()), made++);
        std::ofstream(dir / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
    }
}

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Option A through the menu: source A:, destination C:, the suggested directory, and a
// key at each disk request, the hook pointing A: at the disk asked for.
double time_install(const fs::path& disks, const fs::path& link, const fs::path& dest) {
    fs::remove_all(dest);
    fs::create_directories(dest);
    con_use_script(con_keys("A{Enter}{Enter}{Enter}....Q"), [&](std::size_t) {
        const std::string row = con_row_text(16);
        for (const type_disk& d : disk)
            if (row.find(std::string("Place ") + d.disk_name + " in") != std::string::npos) {
                fs::remove(link);
                fs::create_directory_symlink(disks / d.volume_label, link);
            }
    });
    std::string program = "install";
    char* argv[] = {program.data(), nullptr};
    const auto start = clock_type::now();
    try {
        install_main(1, argv);
    } catch (const program_ended&) {
    } catch (const keys_exhausted&) {
        std::fprintf(stderr, "the installer asked for more keys than the run gives\n");
        std::exit(1);
    }
    return seconds_since(start);
}

double time_cp(const fs::path& disks, const fs::path& dest) {
    fs::remove_all(dest);
    const std::string command = "cp -r '" + disks.string() + "' '" + dest.string() + "'";
    const auto start = clock_type::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "cp failed\n");
        std::exit(1);
    }
    return seconds_since(start);
}

std::uintmax_t tree_bytes(const fs::path& dir) {
    std::uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) total += e.file_size();
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    const bool small = argc > 2 && std::string(argv[1]) == "--small-files";
    char tmpl[] = "/tmp/talvex-bench-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path work = tmpl;
    const fs::path disks = work / "disks", link = work / "a", dest = work / "c", copy = work / "cp";
    if (small) {
        make_small_set(disks, std::strtoull(argv[2], nullptr, 10));
    } else {
        const std::uintmax_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 50;
        make_disk_set(disks, megabytes * 1000000);
    }
    fs::create_directory_symlink(disks, link);
    const std::string drives = "A=" + link.string() + ";C=" + dest.string();
    setenv("TALVEX_DRIVES", drives.c_str(), 1);

    std::size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(disks))
        files += e.is_regular_file() && e.path().filename() != ".volume-label";
    const std::uintmax_t source_bytes = tree_bytes(disks);

    // Alternate the two, best of nine each, so both read from a warm cache and a busy
    // machine disturbs the figures as little as it can.
    double best_install = 1e9, best_cp = 1e9;
    for (int round = 0; round < 9; ++round) {
        best_install = std::min(best_install, time_install(disks, link, dest));
        best_cp = std::min(best_cp, time_cp(disks, copy));
    }
    const std::uintmax_t installed = tree_bytes(dest);
    std::printf("disk set: %zu files, %.1f MB; installed %.1f MB\n", files, source_bytes / 1e6,
                installed / 1e6);
    std::printf("install option A: %.3f s\n", best_install);
    std::printf("cp -r:            %.3f s\n", best_cp);
    std::printf("ratio install/cp: %.2f (goal 1.5 or less)\n", best_install / best_cp);
    fs::remove_all(work);
    return installed + 4 * 9 < source_bytes ? 1 : 0;  // every byte but the labels arrived
}
