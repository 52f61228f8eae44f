// Resolution of DOS names to host paths: drive letters through the drive map
// (dos_drives.cpp), both separators, and letter case matched the way DOS was blind to it.
#include "dos_internal.h"

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

/* ---- Letter case ---- */

static std::string join(const std::string& dir, const std::string& name) {
    std::string path;
    path.reserve(dir.size() + 1 + name.size());
    path.append(dir);
    if (!dir.empty() && dir.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

// What a lookup of one component found out about the entry it names.
struct component_status {
    bool known = false;   // exists (and st) tell the truth about the name found
    bool exists = false;
    struct stat st {};
};

// The entry of host directory `dir` that DOS name `given` stands for: the exact name when
// it exists, else the one entry equal to it with case ignored; among several, the one
// in upper case, else the first in name order (the directory's kept listing answers
// that). A name that matches nothing is kept as given (a name about to be created).
// Returns false when nothing matched. dir_st, when given, is dir's status already taken;
// seen tells what was learnt of the entry found, so that it need not be looked at again.
// Where dir's listing is kept, it answers without a look at the disk: an entry is looked
// at only to learn what it is (not at all with look unset), and a directory once seen
// is taken to be the same until a notice names it. refreshed tells whether the listings'
// notices have been taken during this resolution (they are taken once).
static bool match_component(const std::string& dir, const struct stat* dir_st, const std::string& given,
                            std::string& found, component_status& seen, bool look, bool& refreshed) {
    found = given;
    seen = component_status{};
    if (dir_st) {
        struct stat child {};
        bool child_known = false;
        const listing_says says = dos_listing_lookup(dir, *dir_st, given, found, child, child_known, !refreshed);
        if (says != listing_says::unknown) refreshed = true;
        if (says == listing_says::absent) {
            seen.known = true;
            return false;
        }
        if (says == listing_says::present) {
            if (child_known) {
                seen.known = seen.exists = true;
                seen.st = child;
            } else if (look && lstat(join(dir, found).c_str(), &seen.st) == 0) {
                seen.known = seen.exists = true;
                if (S_ISDIR(seen.st.st_mode)) dos_listing_note_directory(dir, found, seen.st);
            }
            return true;
        }
    }
    if (lstat(join(dir, given).c_str(), &seen.st) == 0) {
        seen.known = seen.exists = true;
        return true;
    }
    const bool absent = errno == ENOENT;
    if (dos_listing_match(dir, given, found, dir_st)) return true;
    seen.known = absent;  // neither the name nor any other case of it stands there
    return false;
}

/* ---- Names ---- */

static std::vector<std::string> split_components(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (dos_is_separator(c)) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// Components of a path on a drive (a directory or an image), taken lexically: "." goes,
// ".." climbs, never above the drive's root.
static std::vector<std::string> image_components(const std::vector<std::string>& parts) {
    std::vector<std::string> out;
    for (const std::string& p : parts) {
        if (p == ".") continue;
        if (p == "..") {
            if (!out.empty()) out.pop_back();
            continue;
        }
        out.push_back(p);
    }
    return out;
}

bool dos_locate(const std::string& name, dos_location& where, std::string& error) {
    if (dos_locate(name, where)) return true;
    error = no_such_drive;
    return false;
}

bool dos_locate_writable(const std::string& name, dos_location& where, std::string& error) {
    if (!dos_locate(name, where, error)) return false;
    if (!where.on_image) return true;
    error = std::strerror(EROFS);
    return false;
}

// Resolves name into where; look_at_final unset leaves the last component unlooked at
// where its directory's listing tells its name.
static bool locate(const std::string& name, dos_location& where, bool look_at_final) {
    where = dos_location{};
    std::string rest = name;
    std::string base;  // host directory the components start from ("" = current directory)
    std::vector<std::string> parts;
    // The status of the directory the next component is looked up in, while known: the
    // drive's root, then each directory component that is not a link.
    struct stat dir_st {};
    bool dir_known = false;
    int drive = dos_drive_of(name);
    if (drive != 0) {
        if (!dos_drive_root(static_cast<char>('A' + drive - 1), base)) return false;
        rest = name.substr(2);
        // "X:NAME" is taken from the drive's root too: there is no current directory per drive.
        struct stat st {};
        const bool root_seen = stat(base.c_str(), &st) == 0;
        if (root_seen) {
            where.root_known = true;
            where.root_stat = st;
        }
        if (root_seen && S_ISREG(st.st_mode)) {
            where.on_image = true;
            where.image = base;
            where.parts = image_components(split_components(rest));
            where.drive_root = where.parts.empty();
            return true;
        }
        // As on DOS, ".." at a drive's root stays at the root: no name leaves its drive.
        parts = image_components(split_components(rest));
        where.drive_root = parts.empty();
        if (root_seen && S_ISDIR(st.st_mode)) {
            dir_st = st;
            dir_known = true;
        }
        where.root = base;
    } else {
        if (!rest.empty() && dos_is_separator(rest[0])) base.assign(1, '/');
        parts = split_components(rest);
    }
    std::string host = base;
    bool matching = true;  // stops at the first component that does not exist
    component_status seen;
    bool refreshed = false;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string& part = parts[k];
        std::string found = part;
        seen = component_status{};
        if (matching && part != "." && part != "..")
            matching = match_component(host, dir_known ? &dir_st : nullptr, part, found, seen,
                                       look_at_final || k + 1 < parts.size(), refreshed);
        host = join(host, found);
        if (drive != 0) where.rel = where.rel.empty() ? found : where.rel + "/" + found;
        // A component that is no link names the directory its status tells of.
        dir_known = seen.known && seen.exists && S_ISDIR(seen.st.st_mode);
        if (dir_known) dir_st = seen.st;
    }
    where.host = host.empty() ? "." : host;
    if (!parts.empty() && seen.known) {
        where.final_known = true;
        where.final_exists = seen.exists;
        where.final_stat = seen.st;
    }
    return true;
}

bool dos_locate(const std::string& name, dos_location& where) { return locate(name, where, true); }

bool dos_locate_to_write(const std::string& name, dos_location& where, std::string& error) {
    if (!locate(name, where, dos_drive_of(name) == 0)) {
        error = no_such_drive;
        return false;
    }
    if (!where.on_image) return true;
    error = std::strerror(EROFS);
    return false;
}

bool dos_locate_to_read(const std::string& name, dos_location& where, std::string& error) {
    if (locate(name, where, false)) return true;
    error = no_such_drive;
    return false;
}

bool dos_exact_host(const std::string& name, std::string& host, std::string* root, std::string* rel) {
    std::string base;
    std::size_t from = 0;
    const int drive = dos_drive_of(name);
    if (drive != 0) {
        if (!dos_drive_root(static_cast<char>('A' + drive - 1), base)) return false;
        from = 2;
    } else if (!name.empty() && dos_is_separator(name[0])) {
        base.assign(1, '/');
    }
    const std::vector<std::string> parts = split_components(name.substr(from));
    host = base;
    if (root) *root = drive != 0 ? base : "";
    if (rel) rel->clear();
    for (const std::string& part : parts) {
        if (part == "." || part == "..") return false;
        host = join(host, part);
        if (rel && drive != 0) *rel = rel->empty() ? part : *rel + "/" + part;
    }
    if (host.empty()) host = ".";
    return true;
}

std::string dos_host_parent(const std::string& host) {
    std::size_t slash = host.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return host.substr(0, slash);
}
