// The drive map of TALVEX_DRIVES: letters to disks, single or in sets, and the disk that
// each drive holds now.
#include "dos_drives.h"

#include "dos_internal.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int drive_letters = 26;

// The ending of a set member that stands for every disk in a folder.
constexpr const char* folder_of_disks = "/*";
// The ending of an image file inside such a folder (letter case ignored).
constexpr const char* image_ending = ".img";

// One entry of the map as written.
struct map_entry {
    std::string text;  // the entry, blanks trimmed ("A=d/*")
    char letter = 0;   // 'A' to 'Z'; 0 for a malformed entry
    std::string path;  // after the '=', blanks trimmed; empty maps nothing
};

// The disk each drive holds: its number in the set, and the entry's path it was chosen
// for (a changed entry starts again at its first disk).
struct drive_state {
    int current = 0;
    std::string for_path;
};
drive_state drive_states[drive_letters];

std::string trim_blanks(const std::string& text) {
    std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    std::size_t e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}

// The user's home directory: $HOME, else the password database's entry.
std::string home_directory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return "";
}

// Every entry of the map text, in order; empty entries left out.
std::vector<map_entry> parse_map(const std::string& text) {
    std::vector<map_entry> entries;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        map_entry entry;
        entry.text = trim_blanks(text.substr(start, end - start));
        start = end + 1;
        if (entry.text.empty()) continue;
        const std::size_t eq = entry.text.find('=');
        if (eq != std::string::npos) {
            const std::string key = trim_blanks(entry.text.substr(0, eq));
            if (key.size() == 1 && dos_is_letter(key[0])) entry.letter = dos_upper(key[0]);
            entry.path = trim_blanks(entry.text.substr(eq + 1));
        }
        entries.push_back(entry);
    }
    return entries;
}

// The entries of TALVEX_DRIVES as it stands now. The variable is read at every call (a
// program may change it), but parsed only when its text differs from the last one's:
// each file a program opens asks for its drive.
const std::vector<map_entry>& read_map() {
    static bool had_map = false;
    static std::string last_text;
    static std::vector<map_entry> last_entries;
    const char* map = std::getenv("TALVEX_DRIVES");
    if (!map) {
        had_map = false;
        last_entries.clear();
        return last_entries;
    }
    if (!had_map || last_text != map) {
        last_text = map;
        last_entries = parse_map(last_text);
        had_map = true;
    }
    return last_entries;
}

// "dir/" and "dir" are the same disk; "/" stays "/".
std::string without_trailing_slash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool ends_with_folder_of_disks(const std::string& member) {
    const std::string ending = folder_of_disks;
    return member.size() >= ending.size() && member.compare(member.size() - ending.size(), ending.size(), ending) == 0;
}

bool is_image_name(const std::string& name) {
    const std::string ending = image_ending;
    return name.size() > ending.size() &&
           dos_same_letters(std::string_view(name).substr(name.size() - ending.size()), ending);
}

// The members of a set as written, separated by ','; blanks trimmed.
std::vector<std::string> members_of(const std::string& path) {
    std::vector<std::string> members;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(',', start);
        if (end == std::string::npos) end = path.size();
        members.push_back(trim_blanks(path.substr(start, end - start)));
        start = end + 1;
    }
    return members;
}

// The disks of a folder: its directories and .img files, in name order.
std::vector<std::string> disks_in_folder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = opendir(folder.empty() ? "/" : folder.c_str());
    if (!d) return names;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.empty() || name[0] == '.') continue;
        struct stat st {};
        if (stat((folder + "/" + name).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && is_image_name(name))) names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    std::vector<std::string> disks;
    for (const std::string& name : names) disks.push_back(folder + "/" + name);
    return disks;
}

// The disks of an entry's path, in set order, each a host path.
std::vector<std::string> disks_of(const std::string& path) {
    std::vector<std::string> disks;
    for (const std::string& member : members_of(path)) {
        if (member.empty()) continue;
        if (ends_with_folder_of_disks(member)) {
            for (std::string& disk : disks_in_folder(member.substr(0, member.size() - 2))) disks.push_back(std::move(disk));
        } else {
            disks.push_back(without_trailing_slash(member));
        }
    }
    return disks;
}

// The path of the entry that maps letter (the last one, as the map is read leniently
// when it was not checked); false when none does.
bool mapped_path(char letter, std::string& path) {
    bool found = false;
    for (const map_entry& entry : read_map()) {
        if (entry.letter != letter) continue;
        found = !entry.path.empty();
        path = entry.path;
    }
    return found;
}

// The disk now in the drive, kept within the set when the set has shrunk.
int current_index(char letter, const std::string& path, std::size_t disks) {
    drive_state& state = drive_states[letter - 'A'];
    if (state.for_path != path) {
        state.for_path = path;
        state.current = 0;
    }
    if (disks == 0 || static_cast<std::size_t>(state.current) >= disks) state.current = 0;
    return state.current;
}

bool valid_letter(char& letter) {
    letter = dos_upper(letter);
    return letter >= 'A' && letter <= 'Z';
}

// The last component of a host path.
std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why one member of an entry is not a disk; empty when it is one.
std::string member_fault(const std::string& member) {
    if (member.empty()) return "an empty disk name";
    if (ends_with_folder_of_disks(member)) {
        const std::string folder = member.substr(0, member.size() - 2);
        struct stat st {};
        if (stat(folder.empty() ? "/" : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "no such directory";
        if (disks_in_folder(folder).empty()) return "no disk directory or .img file in it";
        return "";
    }
    struct stat st {};
    if (lstat(member.c_str(), &st) != 0) return is_image_name(member) ? "no such image" : "no such directory";
    if (S_ISLNK(st.st_mode) && stat(member.c_str(), &st) != 0) return "";  // a drive with no disk in it
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return "not a directory or a disk image";
    return "";
}

}  // namespace

// Pre: letter is 'A' to 'Z'.
bool dos_drive_root(char letter, std::string& root) {
    std::string path;
    if (mapped_path(letter, path)) {
        const std::vector<std::string> disks = disks_of(path);
        if (disks.empty()) return false;
        root = disks[static_cast<std::size_t>(current_index(letter, path, disks.size()))];
        return true;
    }
    if (letter != 'C') return false;
    root = without_trailing_slash(home_directory());
    return !root.empty();
}

bool dos_check_drives(std::string& error) {
    bool mapped[drive_letters] = {};
    for (const map_entry& entry : read_map()) {
        const std::string prefix = "TALVEX_DRIVES: " + entry.text + ": ";
        if (entry.letter == 0) {
            error = prefix + "not a drive letter, '=' and a path";
            return false;
        }
        if (mapped[entry.letter - 'A']) {
            error = prefix + "drive " + entry.letter + ": is mapped twice";
            return false;
        }
        mapped[entry.letter - 'A'] = true;
        if (entry.path.empty()) continue;
        const std::vector<std::string> members = members_of(entry.path);
        for (const std::string& member : members) {
            const std::string fault = member_fault(member);
            if (fault.empty()) continue;
            error = prefix + (members.size() > 1 && !member.empty() ? member + ": " : "") + fault;
            return false;
        }
    }
    return true;
}

int dos_drive_disks(char letter) {
    if (!valid_letter(letter)) return 0;
    std::string path;
    if (mapped_path(letter, path)) return static_cast<int>(disks_of(path).size());
    std::string root;
    return dos_drive_root(letter, root) ? 1 : 0;
}

int dos_drive_current(char letter) {
    if (!valid_letter(letter)) return 0;
    std::string path;
    if (!mapped_path(letter, path)) return 0;
    return current_index(letter, path, disks_of(path).size());
}

bool dos_drive_insert(char letter, int index) {
    if (!valid_letter(letter)) return false;
    std::string path;
    if (!mapped_path(letter, path)) return index == 0 && dos_drive_disks(letter) == 1;
    const std::size_t disks = disks_of(path).size();
    if (index < 0 || static_cast<std::size_t>(index) >= disks) return false;
    current_index(letter, path, disks);
    drive_states[letter - 'A'].current = index;
    return true;
}

std::string dos_drive_title(char letter) {
    valid_letter(letter);
    std::string title(1, letter);
    title += ":";
    std::string root;
    if (!dos_drive_root(letter, root)) return title;
    std::string name;
    if (!dos_volume_label(title, name)) name = base_name(root);
    return title + " " + name + " (" + std::to_string(dos_drive_current(letter) + 1) + " of " +
           std::to_string(dos_drive_disks(letter)) + ")";
}

bool dos_next_disk(std::string& title) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const int disks = dos_drive_disks(letter);
        if (disks < 2) continue;
        dos_drive_insert(letter, (dos_drive_current(letter) + 1) % disks);
        title = dos_drive_title(letter);
        return true;
    }
    return false;
}

#ifdef TALVEX_TEST_SEAMS
void dos_drives_reset() {
    for (drive_state& state : drive_states) state = drive_state{};
}
#endif
