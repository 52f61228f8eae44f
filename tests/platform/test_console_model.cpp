// The screen model's semantics, through the scripted console: windows and window
// coordinates, ignored positions, control codes, wrapping and scrolling, clearing,
// attributes, saved rectangles, text information, keys and line input.
#include <gtest/gtest.h>

#include "console.h"
#include "console_cases.h"
#include "console_script.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class ScreenTable : public testing::TestWithParam<screen_case> {};

TEST_P(ScreenTable, LeavesTheScreenItShould) {
    const screen_case& c = GetParam();
    // A new session gives a blank screen and a fresh state, so a case does not depend on the one
    // run before it.
    con_use_script({});
    c.act();
    // Both columns are inclusive, hence the - 1: a text of 3 characters from column 5 is read from
    // columns 5 to 7.
    for (const expected_row& r : c.rows)
        EXPECT_EQ(con_row_text(r.row, r.from_col, r.from_col + static_cast<int>(r.text.size()) - 1), r.text)
            << "row " << r.row << " from column " << r.from_col << "\n" << con_dump();
    EXPECT_EQ(con_cursor_col(), c.cursor_col) << con_dump();
    EXPECT_EQ(con_cursor_row(), c.cursor_row) << con_dump();
    for (const expected_attr& a : c.attrs)
        EXPECT_EQ(con_cell(a.col, a.row).attr, a.attr) << "(" << a.col << ", " << a.row << ")\n" << con_dump();
}

INSTANTIATE_TEST_SUITE_P(Model, ScreenTable, testing::ValuesIn(console_screen_cases()),
                         [](const testing::TestParamInfo<screen_case>& param_info) { return std::string(param_info.param.name); });

/* ---- Attributes ---- */

TEST(ConsoleAttributes, WritesTakeTheCurrentAttributeAndSettersKeepTheOtherBits) {
    struct step {
        std::function<void()> set;
        int expected;
    };
    // The steps build on each other, so their order matters: each expected value is the one before
    // it with some bits replaced. Background 12 is 1100 in binary, of which 100 is kept, so 0x12
    // becomes 0x42; then 79 (0x4F) replaces the whole byte, and colour 0x74 changes only its low
    // half, giving 0x44.
    const step steps[] = {
        {[] {}, 0x07},
        {[] { con_set_color(14); }, 0x0E},
        {[] { con_set_background(1); }, 0x1E},
        {[] { con_set_color(15 + 128); }, 0x9F},  // blink comes with the colour
        {[] { con_set_color(2); }, 0x12},          // and goes with it
        {[] { con_set_background(12); }, 0x42},    // only 3 bits of background
        {[] { con_set_attr(79); }, 79},
        {[] { con_set_color(0x70 | 4); }, 0x44},   // background bits of a colour are ignored
    };
    con_use_script({});
    int col = 1;
    for (const step& s : steps) {
        s.set();
        EXPECT_EQ(con_text_info().attribute, s.expected) << "step " << col;
        // Each step writes one character, so col is at once the step's number and the column
        // written: step 1 puts A in column 1, step 8 puts H in column 8. Earlier cells are not
        // written again.
        con_put_char('A' + col - 1);
        EXPECT_EQ(con_cell(col, 1).attr, s.expected) << con_dump();
        ++col;
    }
}

/* ---- Text information ---- */

TEST(ConsoleTextInfo, FieldsAreInTheirOrderAndDescribeTheState) {
    // The fields are compared as raw bytes below, which works only if the structure has no
    // padding: 11 fields of one byte each.
    static_assert(sizeof(text_info) == 11);
    con_use_script({});
    con_window(10, 15, 70, 20);
    con_set_attr(79);
    con_goto(4, 2);
    text_info info = con_text_info();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&info);
    // The last two are the cursor in window coordinates, as given to con_goto: 4, 2 here, although
    // on the screen that is column 13, row 16.
    const unsigned char expected[11] = {10, 15, 70, 20, 79, normal_attribute, text_mode_c80, 25, 80, 4, 2};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(bytes[i], expected[i]) << "field " << i;
}

/* ---- Saved rectangles ---- */

TEST(ConsoleSavedRect, SavesCharacterThenAttributeRowByRowAndPutsBack) {
    con_use_script({});
    con_goto(20, 5);
    con_set_attr(0x1E);
    con_put_text("abc");
    con_goto(20, 6);
    con_set_attr(0x2F);
    con_put_text("def");
    std::vector<unsigned char> saved;
    // The texts start at column 20, so columns 21 and 22 hold the second and third letters of each
    // row. Two rows of two cells at two bytes a cell give the 8 bytes expected.
    con_save_rect(21, 5, 22, 6, saved);
    const std::vector<unsigned char> expected = {'b', 0x1E, 'c', 0x1E, 'e', 0x2F, 'f', 0x2F};
    EXPECT_EQ(saved, expected);

    con_window(1, 1, 80, 25);
    con_set_attr(0x70);
    // Everything is blanked with another attribute first, so that letters or 0x2F found afterwards
    // can only come from the restore. Columns 20 and 23, just outside the rectangle, must stay
    // blank.
    con_clear_window();
    con_window(50, 10, 60, 12);  // the rectangle is in screen coordinates, not the window's
    con_restore_rect(21, 5, 22, 6, saved);
    EXPECT_EQ(con_row_text(5, 20, 23), " bc ") << con_dump();
    EXPECT_EQ(con_row_text(6, 20, 23), " ef ") << con_dump();
    EXPECT_EQ(con_cell(22, 6).attr, 0x2F);
    EXPECT_EQ(con_cell(20, 6).attr, 0x70);
    // Setting the window put the cursor in its top left corner. con_cursor_col counts in screen
    // columns, so that is 50 and not 1.
    EXPECT_EQ(con_cursor_col(), 50);  // the cursor is not moved
}

TEST(ConsoleSavedRect, BadRectanglesAndShortBuffersChangeNothing) {
    con_use_script({});
    con_put_text("xyz");
    // The buffer starts filled to show that a refused save empties it and does not leave old bytes
    // behind.
    std::vector<unsigned char> saved = {1, 2, 3};
    con_save_rect(0, 1, 3, 1, saved);
    EXPECT_TRUE(saved.empty());
    // The left edge lies right of the right edge; the call before it fails on column 0, as columns
    // count from 1.
    con_save_rect(3, 1, 2, 1, saved);
    EXPECT_TRUE(saved.empty());
    con_restore_rect(1, 1, 3, 1, {'a', 7, 'b', 7});  // 2 cells for 3
    // 81 cells need 162 bytes and 200 are given, so it is column 81, beyond the screen, that makes
    // this call do nothing.
    con_restore_rect(1, 1, 81, 1, std::vector<unsigned char>(200, 'q'));
    EXPECT_EQ(con_row_text(1, 1, 3), "xyz");
}

/* ---- Keys ---- */

TEST(ConsoleKeys, ScriptNamesGiveTheirCodes) {
    const std::vector<int> expected = {'a', key_return, key_esc, 9, key_backspace, key_line_feed,
                                       script_ext(scan_up), script_ext(scan_down), script_ext(scan_left),
                                       script_ext(scan_right), script_ext(scan_pgup), script_ext(scan_pgdn),
                                       script_ext(scan_home), script_ext(scan_end), script_ext(scan_ins),
                                       script_ext(scan_del), script_ext(59), script_ext(68), script_break,
                                       '{', '}', 130, 0xC3};
    // An opening brace is written doubled, while a closing brace outside a name stands for itself.
    // The UTF-8 pair C3 A9 becomes the single code page 437 byte 130, and the lone C3 at the end,
    // which starts no complete character, is kept as it is.
    EXPECT_EQ(con_keys("a{Enter}{Esc}{Tab}{Bksp}{CtrlJ}{Up}{Down}{Left}{Right}{PgUp}{PgDn}{Home}{End}{Ins}{Del}"
                       "{F1}{F10}{Break}{{}\xC3\xA9\xC3"),
              expected);
    EXPECT_THROW(con_keys("{Nope}"), std::invalid_argument);
    EXPECT_THROW(con_keys("{Up"), std::invalid_argument);
}

TEST(ConsoleKeys, ExtendedKeyGivesZeroThenScanAndEchoShowsOnlyPlainKeys) {
    con_use_script(con_keys("x{PgDn}{Up}y\r"));
    EXPECT_EQ(con_get_key_echo(), 'x');
    EXPECT_EQ(con_get_key_echo(), 0);
    EXPECT_EQ(con_get_key_echo(), scan_pgdn);
    EXPECT_EQ(con_get_key(), 0);
    EXPECT_EQ(con_get_key_echo(), scan_up);  // a scan code is never echoed
    EXPECT_EQ(con_get_key(), 'y');           // not echoed
    EXPECT_EQ(con_get_key_echo(), key_return);
    EXPECT_EQ(con_row_text(1, 1, 3), "x  ") << con_dump();
    EXPECT_EQ(con_cursor_col(), 1);  // the echoed Return went to column 1
    // A script with no keys left throws instead of waiting, so a program that reads too much fails
    // its test and does not hang.
    EXPECT_THROW(con_get_key(), keys_exhausted);
}

// The programs' key call: an extended key is one code, above every byte, and one left
// half-read by the DOS call comes whole.
TEST(ConsoleKeys, ReadKeyGivesAnExtendedKeyAsOneCode) {
    con_use_script(con_keys("x{PgDn}{Up}{F12}y"));
    EXPECT_EQ(con_read_key_echo(), 'x');
    EXPECT_EQ(con_read_key_echo(), key_ext(scan_pgdn));  // not echoed
    // This takes only the leading 0 of Up. The next con_read_key must still return the full
    // extended code, not the bare scan code that is left.
    EXPECT_EQ(con_get_key(), 0);
    EXPECT_EQ(con_read_key(), key_ext(scan_up));
    EXPECT_EQ(con_read_key(), key_ext(scan_f12));
    EXPECT_EQ(con_read_key(), 'y');
    EXPECT_EQ(con_row_text(1, 1, 3), "x  ") << con_dump();
    EXPECT_THROW(con_read_key(), keys_exhausted);
}

// The hook runs before a key is taken, so it sees the screen as it stood while waiting. Down takes
// two reads but counts as one key and one wait. The fourth call, with 3 keys used, comes from the
// read that then finds the script empty.
TEST(ConsoleKeys, HookSeesEveryWaitWithTheKeysUsedSoFar) {
    std::vector<std::size_t> seen;
    std::vector<std::string> screens;
    con_use_script(con_keys("a{Down}b"), [&](std::size_t used) {
        seen.push_back(used);
        screens.push_back(con_row_text(1, 1, 2));
    });
    con_get_key_echo();
    con_get_key();
    con_get_key();  // the scan code: no wait
    con_get_key_echo();
    EXPECT_THROW(con_get_key(), keys_exhausted);
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(screens, (std::vector<std::string>{"  ", "a ", "a ", "ab"}));
    EXPECT_EQ(con_script_state().keys_used, 3u);
    EXPECT_EQ(con_script_state().keys_total, 3u);
}

/* ---- Line input ---- */

struct line_case {
    const char* name;
    std::string keys;
    std::size_t max;
    std::string line;     // what is returned
    std::string shown;    // row 3 from column 5
    // A screen column: input starts at column 5, so "abc" leaves the cursor at 8.
    int cursor_col;
    int bells;
};
// GoogleTest uses this overload to print the parameter, which gives the case's name in place of
// its raw contents.
void PrintTo(const line_case& c, std::ostream* os) { *os << c.name; }
class LineInput : public testing::TestWithParam<line_case> {};

TEST_P(LineInput, ReturnsTheLineAndShowsTheEcho) {
    const line_case& c = GetParam();
    con_use_script(con_keys(c.keys));
    con_goto(5, 3);
    con_set_attr(0x1E);
    EXPECT_EQ(con_read_line(c.max), c.line);
    // The last column is 4 + size because the first is 5. Trailing blanks in shown prove that
    // erased or refused characters left nothing on the screen.
    EXPECT_EQ(con_row_text(3, 5, 4 + static_cast<int>(c.shown.size())), c.shown) << con_dump();
    EXPECT_EQ(con_cursor_col(), c.cursor_col) << con_dump();
    EXPECT_EQ(con_cursor_row(), 3);
    EXPECT_EQ(con_bell_count(), c.bells);
    // An empty line writes no character, so there is no cell whose attribute could be checked.
    if (!c.line.empty()) {
        EXPECT_EQ(con_cell(5, 3).attr, 0x1E);
    }
}

// Each refused key rings once: with a maximum of 3, "abcdef" gives 3 bells and "abcd" gives 1,
// after which Backspace removes the c and x fits. Ignored keys ring no bell.
const line_case line_cases[] = {
    {"Plain", "abc{Enter}", 31, "abc", "abc ", 8, 0},
    {"CtrlJEnds", "ab{CtrlJ}", 31, "ab", "ab ", 7, 0},
    {"EmptyLine", "{Enter}", 31, "", " ", 5, 0},
    {"BackspaceTakesBack", "abc{Bksp}{Bksp}x{Enter}", 31, "ax", "ax  ", 7, 0},
    {"BackspaceOnEmptyDoesNothing", "{Bksp}{Bksp}a{Enter}", 31, "a", "a ", 6, 0},
    {"MaximumRefusesWithBell", "abcdef{Enter}", 3, "abc", "abc   ", 8, 3},
    {"RoomAgainAfterBackspace", "abcd{Bksp}x{Enter}", 3, "abx", "abx ", 8, 1},
    {"ZeroMaximumRefusesAll", "ab{Enter}", 0, "", "  ", 5, 2},
    {"ExtendedKeysAndControlCodesIgnored", "a{Up}{F1}{Esc}{Tab}b{Del}{Enter}", 31, "ab", "ab ", 7, 0},
    {"HighBytesKept", "\xC3\xA9\xC3\xA0{Enter}", 31, "\x82\x85", "\x82\x85", 7, 0},
};
INSTANTIATE_TEST_SUITE_P(Model, LineInput, testing::ValuesIn(line_cases),
                         [](const testing::TestParamInfo<line_case>& param_info) { return std::string(param_info.param.name); });

TEST(LineInputWrap, BackspaceGoesBackOverAWrappedLine) {
    con_use_script(con_keys("abcdefgh{Bksp}{Bksp}{Bksp}{Bksp}X{Enter}"));
    // The window is 5 columns wide, so "abcde" fills row 6 and "fgh" goes to row 7. The fourth
    // Backspace must step back to row 6 to erase the e. X then fills column 15 and the cursor
    // wraps to column 11 of row 7.
    con_window(11, 6, 15, 8);
    EXPECT_EQ(con_read_line(31), "abcdX");
    EXPECT_EQ(con_row_text(6, 11, 15), "abcdX") << con_dump();
    EXPECT_EQ(con_row_text(7, 11, 15), "     ") << con_dump();
    EXPECT_EQ(con_cursor_col(), 11);
    EXPECT_EQ(con_cursor_row(), 7);
}

TEST(LineInputEnd, RunningOutOfKeysEndsTheRead) {
    con_use_script(con_keys("abc"));
    EXPECT_THROW(con_read_line(10), keys_exhausted);
}

/* ---- Breaks and the program end ---- */

int handler_calls = 0;
// Nothing resets these two between tests, so each test that lets the handler run sets them itself.
int handler_result = 0;
int counting_handler() {
    ++handler_calls;
    // The letter marks on the screen when the handler ran in relation to other writes.
    con_put_text("B");
    return handler_result;
}

TEST(ConsoleBreak, HandlerReturningZeroEndsTheProgramWithStatusZero) {
    con_use_script(con_keys("a{Break}b"));
    con_set_break_handler(counting_handler);
    handler_calls = 0;
    handler_result = 0;
    EXPECT_EQ(con_get_key(), 'a');
    try {
        con_get_key();
        FAIL() << "the break did not end the program";
    } catch (const program_ended& e) {
        EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(handler_calls, 1);
    EXPECT_EQ(con_row_text(1, 1, 2), "B ");
}

TEST(ConsoleBreak, HandlerReturningNonZeroLetsTheWaitGoOn) {
    con_use_script(con_keys("{Break}b"));
    con_set_break_handler(counting_handler);
    handler_calls = 0;
    handler_result = 1;
    EXPECT_EQ(con_get_key(), 'b');
    EXPECT_EQ(handler_calls, 1);
}

TEST(ConsoleBreak, RaisedBreakRunsAtTheNextConsoleCall) {
    con_use_script({});
    con_set_break_handler(counting_handler);
    handler_calls = 0;
    handler_result = 1;
    // Raising only notes the break; the handler waits for the next console call, so the count is
    // still 0 here.
    con_raise_break();
    EXPECT_EQ(handler_calls, 0);
    con_put_char('x');
    EXPECT_EQ(handler_calls, 1);
    EXPECT_EQ(con_row_text(1, 1, 3), "Bx ");  // the handler ran before the write
    // The break was used up by the write, so a further check must not run the handler a second
    // time.
    con_check_break();
    EXPECT_EQ(handler_calls, 1);
}

TEST(ConsoleBreak, BreakRaisedByTheHookRunsBeforeTheKeyIsTaken) {
    handler_calls = 0;
    handler_result = 0;
    con_use_script(con_keys("ab"), [](std::size_t used) {
        // One key used means the second wait, before b is taken. The break must win there, which
        // is why keys_used stays at 1.
        if (used == 1) con_raise_break();
    });
    // The handler is set after con_use_script, since a new session drops it.
    con_set_break_handler(counting_handler);
    EXPECT_EQ(con_get_key(), 'a');
    EXPECT_THROW(con_get_key(), program_ended);
    EXPECT_EQ(con_script_state().keys_used, 1u);
}

TEST(ConsoleBreak, WithoutHandlerABreakEndsTheProgram) {
    con_use_script(con_keys("{Break}a"));
    try {
        con_get_key();
        FAIL() << "the break did not end the program";
    } catch (const program_ended& e) {
        // Differs from the 0 of a handler that ends the program, so the caller can tell the two
        // ends apart.
        EXPECT_EQ(e.code, 130);
    }
}

TEST(ConsoleBreak, NewSessionForgetsHandlerAndPendingBreak) {
    con_use_script({});
    con_set_break_handler(counting_handler);
    con_raise_break();
    // Both the handler and the raised break must be gone: if either survived, the read below would
    // run the handler or end the program before giving a.
    con_use_script(con_keys("a"));
    handler_calls = 0;
    EXPECT_EQ(con_get_key(), 'a');
    EXPECT_EQ(handler_calls, 0);
}

TEST(ConsoleExit, PlatformExitEndsAScriptedRun) {
    con_use_script({});
    try {
        platform_exit(3);
    } catch (const program_ended& e) {
        EXPECT_EQ(e.code, 3);
    }
}

TEST(ConsoleDump, ShowsRowsNumberedWithAttributesWhereTheyDiffer) {
    con_use_script({});
    con_goto(1, 2);
    con_set_attr(0x1E);
    con_put_text("\xC9\xCD");
    std::string dump = con_dump();
    EXPECT_NE(dump.find(" 2|╔═ "), std::string::npos) << dump;
    // Equal neighbouring attributes are joined into runs: two cells of 1E, then the rest of the
    // row in 07.
    EXPECT_NE(dump.find("   attr 1-2:1E 3-80:07\n"), std::string::npos) << dump;
    EXPECT_EQ(dump.find(" 3|    ") == std::string::npos, false) << dump;
    // The search starts at row 3, so it skips the line of row 2 and shows that rows left in the
    // normal attribute get none.
    EXPECT_EQ(dump.find("attr", dump.find(" 3|")), std::string::npos) << dump;
}

TEST(ConsoleReset, UseScriptResetsScreenAndState) {
    con_use_script(con_keys("{Up}"));
    con_window(5, 5, 10, 10);
    con_set_attr(0x4F);
    con_clear_window();
    con_bell();
    // Stops in the middle of a key on purpose: the new session must drop the pending scan code, or
    // the last read would return it in place of z.
    con_get_key();  // 0, the scan code is left unread
    con_use_script(con_keys("z"));
    EXPECT_EQ(con_cell(5, 5).ch, ' ');
    EXPECT_EQ(con_cell(5, 5).attr, normal_attribute);
    text_info info = con_text_info();
    EXPECT_EQ(info.winleft, 1);
    EXPECT_EQ(info.winbottom, 25);
    EXPECT_EQ(info.attribute, normal_attribute);
    EXPECT_EQ(info.curx, 1);
    EXPECT_EQ(con_bell_count(), 0);
    EXPECT_EQ(con_get_key(), 'z');
}

}  // namespace
