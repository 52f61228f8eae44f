// The file services' entry points for the tests, fuzzers and benchmarks (the seams build
// alone): faults injected on purpose, a name's host path, and the reset of the state the
// services keep for a whole program, so that each test starts as a new run would.
#include "dos_internal.h"
#include "dos_temporaries.h"
#include "fat_image.h"

#include <mutex>

// The armed faults, one per kind: whether it is armed, and how many more calls (or
// bytes) succeed before it. Set by dos_inject_fault, counted down by dos_fault_strikes,
// under the lock: a program may write two files from two threads at once.
static std::mutex armed_lock;
constexpr int fault_kinds = static_cast<int>(dos_fault::no_openat2) + 1;
static bool armed[fault_kinds] = {};
static long armed_after[fault_kinds] = {};

void dos_inject_fault(dos_fault kind, long after) {
    std::lock_guard<std::mutex> hold(armed_lock);
    armed[static_cast<int>(kind)] = kind != dos_fault::none;
    armed_after[static_cast<int>(kind)] = after;
}

void dos_clear_faults() {
    std::lock_guard<std::mutex> hold(armed_lock);
    for (bool& a : armed) a = false;
}

bool dos_fault_strikes(dos_fault kind, std::size_t amount) {
    std::lock_guard<std::mutex> hold(armed_lock);
    const int k = static_cast<int>(kind);
    if (!armed[k]) return false;
    if (armed_after[k] >= static_cast<long>(amount)) {
        armed_after[k] -= static_cast<long>(amount);
        return false;
    }
    armed_after[k] = 0;
    return true;
}

/* ---- Where a name lies ---- */

bool dos_host_path(const std::string& name, std::string& host) {
    dos_location where;
    if (!dos_locate(name, where) || where.on_image) return false;
    host = where.host;
    return true;
}

/* ---- A new run ---- */

void dos_reset_state() {
    dos_clear_faults();
    dos_listing_reset();
    dos_drives_reset();
    dos_beneath_reset();
    dos_temporaries_reset();
    fat_forget_disks();
}
