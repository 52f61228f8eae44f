// Faults injected by the tests into the file services.
#include "dos_internal.h"

#include <mutex>

// The armed faults, one per kind: whether it is armed, and how many more calls (or
// bytes) succeed before it. Set by dos_inject_fault, counted down by dos_fault_strikes,
// under the lock: a program may write two files from two threads at once.
static std::mutex armed_lock;
constexpr int fault_kinds = static_cast<int>(dos_fault::sync) + 1;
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
