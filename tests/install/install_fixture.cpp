/*
 * Builds disk directories with known bytes from the installer's own tables, runs install_main on
 * them under a scripted console, and works out which files an option should leave behind. SetUp
 * writes the disks, points the link at an empty one and maps the drive letters to host paths.
 * During a run the hook from start_script reads the prompt off the screen, logs it and changes
 * disks by moving the link. The disks written and the files expected both come from disk_contents,
 * so they can be compared byte for byte.
 */
#include "install_fixture.h"

#include "console.h"
#include "dos_testing.h"
#include "dosfs.h"
#include "install_menu.h"
#include "install_tables.h"

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

// The same size and seed give the same bytes again. Positions 3, 10, 17 and so on take one of the
// special bytes, so a size below 4 holds none placed on purpose.
std::string binary_bytes(std::size_t size, unsigned seed) {
    static const char special[] = {'\r', '\n', 26, 0};
    std::string bytes(size, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (std::size_t k = 0; k < size; ++k) {
        x = x * 1103515245u + 12345u;
        bytes[k] = (k % 7 == 3) ? special[(x >> 8) % 4] : static_cast<char>(x >> 16);
    }
    return bytes;
}

file_set host_tree(const std::string& dir) {
    file_set files;
    // The iterator would throw on a missing directory; here that counts as no files.
    if (!fs::exists(dir)) return files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[fs::relative(e.path(), dir).string()] = read_file(e.path().string());
    return files;
}

std::uint64_t bytes_of(const file_set& files) {
    std::uint64_t total = 0;
    for (const auto& entry : files) total += entry.second.size();
    return total;
}

void expect_summary(const std::string& line, std::size_t files, std::uint64_t bytes) {
    const std::regex form(std::to_string(files) + (files == 1 ? " file" : " files") + " copied, " +
                          std::to_string(bytes) + " bytes, [0-9]+\\.[0-9][0-9] s");
    EXPECT_TRUE(std::regex_match(line, form)) << line;
}

static std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string prompt_on_screen() {
    // Dialogs are looked for before prompts, so a dialog wins even if a prompt's text is still on
    // other rows. The same corner character means an error with attribute 79 and a notice with 32.
    const screen_cell corner = con_cell(10, 15);
    if (corner.ch == 218 && corner.attr == 79)
        return "error: " + trim(con_row_text(16, 11, 68)) + " | " + trim(con_row_text(18, 11, 68));
    if (corner.ch == 218 && corner.attr == 32) return "notice: " + trim(con_row_text(16, 11, 68));
    const std::string row12 = con_row_text(12);
    if (row12.find("Type in the source drive letter: ") != std::string::npos)
        return "source drive: " + con_row_text(12, 52, 53);
    // This text is 5 characters longer than the source prompt's, so the letter is read from column
    // 57 instead of 52.
    if (row12.find("Type in the destination drive letter: ") != std::string::npos)
        return "destination drive: " + con_row_text(12, 57, 58);
    if (con_row_text(10).find("Type in the pathname for file installation") != std::string::npos) {
        // Once something is typed the wait is the same prompt going on: not logged again.
        if (!trim(con_row_text(13, 26, 68)).empty()) return "";
        return "directory: " + trim(con_row_text(12, 24, 68));
    }
    if (con_row_text(20).find("Type one of the letters listed: ") != std::string::npos) return "menu";
    return "?";
}

/* ---- The disks ---- */

const std::map<std::string, std::map<std::string, file_set>>& install_fixture::disk_contents() {
    static const auto contents = [] {
        std::map<std::string, std::map<std::string, file_set>> disks;
        // Sizes around the copy buffer's 256 bytes, and an empty file.
        static const std::size_t sizes[] = {0, 1, 255, 256, 257, 512, 1000, 4099};
        // Runs on across the rows, so the sizes are taken in turn: file 9 gets sizes[1], 1 byte,
        // and seed 9.
        unsigned n = 0;
        for (int i = 0; procedure[i].option_number != 0; ++i) {
            const std::string dir = procedure[i].source_path + 1;  // without the backslash
            file_set& files = disks[disk[procedure[i].disk_number - 1].volume_label][dir];
            for (int k = 1; k <= 2; ++k, ++n) {
                // Names unique over all directories: they meet in one destination.
                std::string name = dir + std::to_string(k) + ".DAT";
                // Keeps names within the 12 characters of the DOS 8.3 form: an 8-letter directory
                // would give 13, so 7 letters are used.
                if (name.size() > 12) name = dir.substr(0, 7) + std::to_string(k) + ".DAT";
                files[name] = binary_bytes(sizes[n % 8], n);
            }
        }
        return disks;
    }();
    return contents;
}

std::string install_fixture::disk_name_of(const std::string& label) {
    for (const type_disk& k : disk)
        if (label == k.volume_label) return k.disk_name;
    // An ASSERT would not compile in a function that returns a value.
    ADD_FAILURE() << "no disk is labelled " << label;
    return "";
}

file_set install_fixture::expected_install(char letter, const std::string& prefix) {
    file_set expected;
    for (int i = 0; procedure[i].option_number != 0; ++i) {
        // Option numbers start at 1: 'C' - 'A' + 1 is 3.
        if (procedure[i].option_number != letter - 'A' + 1) continue;
        // The prefix is joined without a separator, so one that names a folder has to end in a
        // slash.
        const std::string dest = prefix + (procedure[i].dest_path + 1);
        const std::string dir = procedure[i].source_path + 1;
        for (const auto& [name, bytes] : disk_contents().at(disk[procedure[i].disk_number - 1].volume_label).at(dir))
            expected[dest + "/" + name] = bytes;
    }
    return expected;
}

void install_fixture::SetUp() {
    disks_dir = scratch.at("disks");
    link = scratch.at("floppy");
    c_dir = scratch.at("c");
    d_dir = scratch.at("d");
    fs::create_directories(disks_dir + "/EMPTY");
    fs::create_directories(c_dir);
    fs::create_directories(d_dir);
    for (const auto& [label, dirs] : disk_contents()) {
        const std::string root = disks_dir + "/" + label;
        fs::create_directories(root);
        write_file(root + "/.volume-label", label + "\n");
        for (const auto& [dir, files] : dirs) {
            fs::create_directories(root + "/" + dir);
            for (const auto& [name, bytes] : files) write_file(root + "/" + dir + "/" + name, bytes);
        }
    }
    insert("");
    drives = std::make_unique<env_guard>(
        "TALVEX_DRIVES", "A=" + link + ";B=" + link + ";C=" + c_dir + ";D=" + d_dir);
    dos_clear_faults();
}

// Also runs after a fatal assertion in the test body, so the clearing is not skipped.
void install_fixture::TearDown() { dos_clear_faults(); }

void install_fixture::insert(const std::string& label) {
    std::error_code ec;
    // The old link has to go first, as a symlink cannot be made over an existing name. This
    // removes the link itself and not the disk behind it; on the first call there is none.
    fs::remove(link, ec);
    fs::create_directory_symlink(disks_dir + "/" + (label.empty() ? "EMPTY" : label), link);
}

void install_fixture::make_big_file() {
    const std::string source = disks_dir + "/SPECS/SPECS/BIG.DAT";
    std::FILE* f = std::fopen(source.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fclose(f);
    // The file must exist before it can be resized. BIG.DAT is not in disk_contents, so
    // expected_install does not list it.
    fs::resize_file(source, big_file_size);
    fs::create_directories(c_dir + "/SPECS");
    write_file(c_dir + "/SPECS/BIG.DAT", "the version installed before");
    insert("SPECS");
}

void install_fixture::start_script(const std::string& keys) {
    seen.clear();
    con_use_script(con_keys(keys), [this](std::size_t) {
        const std::string prompt = prompt_on_screen();
        if (prompt.empty()) return;
        seen.push_back(prompt);
        // The disk is changed before on_prompt runs, so a test's callback can still insert another
        // one.
        if (auto_disks && prompt.rfind("notice: Place ", 0) == 0) {
            for (const type_disk& d : disk)
                if (prompt == std::string("notice: Place ") + d.disk_name + " in Drive A:" ||
                    prompt == std::string("notice: Place ") + d.disk_name + " in Drive B:")
                    insert(d.volume_label);
        }
        if (on_prompt) on_prompt(prompt);
    });
}

int install_fixture::run(const std::vector<std::string>& args, const std::string& keys) {
    start_script(keys);
    std::vector<std::string> words = {"install"};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers lead into words, which must stay unchanged until install_main ends. The
    // closing nullptr is not part of the count passed.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    try {
        install_main(static_cast<int>(words.size()), argv.data());
    } catch (const program_ended& end) {
        return end.code;
    } catch (const keys_exhausted&) {
        std::string log;
        for (const std::string& s : seen) log += "  " + s + "\n";
        ADD_FAILURE() << "keys ran out; prompts seen:\n" << log << con_dump();
    }
    // Reached when the keys ran out, and also if install_main returns without throwing.
    return -1;
}
