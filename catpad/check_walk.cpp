// The catalog files of a folder tree.
#include "check_walk.h"

#include "dos_case.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// One entry of a folder that the walk goes on with.
struct walk_entry {
    std::string name;
    bool folder;
};

// Closes a folder stream on every way out.
struct folder_closer {
    DIR* folder;
    ~folder_closer() {
        if (folder) closedir(folder);
    }
};

}  // namespace

// A catalog's name: ".CAT" at its end in any letter case, something before it.
static bool is_catalog_name(const char* name) {
    const std::size_t length = std::strlen(name);
    if (length <= 4) return false;
    const char* ext = name + length - 4;
    return ext[0] == '.' && dos_upper(ext[1]) == 'C' && dos_upper(ext[2]) == 'A' && dos_upper(ext[3]) == 'T';
}

// The entries of one folder to go on with, sorted; false with the reason when the folder
// cannot be read.
static bool folder_entries(const std::string& path, std::vector<walk_entry>& entries, std::string& why) {
    entries.clear();
    folder_closer dir{opendir(path.c_str())};
    if (!dir.folder) {
        why = std::strerror(errno);
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.folder);
        if (!entry) break;
        const char* name = entry->d_name;
        if (name[0] == '.') continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            // What the entry is, or what a link points at; a link to a folder is not
            // followed, and a link to nothing is a catalog that cannot be read.
            struct stat st {};
            const std::string full = path + "/" + name;
            if (lstat(full.c_str(), &st) != 0) continue;
            if (S_ISLNK(st.st_mode))
                type = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? DT_LNK : DT_REG;
            else
                type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_DIR)
            entries.push_back({name, true});
        else if (type != DT_LNK && is_catalog_name(name))
            entries.push_back({name, false});
    }
    if (errno != 0) {
        why = std::strerror(errno);
        return false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const walk_entry& a, const walk_entry& b) { return a.name < b.name; });
    return true;
}

void walk_catalog_folder(const std::string& folder, const std::function<void(const std::string&)>& catalog,
                         const std::function<void(const std::string&, const std::string&)>& unreadable) {
    // Depth first with a stack of the folders still to walk, each with the entries
    // left of it (in reverse, the next at the back), so that a deep tree needs no deep
    // recursion.
    struct level {
        std::string path;
        std::vector<walk_entry> left;
    };
    std::vector<level> stack;
    std::string why;
    const std::string top = folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    std::vector<walk_entry> entries;
    if (!folder_entries(top, entries, why)) {
        unreadable(top, why);
        return;
    }
    std::reverse(entries.begin(), entries.end());
    stack.push_back({top, std::move(entries)});
    while (!stack.empty()) {
        level& current = stack.back();
        if (current.left.empty()) {
            stack.pop_back();
            continue;
        }
        walk_entry entry = std::move(current.left.back());
        current.left.pop_back();
        const std::string path = (current.path == "/" ? "" : current.path) + "/" + entry.name;
        if (!entry.folder) {
            catalog(path);
            continue;
        }
        if (!folder_entries(path, entries, why)) {
            unreadable(path, why);
            continue;
        }
        std::reverse(entries.begin(), entries.end());
        stack.push_back({path, std::move(entries)});
    }
}

bool is_catalog_folder(const std::string& name) {
    struct stat st {};
    return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
