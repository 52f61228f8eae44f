// The symbolic links of a folder: a search passes them over, and a program copying the
// folder's files can say which it did not read.
#include "dos_internal.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static std::vector<std::string> folder_links(const std::string& folder) {
    std::vector<std::string> names;
    dos_location where;
    if (!dos_locate(folder, where) || where.on_image) return names;
    const int fd = where.root.empty() ? open(where.host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                      : dos_open_beneath(where.root, where.rel, O_RDONLY | O_DIRECTORY, 0, dos_links::inside);
    if (fd < 0) return names;
    DIR* d = fdopendir(fd);
    if (!d) {
        close(fd);
        return names;
    }
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (!dos_safe_entry_name(name) || name[0] == '.') continue;
        struct stat st {};
        if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> dos_folder_links(const std::string& folder) {
    try {
        return folder_links(folder);
    } catch (const std::bad_alloc&) {
        return {};
    }
}
