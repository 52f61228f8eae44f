// Splitting a DOS name into drive, directory, name and extension, and merging them.
// No part is cut to 8.3 lengths: on Linux two long names would then share one backup.
#include "dos_internal.h"

int dos_drive_of(const std::string& name) {
    if (name.size() < 2 || name[1] != ':' || !dos_is_letter(name[0])) return 0;
    return dos_upper(name[0]) - 'A' + 1;
}

dos_name_parts dos_split(const std::string& name) {
    dos_name_parts parts;
    std::size_t pos = 0;
    if (dos_drive_of(name) != 0) {
        parts.drive = name.substr(0, 2);
        pos = 2;
    }
    std::size_t last_sep = std::string::npos;
    for (std::size_t i = pos; i < name.size(); ++i)
        if (dos_is_separator(name[i])) last_sep = i;
    std::size_t file_start = pos;
    if (last_sep != std::string::npos) {
        parts.dir = name.substr(pos, last_sep + 1 - pos);
        file_start = last_sep + 1;
    }
    std::string last = name.substr(file_start);
    // The extension begins at the last dot, unless only dots stand before that dot: a
    // name beginning with a dot (".profile", hidden on Linux) and "." or ".." have none,
    // so that such names never share the backup name ".BAK".
    std::size_t dot = last.rfind('.');
    bool leading_dots_only = dot != std::string::npos && last.find_first_not_of('.') > dot;
    if (dot == std::string::npos || leading_dots_only) {
        parts.file = last;
    } else {
        parts.file = last.substr(0, dot);
        parts.ext = last.substr(dot);
    }
    return parts;
}

// A directory part without its closing separator gets a backslash, and an extension
// without its dot gets one, so that the parts always make one well-formed name.
std::string dos_merge(const dos_name_parts& parts) {
    std::string name = parts.drive;
    name += parts.dir;
    if (!parts.dir.empty() && !dos_is_separator(parts.dir.back())) name += '\\';
    name += parts.file;
    if (!parts.ext.empty() && parts.ext[0] != '.') name += '.';
    name += parts.ext;
    return name;
}
