// Resolution of DOS names to host paths: drive letters through TALVEX_DRIVES, both
// separators, and letter case matched the way DOS was blind to it.
#include "dos_internal.h"

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

/* ---- Drive map ---- */

static std::string trim_blanks(const std::string& text) {
    std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    std::size_t e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}

// The user's home directory: $HOME, else the password database's entry.
static std::string home_directory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return "";
}

// Pre: letter is 'A' to 'Z'. The map is read afresh at every call (never cached), so a
// change of the variable or of a link it names is seen at the next access. Entries are
// "L=path" separated by ';'; a malformed entry is passed over; a later entry for the
// same letter wins; an empty path maps nothing.
bool dos_drive_root(char letter, std::string& root) {
    bool found = false;
    if (const char* map = std::getenv("TALVEX_DRIVES")) {
        std::string text = map;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find(';', start);
            if (end == std::string::npos) end = text.size();
            std::string entry = text.substr(start, end - start);
            start = end + 1;
            std::size_t eq = entry.find('=');
            if (eq == std::string::npos) continue;
            std::string key = trim_blanks(entry.substr(0, eq));
            if (key.size() != 1 || dos_upper(key[0]) != letter) continue;
            std::string path = trim_blanks(entry.substr(eq + 1));
            found = !path.empty();
            root = path;
        }
    }
    if (!found && letter == 'C') {
        root = home_directory();
        found = !root.empty();
    }
    if (!found) return false;
    // "dir/" and "dir" are the same root; "/" stays "/".
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    return true;
}

/* ---- Letter case ---- */

static std::string join(const std::string& dir, const std::string& name) {
    std::string path;
    path.reserve(dir.size() + 1 + name.size());
    path.append(dir);
    if (!dir.empty() && dir.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

// The entry of host directory `dir` that DOS name `given` stands for: the exact name when
// it exists, else the one entry equal to it with case ignored; among several, the one
// in upper case, else the first in name order (the directory's kept listing answers
// that). A name that matches nothing is kept as given (a name about to be created).
// Returns false when nothing matched.
static bool match_component(const std::string& dir, const std::string& given, std::string& found) {
    found = given;
    struct stat st {};
    if (lstat(join(dir, given).c_str(), &st) == 0) return true;
    return dos_listing_match(dir, given, found);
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

// Components of a path inside an image, taken lexically: "." goes, ".." climbs (never
// above the image's root).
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

bool dos_locate(const std::string& name, dos_location& where) {
    where = dos_location{};
    std::string rest = name;
    std::string base;  // host directory the components start from ("" = current directory)
    int drive = dos_drive_of(name);
    if (drive != 0) {
        if (!dos_drive_root(static_cast<char>('A' + drive - 1), base)) return false;
        rest = name.substr(2);
        // "X:NAME" is taken from the drive's root too: there is no current directory per drive.
        struct stat st {};
        if (stat(base.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            where.on_image = true;
            where.image = base;
            where.parts = image_components(split_components(rest));
            where.drive_root = where.parts.empty();
            return true;
        }
        where.drive_root = image_components(split_components(rest)).empty();
    } else if (!rest.empty() && dos_is_separator(rest[0])) {
        base.assign(1, '/');
    }
    std::string host = base;
    bool matching = true;  // stops at the first component that does not exist
    for (const std::string& part : split_components(rest)) {
        std::string found = part;
        if (matching && part != "." && part != "..") matching = match_component(host, part, found);
        host = join(host, found);
    }
    where.host = host.empty() ? "." : host;
    return true;
}

bool dos_host_path(const std::string& name, std::string& host) {
    dos_location where;
    if (!dos_locate(name, where) || where.on_image) return false;
    host = where.host;
    return true;
}

std::string dos_host_parent(const std::string& host) {
    std::size_t slash = host.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return host.substr(0, slash);
}
