// Every test starts as a new run of a program would: the file services forget what the
// tests before it left in their process-wide state (kept listings, the disk in each
// drive, the folders already swept of stale temporaries) and every armed fault. Compiled
// into each test program (an interface source of test_support), so that its listener is
// registered before main runs the tests, in whatever order they are shuffled.
#include "dos_testing.h"

#include <gtest/gtest.h>

namespace {

struct fresh_run : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { dos_reset_state(); }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new fresh_run);
    return true;
}();

}  // namespace
