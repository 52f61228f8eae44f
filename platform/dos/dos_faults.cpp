// Faults injected by the tests into the file services.
#include "dos_internal.h"

// The one armed fault: its kind, and how many more calls (or bytes) succeed before it.
// Set by dos_inject_fault, counted down by dos_fault_strikes.
static dos_fault armed_kind = dos_fault::none;
static long armed_after = 0;

void dos_inject_fault(dos_fault kind, long after) {
    armed_kind = kind;
    armed_after = after;
}

void dos_clear_faults() { armed_kind = dos_fault::none; }

bool dos_fault_strikes(dos_fault kind, std::size_t amount) {
    if (kind != armed_kind || kind == dos_fault::none) return false;
    if (armed_after >= static_cast<long>(amount)) {
        armed_after -= static_cast<long>(amount);
        return false;
    }
    armed_after = 0;
    return true;
}
