// The scripted console's names of the enhanced keyboard's keys, and the title kept for
// inspection.
#include <gtest/gtest.h>

#include "console_script.h"

#include <string>

namespace {

TEST(ScriptKeys, EnhancedKeysHaveTheirDosScanCodes) {
    struct named {
        const char* name;
        int scan;
    };
    // For the shifted, Ctrl and Alt function keys the first and last of each run of ten are
    // checked, such as 94 and 103 for Ctrl.
    const named keys[] = {
        {"{F11}", 133},      {"{F12}", 134},       {"{ShiftF1}", 84},   {"{ShiftF3}", 86},  {"{ShiftF10}", 93},
        {"{CtrlF1}", 94},    {"{CtrlF10}", 103},   {"{AltF1}", 104},    {"{AltF10}", 113},  {"{CtrlHome}", 119},
        {"{CtrlEnd}", 117},  {"{CtrlLeft}", 115},  {"{CtrlRight}", 116}, {"{CtrlPgUp}", 132}, {"{CtrlPgDn}", 118},
        {"{ShiftTab}", 15},
    };
    for (const named& k : keys) {
        SCOPED_TRACE(k.name);
        // The whole vector is compared, so a name must give exactly one key, not a 0 followed by a
        // scan code; that split is made only when the key is read.
        EXPECT_EQ(con_keys(k.name), std::vector<int>{script_ext(k.scan)});
    }
    // The constants used by the other tests must agree with the numbers in the table.
    EXPECT_EQ(scan_shift_f3, 86);
    EXPECT_EQ(scan_f12, 134);
}

TEST(ScriptKeys, ReadAsZeroThenTheScanCode) {
    con_use_script(con_keys("{F12}{ShiftF3}"));
    EXPECT_EQ(con_get_key(), 0);
    EXPECT_EQ(con_get_key(), scan_f12);
    EXPECT_EQ(con_get_key(), 0);
    EXPECT_EQ(con_get_key(), scan_shift_f3);
}

TEST(ScriptTitle, KeptUntilTheNextSession) {
    con_use_script({});
    EXPECT_EQ(con_title(), "");
    con_set_title("TALVEX DISK #2");
    EXPECT_EQ(con_title(), "TALVEX DISK #2");
    // Called with the row alone, con_row_text gives all 80 columns.
    EXPECT_EQ(con_row_text(1), std::string(80, ' '));  // the screen is not touched
    con_use_script({});
    EXPECT_EQ(con_title(), "");
}

}  // namespace
