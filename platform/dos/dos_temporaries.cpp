// The noted temporary files, in fixed slots a signal handler can read.
#include "dos_temporaries.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

// A program has few files being replaced at once (matlist its two outputs, the installer
// one copy, catpad one save); the slots leave room for more.
constexpr int temporary_slots = 8;
constexpr std::size_t temporary_path_room = 4096;

struct temporary_slot {
    volatile std::sig_atomic_t used;
    char path[temporary_path_room];
};
static temporary_slot slots[temporary_slots];

void dos_note_temporary(const char* host_path) {
    std::size_t length = std::strlen(host_path);
    if (length >= temporary_path_room) return;
    for (temporary_slot& slot : slots) {
        if (slot.used) continue;
        std::memcpy(slot.path, host_path, length + 1);
        slot.used = 1;
        return;
    }
}

void dos_forget_temporary(const char* host_path) {
    for (temporary_slot& slot : slots)
        if (slot.used && std::strcmp(slot.path, host_path) == 0) slot.used = 0;
}

void dos_discard_temporaries() {
    for (temporary_slot& slot : slots) {
        if (!slot.used) continue;
        unlink(slot.path);
        slot.used = 0;
    }
}
