// What a fuzzer checks: a broken rule stops the run with its line, for the fuzzer to
// keep the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define CHECK(cond)                                                              \
    do {                                                                         \
        if (!(cond)) {                                                           \
            std::fprintf(stderr, "check failed: line %d\n", __LINE__);           \
            std::abort();                                                        \
        }                                                                        \
    } while (0)
