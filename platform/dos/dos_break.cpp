// The break check that the console registers with the file services.
#include "dos_break.h"

static dos_break_check registered_check = nullptr;

void dos_set_break_check(dos_break_check check) { registered_check = check; }

void dos_poll_break() {
    if (registered_check) registered_check();
}
