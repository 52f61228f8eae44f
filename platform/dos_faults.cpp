// Faults injected by the tests into the file services.
#include "dos_internal.h"

#include <mutex>

// The one armed fault: its kind, and how many more calls (or bytes) succeed before it.
// Set by dos_inject_fault, counted down by dos_fault_strikes, under the lock: a program
// may write two files from two threads at once.
static std::mutex armed_lock;
static dos_fault armed_kind = dos_fault::none;
static long armed_after = 0;

void dos_inject_fault(dos_fault kind, long after) {
    std::lock_guard<std::mutex> hold(armed_lock);
    armed_kind = kind;
    armed_after = after;
}

void dos_clear_faults() {
    std::lock_guard<std::mutex> hold(armed_lock);
    armed_kind = dos_fault::none;
}

bool dos_fault_strikes(dos_fault kind, std::size_t amount) {
    std::lock_guard<std::mutex> hold(armed_lock);
    if (kind != armed_kind || kind == dos_fault::none) return false;
    if (armed_after >= static_cast<long>(amount)) {
        armed_after -= static_cast<long>(amount);
        return false;
    }
    armed_after = 0;
    return true;
}
