// Tests that need a tool (mkfs.fat, the mtools, ...) fail when it is not installed, so that
// a run never passes by skipping them unnoticed. With TALVEX_ALLOW_SKIPS=1 in the
// environment they are skipped instead.
#pragma once

#include <gtest/gtest.h>

// True when TALVEX_ALLOW_SKIPS is 1.
bool skips_allowed();

// Ends the test (or its SetUp) when `available` is false: a failure, or a skip where
// skips are allowed. `what` names the missing tools.
#define REQUIRE_TOOLS(available, what)                                                          \
    if (!(available)) {                                                                         \
        if (skips_allowed()) GTEST_SKIP() << what << " not installed (TALVEX_ALLOW_SKIPS=1)";   \
        FAIL() << what << " not installed: run tools/setup-deps, or set TALVEX_ALLOW_SKIPS=1 " \
                          "to skip the tests that need them";                                   \
    }
