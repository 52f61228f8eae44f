// The decoder of the terminal's key bytes, on byte strings: every family's forms of the
// special keys, with Shift, Ctrl and Alt; sequences nobody names dropped whole; a lone
// Esc; characters in UTF-8 and in a plain locale.
#include <gtest/gtest.h>

#include "console.h"
#include "terminal.h"

#include <string>
#include <vector>

namespace {

// The keys of a byte string read whole, the way the key wait reads them (the bytes that
// wait for more are taken as complete once nothing else comes), as "0,scan" or "code".
std::string keys_of(const std::string& bytes, const terminal_keyboard& keyboard = {}) {
    std::string out;
    std::string rest = bytes;
    while (!rest.empty()) {
        // Length 0 asks for more bytes. None will come here, so the second call, with true, makes
        // the decoder settle for what it has: a lone Esc gives length 0 first, then length 1.
        decoded_key d = terminal_decode(rest, false, keyboard);
        if (d.length == 0) d = terminal_decode(rest, true, keyboard);
        // A length of 0 would loop forever, and erase would quietly clamp one past the end, so
        // both stop here with a marker that no expected string contains.
        if (d.length == 0 || d.length > rest.size()) return out + "<stuck>";
        // Keys from key_ext_base up print as 0 and the scan code, lower ones as the character
        // code. A negative key prints nothing, yet its bytes are still consumed below; that is how
        // a dropped sequence leaves no trace.
        if (d.key >= key_ext_base)
            out += "0," + std::to_string(d.key - key_ext_base) + " ";
        else if (d.key >= 0)
            out += std::to_string(d.key) + " ";
        rest.erase(0, d.length);
    }
    return out;
}

// Must match the spelling in keys_of, trailing blank included, so that expected strings can be
// joined: "97 " + ext(scan_pgdn) + "98 ".
std::string ext(int scan) { return "0," + std::to_string(scan) + " "; }

struct key_case {
    // Also becomes the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // A std::string and not a char pointer, because one case holds a NUL byte.
    std::string bytes;
    std::string keys;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside key_case; it prints
// the name instead of the raw object.
void PrintTo(const key_case& c, std::ostream* os) { *os << c.name; }

class SequenceTable : public testing::TestWithParam<key_case> {};

TEST_P(SequenceTable, GivesTheDosKey) {
    const key_case& c = GetParam();
    EXPECT_EQ(keys_of(c.bytes), c.keys) << c.name;
}

// Kept apart from the text after it, since a hex escape takes in every hex digit that follows:
// "\x1bax" would not be Esc, a, x. It must also stay defined above the table, which uses it during
// static initialization.
const std::string esc = "\x1b";

// In the xterm forms the number after the semicolon is the modifier: 2 Shift, 3 Alt, 5 Ctrl. F1 to
// F10 have consecutive scan codes in each group, so F4 is scan_f1 + 3, while F11 and F12 lie
// elsewhere. Most dropped sequences are followed by x, so the result "120 " proves both that
// nothing leaked and that the next key survived. Esc Esc x gives one 27 because the second Esc
// pairs with x as a dropped Alt letter.
const key_case sequence_cases[] = {
    // The arrows: normal mode, application mode (SS3), and with modifiers.
    {"UpCsi", esc + "[A", ext(scan_up)},
    {"DownSs3", esc + "OB", ext(scan_down)},
    {"RightCsi", esc + "[C", ext(scan_right)},
    {"LeftSs3", esc + "OD", ext(scan_left)},
    {"CtrlLeftXterm", esc + "[1;5D", ext(scan_ctrl_left)},
    {"CtrlRightXterm", esc + "[1;5C", ext(scan_ctrl_right)},
    {"ShiftUpIsUp", esc + "[1;2A", ext(scan_up)},
    {"AltDownXterm", esc + "[1;3B", ext(scan_alt_down)},
    {"CtrlUpXterm", esc + "[1;5A", ext(scan_ctrl_up)},
    {"ShiftLeftRxvt", esc + "[d", ext(scan_left)},
    {"CtrlRightRxvt", esc + "Oc", ext(scan_ctrl_right)},
    {"AltUpRxvt", esc + esc + "[A", ext(scan_alt_up)},
    {"CtrlLeftOldXterm", esc + "[5D", ext(scan_ctrl_left)},
    // Home and End in every form.
    {"HomeXterm", esc + "[H", ext(scan_home)},
    {"HomeSs3", esc + "OH", ext(scan_home)},
    {"HomeVt220", esc + "[1~", ext(scan_home)},
    {"HomeRxvt", esc + "[7~", ext(scan_home)},
    {"EndXterm", esc + "[F", ext(scan_end)},
    {"EndSs3", esc + "OF", ext(scan_end)},
    {"EndVt220", esc + "[4~", ext(scan_end)},
    {"EndRxvt", esc + "[8~", ext(scan_end)},
    {"CtrlHomeXterm", esc + "[1;5H", ext(scan_ctrl_home)},
    {"CtrlEndXterm", esc + "[1;5F", ext(scan_ctrl_end)},
    {"CtrlHomeRxvt", esc + "[7^", ext(scan_ctrl_home)},
    {"CtrlEndRxvt", esc + "[8^", ext(scan_ctrl_end)},
    {"CtrlHomeVt220Form", esc + "[1;5~", ext(scan_ctrl_home)},
    // The editing keypad.
    {"Ins", esc + "[2~", ext(scan_ins)},
    {"Del", esc + "[3~", ext(scan_del)},
    {"PgUp", esc + "[5~", ext(scan_pgup)},
    {"PgDn", esc + "[6~", ext(scan_pgdn)},
    {"CtrlPgUpXterm", esc + "[5;5~", ext(scan_ctrl_pgup)},
    {"CtrlPgDnXterm", esc + "[6;5~", ext(scan_ctrl_pgdn)},
    {"CtrlPgUpRxvt", esc + "[5^", ext(scan_ctrl_pgup)},
    {"ShiftInsRxvt", esc + "[2$", ext(scan_ins)},
    {"CtrlDelXterm", esc + "[3;5~", ext(scan_ctrl_del)},
    // Function keys: xterm/VT100 SS3, VT220 and rxvt numbers, the Linux console's form.
    {"F1Ss3", esc + "OP", ext(scan_f1)},
    {"F4Ss3", esc + "OS", ext(scan_f1 + 3)},
    {"F1Vt220", esc + "[11~", ext(scan_f1)},
    {"F5", esc + "[15~", ext(scan_f1 + 4)},
    {"F6", esc + "[17~", ext(scan_f1 + 5)},
    {"F10", esc + "[21~", ext(scan_f1 + 9)},
    {"F11", esc + "[23~", ext(scan_f11)},
    {"F12", esc + "[24~", ext(scan_f12)},
    {"F1Linux", esc + "[[A", ext(scan_f1)},
    {"F5Linux", esc + "[[E", ext(scan_f1 + 4)},
    {"ShiftF1Xterm", esc + "[1;2P", ext(scan_shift_f1)},
    {"ShiftF3Xterm", esc + "[1;2R", ext(scan_shift_f3)},
    {"ShiftF3OldXterm", esc + "O2R", ext(scan_shift_f3)},
    {"CtrlF1Xterm", esc + "[1;5P", ext(scan_ctrl_f1)},
    {"AltF4Xterm", esc + "[1;3S", ext(scan_alt_f1 + 3)},
    {"ShiftF5Xterm", esc + "[15;2~", ext(scan_shift_f1 + 4)},
    {"CtrlF10Xterm", esc + "[21;5~", ext(scan_ctrl_f1 + 9)},
    {"AltF10Xterm", esc + "[21;3~", ext(scan_alt_f1 + 9)},
    {"ShiftF12Xterm", esc + "[24;2~", ext(scan_shift_f11 + 1)},
    {"CtrlF11Xterm", esc + "[23;5~", ext(scan_ctrl_f11)},
    {"ShiftF1Vt220", esc + "[25~", ext(scan_shift_f1)},
    {"ShiftF8Vt220", esc + "[34~", ext(scan_shift_f1 + 7)},
    {"CtrlF3Rxvt", esc + "[13^", ext(scan_ctrl_f1 + 2)},
    {"ShiftTab", esc + "[Z", ext(scan_back_tab)},
    // The keypad in application mode gives its characters.
    {"KeypadEnter", esc + "OM", "13 "},
    {"KeypadDigit", esc + "Oq", "49 "},
    {"KeypadPlus", esc + "Ok", "43 "},
    // Sequences nobody names are dropped whole: no Esc, no letters.
    {"UnknownCsiDropped", esc + "[99~x", "120 "},
    {"UnknownFinalDropped", esc + "[1;5Yx", "120 "},
    {"FocusEventDropped", esc + "[Ix", "120 "},
    {"PrivateMarkerDropped", esc + "[<0;10;5Mx", "120 "},
    {"IntermediateDropped", esc + "[1 qx", "120 "},
    {"KeypadFiveDropped", esc + "[Ex", "120 "},
    {"AltLetterDropped", esc + "ax", "120 "},
    {"CutByAControlCode", esc + "[1;\r", "13 "},
    {"OverlongDropped", esc + "[" + std::string(40, '1') + "~x", "120 "},
    {"CutAtTheEndDropped", "a" + esc + "[1;5", "97 "},
    // Esc on its own, twice, and before a sequence of its own.
    {"LoneEsc", esc, "27 "},
    {"EscEsc", esc + esc, "27 27 "},
    {"EscBeforeEscSequenceLetter", esc + esc + "x", "27 "},
    // Plain keys beside sequences.
    {"CharactersAroundASequence", "a" + esc + "[6~b", "97 " + ext(scan_pgdn) + "98 "},
    {"TwoSequencesInOneRead", esc + "[A" + esc + "OB", ext(scan_up) + ext(scan_down)},
    {"DeleteIsBackspace", "\x7f", "8 "},
    {"NulIgnored", std::string(1, '\0') + "a", "97 "},
    {"Utf8Character", "\xc3\xa9", "130 "},
    {"Utf8WithoutCp437Ignored", "\xe2\x82\xac" "a", "97 "},
    {"StrayContinuationDropped", "\xa9" "a", "97 "},
};

INSTANTIATE_TEST_SUITE_P(Terminal, SequenceTable, testing::ValuesIn(sequence_cases),
                         [](const testing::TestParamInfo<key_case>& param_info) { return std::string(param_info.param.name); });

TEST(TerminalSequences, StartOfASequenceWaitsForMore) {
    terminal_keyboard keyboard;
    // The elements must share one type for the braced list to be deduced, hence the explicit
    // std::string around the lead byte of a two-byte UTF-8 character.
    for (const std::string& start : {esc, esc + "[", esc + "[1", esc + "[1;5", esc + "O", esc + "[[", esc + esc,
                                     esc + esc + "[", std::string("\xc3")}) {
        SCOPED_TRACE(start);
        EXPECT_EQ(terminal_decode(start, false, keyboard).length, 0u);
        decoded_key d = terminal_decode(start, true, keyboard);
        // Even a cut sequence must consume something once no more is coming, or a caller looping
        // on the length would never finish.
        EXPECT_GT(d.length, 0u);
    }
    decoded_key lone = terminal_decode(esc, true, keyboard);
    EXPECT_EQ(lone.length, 1u);
    EXPECT_EQ(lone.key, key_esc);
}

// The same number names keys two apart: 25 is Shift-F3 with the rxvt flag and Shift-F1 without it,
// and 34 is Shift-F10 instead of Shift-F8.
TEST(TerminalSequences, RxvtAndTheLinuxConsoleCountTheShiftedFunctionKeysFromF3) {
    terminal_keyboard rxvt;
    rxvt.rxvt = true;
    EXPECT_EQ(keys_of(esc + "[25~", rxvt), ext(scan_shift_f3));
    EXPECT_EQ(keys_of(esc + "[34~", rxvt), ext(scan_shift_f1 + 9));
    EXPECT_EQ(keys_of(esc + "[23$", rxvt), ext(scan_shift_f11));
    EXPECT_EQ(keys_of(esc + "[25~"), ext(scan_shift_f1));  // VT220
}

// Results are code page 437 codes: Latin-1 0xE9 gives 130, as the UTF-8 form of the same letter
// does in the table, and 0xFC gives 129. Read as UTF-8, 0xE9 would start a three-byte character.
TEST(TerminalSequences, PlainLocaleTakesBytesAsLatin1) {
    terminal_keyboard plain;
    plain.utf8 = false;
    EXPECT_EQ(keys_of("\xe9", plain), "130 ");
    EXPECT_EQ(keys_of("a\xe9" "b\xfc", plain), "97 130 98 129 ");  // no UTF-8 sequences
}

TEST(TerminalSequences, TerminfoNamesKeysTheFormsDoNotKnow) {
    terminal_keyboard keyboard;
    // With the default keyboard the table expects Esc [99~ to be dropped; naming it here must turn
    // the same bytes into F3.
    keyboard.named = {{esc + "A", key_ext(scan_up)},          // VT52 style
                      {esc + "[99~", key_ext(scan_f1 + 2)},   // a number no family uses
                      {esc + "Pq", key_ext(scan_f1)}};
    EXPECT_EQ(keys_of(esc + "A", keyboard), ext(scan_up));
    EXPECT_EQ(keys_of(esc + "[99~", keyboard), ext(scan_f1 + 2));
    EXPECT_EQ(keys_of(esc + "Pq", keyboard), ext(scan_f1));
    // Calls the decoder directly because keys_of would retry with true and hide the wait. Esc P is
    // a prefix of the named Esc Pq, so it may not be dropped yet.
    EXPECT_EQ(terminal_decode(esc + "P", false, keyboard).length, 0u) << "may still become a named key";
    EXPECT_EQ(keys_of(esc + "[A", keyboard), ext(scan_up)) << "the known forms come first";
}

}  // namespace
