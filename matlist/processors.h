// How many processors the program may use: the loader and the list writer split their
// work over two threads where two are there.
#pragma once

// Whether this process may run on two processors or more (its affinity, as taskset sets it).
bool two_processors();
