// The screen model cases shared by the tests of both back ends (see console_cases.h).
#include "console_cases.h"

#include "console.h"

namespace {

// A window of 5 columns by 3 rows at screen (11, 6)-(15, 8).
void small_window() { con_window(11, 6, 15, 8); }

}  // namespace

// The table is built on the first call and shared after that; an act runs only when a test calls
// it. Names must stay unique, because console_probe picks a case by name. Mind the order of
// numbers: expected texts give the row first, the cursor and attributes the column first.
const std::vector<screen_case>& console_screen_cases() {
    static const std::vector<screen_case> cases = {
    {"WriteAtStart", [] { con_put_text("Hello"); }, {{1, 1, "Hello "}}, 6, 1},
    {"GotoIsWindowCoordinates",
     [] { small_window(); con_goto(2, 3); con_put_text("ab"); },
     {{8, 11, " ab  "}}, 14, 8},
    {"WindowPutsCursorAtItsCorner", [] { small_window(); }, {}, 11, 6},
    {"GotoOutsideWindowIgnored",
     [] { small_window(); con_goto(2, 2); con_goto(6, 1); con_goto(1, 4); con_goto(0, 1); con_goto(1, 0); },
     {}, 12, 7},
    {"InvalidWindowsIgnored",
     [] {
         // The cursor is moved off the corner first, to screen (13, 7), because an accepted window
         // would put it at its own corner and so show up.
         small_window();
         con_goto(3, 2);
         // Each call breaks one rule: left below 1, right past 80, bottom past 25, left beyond
         // right, top below bottom.
         con_window(0, 1, 10, 10);
         con_window(1, 1, 81, 10);
         con_window(1, 1, 10, 26);
         con_window(10, 5, 9, 6);
         con_window(10, 5, 12, 4);
     },
     {}, 13, 7},
    {"OneCellWindowIsValid", [] { con_goto(3, 3); con_window(80, 25, 80, 25); }, {}, 80, 25},
    {"BellWritesNothing", [] { con_put_text("a\ab"); }, {{1, 1, "ab "}}, 3, 1},
    {"BackspaceGoesBackAndOverwrites", [] { con_put_text("abc\b\bX"); }, {{1, 1, "aXc"}}, 3, 1},
    {"BackspaceStopsAtWindowLeft",
     [] { small_window(); con_put_text("\b\b\bZ"); }, {{6, 10, " Z"}}, 12, 6},
    {"LineFeedKeepsColumn", [] { con_put_text("ab\ncd"); }, {{1, 1, "ab  "}, {2, 1, "  cd"}}, 5, 2},
    {"CarriageReturnToColumnOne", [] { con_put_text("abc\rX"); }, {{1, 1, "Xbc"}}, 2, 1},
    {"CrLfStartsNextRow", [] { con_put_text("ab\r\ncd"); }, {{2, 1, "cd"}}, 3, 2},
    {"WrapAtWindowRight",
     [] { small_window(); con_put_text("abcdefg"); },
     {{6, 10, " abcde "}, {7, 10, " fg   "}}, 13, 7},
    {"WriteInLastColumnWrapsAtOnce",
     [] { small_window(); con_put_text("abcde"); }, {{6, 11, "abcde"}}, 11, 7},
    {"ScrollInsideWindowOnly",
     [] {
         // The 17 characters fill three rows of five and leave two. The last 3 wraps at once and
         // scrolls 11111 out of the window; row 5 above it must keep its text and not receive the
         // lost row.
         con_goto(1, 5);
         con_put_text("keep");
         small_window();
         con_put_text("11111222223333344");
     },
     {{5, 1, "keep"}, {5, 11, "     "}, {6, 11, "22222"}, {7, 11, "33333"}, {8, 11, "44   "}, {9, 11, "     "}},
     13, 8},
    {"LineFeedOnLastRowScrolls",
     [] { small_window(); con_put_text("a\n\n\nb"); },
     {{5, 11, "     "}, {6, 11, "     "}, {7, 11, "     "}, {8, 11, " b   "}}, 13, 8},
    {"WholeScreenScrolls",
     [] {
         // The line feed on row 25 moves "last" up to row 24 and drops "top"; the cursor keeps
         // column 5.
         con_put_text("top");
         con_goto(1, 25);
         con_put_text("last\n");
     },
     {{1, 1, "   "}, {24, 1, "last"}, {25, 1, "    "}}, 5, 25},
    {"BottomRightCellScrollsTheScreen",
     [] { con_goto(80, 25); con_put_char('z'); }, {{24, 80, "z"}, {25, 80, " "}}, 1, 25},
    {"ClearEolFromCursorToWindowRight",
     [] {
         // The x's on row 1 lie outside the window, so they show whether clearing strays. In the
         // window c, d and e go, and the cursor stays at column 3, which is screen column 13.
         con_put_text(std::string(80, 'x'));
         small_window();
         con_goto(1, 1);
         con_put_text("abcde");
         con_goto(3, 1);
         con_clear_eol();
     },
     {{1, 1, "xxxxxxxxxxxxxxxx"}, {6, 10, " ab   "}}, 13, 6},
    {"ClearWindowBlanksOnlyWindow",
     [] {
         // Rows 1 to 10 are filled, so the window has a border of # on every side to check.
         // Clearing also brings the cursor back from (13, 8) to the corner (11, 6).
         for (int i = 0; i < 10; ++i) con_put_text(std::string(80, '#'));
         small_window();
         con_goto(3, 3);
         con_clear_window();
     },
     {{5, 10, "#######"}, {6, 10, "#     #"}, {8, 10, "#     #"}, {9, 10, "#######"}}, 11, 6},
    {"TextModeClearsAndResets",
     [] {
         // With the small window still in force, "ok" would land at (11, 6) instead of (1, 1).
         con_put_text("junk");
         small_window();
         con_set_attr(0x1E);
         con_text_mode();
         con_put_text("ok");
     },
     {{1, 1, "ok  "}}, 3, 1},
    {"PrintfFormats",
     [] { con_printf("%15s%s\n\r%d K", " ", "Usage", 40000); },
     {{1, 1, std::string(15, ' ') + "Usage"}, {2, 1, "40000 K"}}, 8, 2},
    {"UsageTextLinesBelowCursor",
     [] {
         // Three line feeds lead from row 2 to row 5, and the carriage returns undo the starting
         // column 5. The padded blank fills 15 columns, so the text starts at 16; the 22
         // characters of the example then end with the cursor at 38.
         con_goto(5, 2);
         con_printf("\n\r\n\r\n\r%15s%s\n\r", " ", "Usage: INSTALL {source drive} {destination drive}");
         con_printf("\n\r%15s%s", " ", "Example: INSTALL A: C:");
     },
     {{5, 16, "Usage: INSTALL"}, {7, 16, "Example: INSTALL A: C:"}}, 38, 7},
    {"HighBytesAreShown", [] { con_put_text("\xC9\xCD\xBB\x18\x19"); }, {{1, 1, "\xC9\xCD\xBB\x18\x19"}}, 6, 1},
    {"ClearAndScrollInCurrentAttribute",
     [] {
         // The line feed on the last row scrolls the window, and attributes move with their text:
         // cell (5, 1) was cleared to 0x4F but ends as 0x1E, brought up from row 2. The new bottom
         // row takes the current 0x4F.
         con_window(1, 1, 10, 2);
         con_set_attr(0x1E);
         con_clear_window();
         con_set_attr(0x4F);
         con_goto(5, 1);
         con_clear_eol();
         con_goto(1, 2);
         con_put_text("ab\n");
     },
     {{1, 1, "ab        "}, {2, 1, "          "}}, 3, 2,
     {{1, 1, 0x4F}, {5, 1, 0x1E}, {1, 2, 0x4F}, {10, 2, 0x4F}, {11, 1, normal_attribute}}},
    {"ColoursOfWrites",
     [] {
         // Background 1 and colour 14 combine to 0x1E. Colour 15 + 128 keeps that background and
         // sets the top bit, giving 0x9F, while con_set_attr replaces the whole attribute.
         con_set_color(14);
         con_set_background(1);
         con_put_char('a');
         con_set_color(15 + 128);
         con_put_char('b');
         con_set_attr(79);
         con_put_char('c');
         con_set_attr(32);
         con_put_char('d');
     },
     {{1, 1, "abcd"}}, 5, 1, {{1, 1, 0x1E}, {2, 1, 0x9F}, {3, 1, 79}, {4, 1, 32}, {5, 1, normal_attribute}}},
    };
    return cases;
}
