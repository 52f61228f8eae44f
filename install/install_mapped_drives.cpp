// The letters of the drive map, read as the file services read it.
#include "install_mapped_drives.h"

#include "dos_case.h"

#include <cstdlib>
#include <string>

namespace {

// Searches the TALVEX_DRIVES environment variable entry by entry for a drive letter with a path,
// trimming both sides of the first '='.
std::string trim_blanks(const std::string& text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

}  // namespace

bool drive_mapped(char letter) {
    const char* map = std::getenv("TALVEX_DRIVES");
    const std::string entries = map ? map : "";
    std::size_t start = 0;
    // The last entry sets start to size + 1, which ends the loop; an unset variable gives one
    // empty entry, skipped for want of '='.
    while (start <= entries.size()) {
        std::size_t end = entries.find(';', start);
        if (end == std::string::npos) end = entries.size();
        const std::string entry = entries.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = trim_blanks(entry.substr(0, equals));
        // An entry with a blank path does not end the search: "C=;C=/x" still maps C.
        if (key.size() == 1 && dos_upper(key[0]) == dos_upper(letter) && !trim_blanks(entry.substr(equals + 1)).empty())
            return true;
    }
    return false;
}
