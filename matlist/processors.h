// How many processors the program may use: the loader, the ordering and the list
// writer split their work over two threads where two are there.
#pragma once

#include <functional>

// Whether this process may run on two processors or more (its affinity, as taskset sets it).
bool two_processors();

// Runs work(0) in a second thread and work(1) in this one when two_threads, else both
// here in turn; returns when both are done, throwing again what either threw.
void run_halves(bool two_threads, const std::function<void(int half)>& work);
