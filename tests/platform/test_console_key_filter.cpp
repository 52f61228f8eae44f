// The console's key filter: keys it swallows never reach the program, the others do, in
// every kind of key read.
#include "console.h"
#include "console_script.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> filtered;  // every key the filter saw

// The key is recorded before the decision, so swallowed keys are listed in filtered too. Returning
// -1 drops the key, and the read goes on to the next one.
int swallow_f12(int key) {
    filtered.push_back(key);
    return key == key_ext(scan_f12) ? -1 : key;
}

int f11_as_esc(int key) { return key == key_ext(scan_f11) ? key_esc : key; }

struct KeyFilter : ::testing::Test {
    // The list is shared by the tests of this file, so it must be emptied before each one that
    // compares it.
    void SetUp() override { filtered.clear(); }
};

}  // namespace

TEST_F(KeyFilter, SwallowedKeysNeverReachTheProgram) {
    con_use_script(con_keys("{F12}a{F12}{F12}{Up}{F12}b"));
    con_set_key_filter(swallow_f12);
    EXPECT_EQ(con_get_key(), 'a');
    EXPECT_EQ(con_get_key(), 0);  // Up, whole: the F12s before it are gone
    EXPECT_EQ(con_get_key(), scan_up);
    EXPECT_EQ(con_get_key_echo(), 'b');
    // Seven keys give seven filter calls: an extended key is offered once, as one code, and the
    // read that fetches its scan code does not ask the filter again.
    EXPECT_EQ(filtered, (std::vector<int>{key_ext(scan_f12), 'a', key_ext(scan_f12), key_ext(scan_f12),
                                          key_ext(scan_up), key_ext(scan_f12), 'b'}));
    EXPECT_EQ(con_row_text(1, 1, 1), "b");
}

TEST_F(KeyFilter, LineInputSeesOnlyWhatThePassedKeysType) {
    con_use_script(con_keys("A{F12}B{F12}{Enter}"));
    con_set_key_filter(swallow_f12);
    EXPECT_EQ(con_read_line(10), "AB");
    EXPECT_EQ(con_bell_count(), 0);
}

TEST_F(KeyFilter, AFilterMayGiveAnotherKey) {
    con_use_script(con_keys("{F11}x"));
    con_set_key_filter(f11_as_esc);
    EXPECT_EQ(con_get_key(), key_esc);
    EXPECT_EQ(con_get_key(), 'x');
}

TEST_F(KeyFilter, ANewSessionStartsWithoutFilter) {
    con_use_script(con_keys("{F12}"));
    con_set_key_filter(swallow_f12);
    // The same key is scripted again but no filter is set: F12 must arrive as 0 and its scan code,
    // and the empty list shows that the old filter was not even asked.
    con_use_script(con_keys("{F12}"));
    EXPECT_EQ(con_get_key(), 0);
    EXPECT_EQ(con_get_key(), scan_f12);
    EXPECT_TRUE(filtered.empty());
}

TEST_F(KeyFilter, TheTitleIsKeptForInspection) {
    con_use_script(con_keys(""));
    EXPECT_EQ(con_title(), "");
    con_set_title("A: DISK2 (2 of 3)");
    EXPECT_EQ(con_title(), "A: DISK2 (2 of 3)");
    con_use_script(con_keys(""));
    EXPECT_EQ(con_title(), "");
}
