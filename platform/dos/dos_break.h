// The break check of the file services.
//
// Long reads and writes look for a pending Ctrl-C at every piece, so that a break stops a
// copy or a load at once. The file services do not know the console: the console, when a
// program chooses one, registers its check here. A batch program that chooses none gets
// no check (its Ctrl-C ends it as the system ends any program).
#pragma once

using dos_break_check = void (*)();

// Sets the check that dos_poll_break calls; null for none.
void dos_set_break_check(dos_break_check check);

// Calls the registered check, if any.
void dos_poll_break();
