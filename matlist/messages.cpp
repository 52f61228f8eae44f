// Lines for the standard error stream.
#include "messages.h"
#include "messages_testing.h"

#include <cstdio>

constexpr std::size_t warning_buffer_size = 1 << 16;

// Lines not yet written; filled by warn, emptied by flush_warnings.
static std::string pending;
// Whether lines are kept for take_held_warnings rather than written; set by hold_warnings.
static bool held = false;

void warn(std::string_view line) {
    pending.append(line);
    pending += '\n';
    if (!held && pending.size() >= warning_buffer_size) flush_warnings();
}

void flush_warnings() {
    if (held || pending.empty()) return;
    std::fwrite(pending.data(), 1, pending.size(), stderr);
    std::fflush(stderr);
    pending.clear();
}

void hold_warnings(bool hold) { held = hold; }

std::string take_held_warnings() {
    std::string lines;
    lines.swap(pending);
    return lines;
}
