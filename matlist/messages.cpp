// Lines for the standard error stream.
#include "messages.h"

#include <cstdio>
#include <string>

constexpr std::size_t warning_buffer_size = 1 << 16;

// Lines not yet written; filled by warn, emptied by flush_warnings.
static std::string pending;

void warn(std::string_view line) {
    pending.append(line);
    pending += '\n';
    if (pending.size() >= warning_buffer_size) flush_warnings();
}

void flush_warnings() {
    if (pending.empty()) return;
    std::fwrite(pending.data(), 1, pending.size(), stderr);
    std::fflush(stderr);
    pending.clear();
}
