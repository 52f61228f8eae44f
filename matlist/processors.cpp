// How many processors the program may use.
#include "processors.h"

#include <exception>
#include <thread>

#include <sched.h>

// Asks the scheduler which processors are allowed, a failed call counting as fewer than two, and
// runs work in two halves.
bool two_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) >= 2;
}

void run_halves(bool two_threads, const std::function<void(int half)>& work) {
    if (!two_threads) {
        work(0);
        work(1);
        return;
    }
    std::exception_ptr faults[2];
    std::thread first([&] {
        try {
            work(0);
        } catch (...) {
            faults[0] = std::current_exception();
        }
    });
    try {
        work(1);
    } catch (...) {
        faults[1] = std::current_exception();
    }
    // Joined before any rethrow: the thread uses work and faults by reference, and destroying a
    // joinable std::thread ends the program.
    first.join();
    for (const std::exception_ptr& fault : faults)
        if (fault) std::rethrow_exception(fault);
}

