// Resolution of DOS names to host paths.
// First cut: separators only; the drive map and letter-case matching come next.
#include "dos_internal.h"

bool dos_host_path(const std::string& name, std::string& host) {
    host = name;
    for (char& c : host)
        if (c == '\\') c = '/';
    return true;
}
