// Directory searches with a wildcard pattern and an attribute mask, and volume labels.
#include "dos_internal.h"
#include "fat_image.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The file at a directory drive's root whose first line is the drive's label.
static const char* const label_file = ".volume-label";
// At most this much of the label file is read: a label is one short line.
constexpr std::size_t label_read_limit = 4096;

/* ---- Wildcards ---- */

// Matches one part (name or extension) with case ignored: '*' any run, '?' one
// character, or none at the part's end (so "FILE????" matches "FILE" as DOS had it).
static bool match_part(std::string_view pat, std::string_view text) {
    std::size_t p = 0, t = 0, star_p = std::string_view::npos, star_t = 0;
    while (t < text.size()) {
        if (p < pat.size() && pat[p] == '*') {
            star_p = p++;
            star_t = t;
        } else if (p < pat.size() && (pat[p] == '?' || dos_upper(pat[p]) == dos_upper(text[t]))) {
            ++p;
            ++t;
        } else if (star_p != std::string_view::npos) {
            p = star_p + 1;
            t = ++star_t;
        } else {
            return false;
        }
    }
    while (p < pat.size() && (pat[p] == '*' || pat[p] == '?')) ++p;
    return p == pat.size();
}

// Name and extension of a name, split at its last dot; leading dots belong to the name.
static void name_and_ext(std::string_view name, std::string_view& base, std::string_view& ext) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.find_first_not_of('.') > dot) {
        base = name;
        ext = {};
    } else {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
    }
}

// "*.*" and "*" match every name, also one without a dot; any other pattern is matched
// name against name and extension against extension.
static bool dos_wild_match(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*" || pattern == "*") return true;
    std::string_view pbase, pext, nbase, next;
    name_and_ext(pattern, pbase, pext);
    name_and_ext(name, nbase, next);
    return match_part(pbase, nbase) && match_part(pext, next);
}

/* ---- Labels ---- */

static bool host_label(const std::string& root, std::string& label) {
    // A pipe there never waits; a link out of the disk is no label.
    int fd = dos_open_beneath(root, label_file, O_RDONLY | O_NONBLOCK, 0, dos_links::inside);
    if (fd < 0) return false;
    struct stat st {};
    std::string text(label_read_limit, '\0');
    ssize_t n = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? read(fd, text.data(), text.size()) : -1;
    close(fd);
    if (n <= 0) return false;
    text.resize(static_cast<std::size_t>(n));
    text = text.substr(0, text.find_first_of("\r\n"));
    std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return false;
    label = text.substr(b, text.find_last_not_of(" \t") - b + 1);
    return true;
}

bool dos_volume_label(const std::string& drive, std::string& label) {
    int no = dos_drive_of(drive);
    std::string root;
    if (no == 0 || !dos_drive_root(static_cast<char>('A' + no - 1), root)) return false;
    struct stat st {};
    if (stat(root.c_str(), &st) != 0) return false;
    if (S_ISREG(st.st_mode)) {
        std::string error;
        return fat_volume_label(root, label, error);
    }
    return S_ISDIR(st.st_mode) && host_label(root, label);
}

/* ---- Searches ---- */

// Whether an entry of the given kind is returned for the mask: directories only with
// attr_directory, dot names (hidden) only with attr_hidden, system entries only with
// attr_system; readonly and archive never keep an entry out.
static bool wanted(int entry_attrib, int mask) {
    if ((entry_attrib & attr_directory) && !(mask & attr_directory)) return false;
    if ((entry_attrib & attr_hidden) && !(mask & attr_hidden)) return false;
    if ((entry_attrib & attr_system) && !(mask & attr_system)) return false;
    return (entry_attrib & attr_volume) == 0;
}

// The folder of a located name opened for listing, beneath its drive's root where it has
// one; nullptr with errno (EXDEV: beyond a link out of the disk).
static DIR* open_folder(const dos_location& where) {
    if (where.root.empty()) return opendir(where.host.c_str());
    const int fd = dos_open_beneath(where.root, where.rel, O_RDONLY | O_DIRECTORY, 0, dos_links::inside);
    if (fd < 0) return nullptr;
    DIR* d = fdopendir(fd);
    if (!d) {
        const int saved = errno;
        close(fd);
        errno = saved;
    }
    return d;
}

// Leaves failure EXDEV where the folder lies beyond a link out of the disk.
static void search_host(const dos_location& where, const std::string& mask_text, int mask,
                        std::vector<dos_found>& found, int& failure) {
    DIR* d = open_folder(where);
    if (!d) {
        if (errno == EXDEV && !where.root.empty()) failure = EXDEV;
        return;
    }
    int dfd = dirfd(d);
    while (const dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (!dos_safe_entry_name(name) || !dos_wild_match(mask_text, name)) continue;
        struct stat st {};
        if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Symbolic links, devices, pipes and sockets are no ordinary files, nor directories.
        int attrib;
        if (S_ISREG(st.st_mode))
            attrib = attr_archive;
        else if (S_ISDIR(st.st_mode))
            attrib = attr_directory;
        else
            continue;
        if (name[0] == '.') attrib |= attr_hidden;
        if (!(st.st_mode & S_IWUSR)) attrib |= attr_readonly;
        if (!wanted(attrib, mask)) continue;
        dos_found f;
        f.attrib = attrib;
        f.time = dos_pack_time(st.st_mtime);
        f.date = dos_pack_date(st.st_mtime);
        f.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
        f.name = name;
        found.push_back(std::move(f));
    }
    closedir(d);
}

static void search_image(const dos_location& where, const std::string& mask_text, int mask,
                         std::vector<dos_found>& found) {
    std::vector<fat_entry> entries;
    std::string error;
    if (!fat_list_dir(where.image, where.parts, entries, error)) return;
    for (const fat_entry& e : entries) {
        // Names come from the disk: one that could leave its directory is no name.
        if (!dos_safe_entry_name(e.name) || !dos_wild_match(mask_text, e.name)) continue;
        if (!wanted(e.attrib, mask)) continue;
        found.push_back(dos_found{e.attrib, e.time, e.date, e.size, e.name});
    }
}

static void fill_block(dos_find_block& block) {
    const dos_found& f = block.entries[block.next++];
    block.attrib = f.attrib;
    block.time = f.time;
    block.date = f.date;
    block.size = f.size;
    block.name = f.name;
}

static int find_first(const std::string& pattern, int attrib, dos_find_block& block) {
    block = dos_find_block{};
    // The pattern is a directory and a wildcard mask (its last component).
    std::size_t cut = pattern.find_last_of("\\/");
    std::size_t start = dos_drive_of(pattern) != 0 ? 2 : 0;
    if (cut == std::string::npos || cut < start) cut = start > 0 ? start - 1 : std::string::npos;
    std::string dir_name = cut == std::string::npos ? "" : pattern.substr(0, cut + 1);
    std::string mask_text = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
    if (mask_text.empty()) return -1;
    dos_location where;
    if (!dos_locate(dir_name, where)) return -1;
    std::vector<dos_found> found;
    if (attrib == attr_volume) {
        // The label alone, and only at a drive's root.
        std::string label;
        if (where.drive_root && dos_volume_label(pattern, label) && dos_wild_match(mask_text, label))
            found.push_back(dos_found{attr_volume, 0, 0, 0, label});
    } else if (where.on_image) {
        search_image(where, mask_text, attrib, found);
    } else {
        search_host(where, mask_text, attrib, found, block.failure);
    }
    dos_memory_point();
    std::stable_sort(found.begin(), found.end(),
                     [](const dos_found& a, const dos_found& b) { return a.name < b.name; });
    block.entries = std::move(found);
    return dos_find_next(block);
}

int dos_find_first(const std::string& pattern, int attrib, dos_find_block& block) {
    try {
        return find_first(pattern, attrib, block);
    } catch (const std::bad_alloc&) {
        block = dos_find_block{};
        block.failure = errno = ENOMEM;
        return -1;
    }
}

int dos_find_next(dos_find_block& block) {
    if (block.next >= block.entries.size()) return -1;
    fill_block(block);
    return 0;
}

bool dos_holds_files(const std::string& directory) {
    dos_find_block block;
    if (dos_find_first(directory + "\\*.*", 0, block) == 0) return true;
    dos_location where;
    if (!dos_locate(directory, where) || where.on_image) return false;
    DIR* d = open_folder(where);
    if (!d) return false;
    int dfd = dirfd(d);
    bool found = false;
    while (const dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (!dos_safe_entry_name(name) || name[0] == '.') continue;
        struct stat st {};
        if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}
