// A program run with one of its system calls held up by strace, so that a test can act
// (send a signal, look at the folder) while the program stands at a known point: for
// instance with its temporary files written and being forced to disk.
#pragma once

#include <string>
#include <sys/types.h>

struct slowed_run {
    pid_t tracer = -1;   // strace, the test's child
    pid_t program = -1;  // the program itself (strace's child)
};

// Where a held call is held: before it is made, or once it is made (its effect seen, the
// program not yet back from it).
enum class held_at { entry, exit };

// Starts `command` (a /bin/sh command line, run in dir with stdin from /dev/null and
// output to out_file) under strace, with every call of `syscall` (one name, or several
// separated by commas) held for delay_ms before it is made (or after: at). Returns when
// the program's pid is known.
slowed_run start_slowed(const std::string& command, const std::string& dir, const std::string& syscall,
                        int delay_ms, const std::string& out_file = "/dev/null", held_at at = held_at::entry);

// Waits until `ready` is true (polled every 10 ms) for at most timeout_ms.
bool wait_until(bool (*ready)(const std::string&), const std::string& arg, int timeout_ms);

// Waits for the tracer to end; returns the program's exit status as the shell gives it
// (128 + signal for a signal), read from the status strace reports.
int finish_slowed(const slowed_run& run);

// The names of the temporary form (".talvex-" and six letters) in a folder.
int temporaries_in(const std::string& dir);
