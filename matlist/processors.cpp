// How many processors the program may use.
#include "processors.h"

#include <sched.h>

bool two_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) >= 2;
}
