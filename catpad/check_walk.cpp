// The catalog files of a folder tree.
#include "check_walk.h"

#include "dos_case.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One entry of a folder that the walk goes on with.
struct walk_entry {
    std::string name;
    bool folder;
};

// An open folder, closed on every way out; it stays open while the walk is beneath it,
// so that each subfolder is opened by its name in it and not by a path.
struct folder_closer {
    void operator()(DIR* folder) const { closedir(folder); }
};
using open_folder = std::unique_ptr<DIR, folder_closer>;

// A folder of the walk: its path as shown, the folder itself, its entries still to walk
// (in reverse, the next at the back).
struct walk_level {
    std::string path;
    open_folder folder;
    std::vector<walk_entry> left;
};

}  // namespace

// A catalog's name: ".CAT" at its end in any letter case, something before it.
static bool is_catalog_name(const char* name) {
    const std::size_t length = std::strlen(name);
    if (length <= 4) return false;
    const char* ext = name + length - 4;
    return ext[0] == '.' && dos_upper(ext[1]) == 'C' && dos_upper(ext[2]) == 'A' && dos_upper(ext[3]) == 'T';
}

// Opens a folder from a descriptor of it (taken over, closed on failure).
static open_folder folder_of(int descriptor) {
    if (descriptor < 0) return nullptr;
    DIR* folder = fdopendir(descriptor);
    if (!folder) {
        const int saved = errno;
        close(descriptor);
        errno = saved;
    }
    return open_folder(folder);
}

// The entries of an open folder to go on with, sorted in reverse (the first at the back);
// false with the reason when the folder cannot be read.
static bool folder_entries(DIR* folder, std::vector<walk_entry>& entries, std::string& why) {
    entries.clear();
    const int at = dirfd(folder);
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(folder);
        if (!entry) break;
        const char* name = entry->d_name;
        if (name[0] == '.') continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            // What the entry is, or what a link points at; a link to a folder is not
            // followed, and a link to nothing is a catalog that cannot be read.
            struct stat st {};
            if (fstatat(at, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISLNK(st.st_mode))
                type = fstatat(at, name, &st, 0) == 0 && S_ISDIR(st.st_mode) ? DT_LNK : DT_REG;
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
    std::sort(entries.begin(), entries.end(), [](const walk_entry& a, const walk_entry& b) { return a.name > b.name; });
    return true;
}

void walk_catalog_folder(const std::string& folder, const std::function<void(const std::string&)>& catalog,
                         const std::function<void(const std::string&, const std::string&)>& unreadable) {
    // Depth first with a stack of the folders still to walk, so that a deep tree needs
    // no deep recursion. The folder named may be a link; beneath it each subfolder is
    // opened in its parent without following a link, so a folder that was swapped for a
    // link since it was listed is refused, not followed out of the tree.
    std::vector<walk_level> stack;
    std::string why;
    const std::string top = folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    std::vector<walk_entry> entries;
    open_folder opened = folder_of(open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened || !folder_entries(opened.get(), entries, why)) {
        unreadable(top, opened ? why : std::strerror(errno));
        return;
    }
    stack.push_back({top, std::move(opened), std::move(entries)});
    while (!stack.empty()) {
        walk_level& current = stack.back();
        if (current.left.empty()) {
            stack.pop_back();
            continue;
        }
        const walk_entry entry = std::move(current.left.back());
        current.left.pop_back();
        std::string path = (current.path == "/" ? "" : current.path) + "/" + entry.name;
        if (!entry.folder) {
            catalog(path);
            continue;
        }
        opened = folder_of(openat(dirfd(current.folder.get()), entry.name.c_str(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!opened || !folder_entries(opened.get(), entries, why)) {
            unreadable(path, opened ? why : std::strerror(errno));
            continue;
        }
        stack.push_back({std::move(path), std::move(opened), std::move(entries)});
    }
}

bool is_catalog_folder(const std::string& name) {
    struct stat st {};
    return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
