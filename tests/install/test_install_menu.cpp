// The command line, the menu screen and its keys, the end after "Q" and the break.
#include "install_fixture.h"

#include "console.h"

#include <array>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

using prompts = std::vector<std::string>;

// Adds nothing to the fixture; it gives the tests without parameters a suite name of their own.
struct Menu : install_fixture {};

/* ---- The menu screen, cell by cell ---- */

struct expected_screen {
    // Indexed [row][col] with the screen's own numbers, rows 1 to 25 and columns 1 to 80; row 0
    // and column 0 stay unused, hence 26 by 81.
    std::array<std::array<unsigned char, 81>, 26> ch{};
    std::array<std::array<unsigned char, 81>, 26> attr{};
    // All four bounds are inclusive and nothing checks them, so callers must stay within 80 by 25.
    // A later fill replaces both character and attribute of an earlier one.
    void fill(int left, int top, int right, int bottom, unsigned char c, unsigned char a) {
        for (int row = top; row <= bottom; ++row)
            for (int col = left; col <= right; ++col) {
                ch[row][col] = c;
                attr[row][col] = a;
            }
    }
    // Sets characters only: the attribute comes from the fill beneath, so the window has to be
    // filled before its texts are placed. The column comes first here, the reverse of the array
    // order.
    void text(int col, int row, const std::string& t) {
        for (std::size_t k = 0; k < t.size(); ++k) ch[row][col + k] = static_cast<unsigned char>(t[k]);
    }
};

// Builds the screen in layers from back to front, so the order of the calls is part of the result:
// each layer hides what it covers of those before it.
expected_screen menu_screen() {
    expected_screen s;
    s.fill(1, 1, 80, 25, ' ', 7);    // as the mode change left it
    s.fill(1, 1, 79, 24, ' ', 31);   // the screen
    // The window laid over this hides most of it. What still shows is columns 6 and 7 of rows 3 to
    // 24, and row 24 as far as column 70.
    s.fill(6, 3, 70, 24, ' ', 15);   // the shadow
    s.fill(8, 2, 72, 23, ' ', 31);   // the menu window
    // The double frame: columns 8 to 71, rows 2 to 23; column 72 stays blank.
    s.fill(9, 2, 70, 2, 205, 31);
    s.fill(9, 23, 70, 23, 205, 31);
    s.fill(8, 3, 8, 22, 186, 31);
    s.fill(71, 3, 71, 22, 186, 31);
    s.fill(8, 2, 8, 2, 201, 31);
    s.fill(71, 2, 71, 2, 187, 31);
    s.fill(8, 23, 8, 23, 200, 31);
    s.fill(71, 23, 71, 23, 188, 31);
    s.text(35, 4, "TALVEX");
    s.text(31, 7, "Installation Menu");
    s.text(22, 9, "Select One of the Following Options");
    // The option lines as the users know them, written out here rather than taken from
    // the table the program draws them from.
    const char* const option_lines[] = {
        "A  -  Install TALVEX Program Files",       "B  -  Install VARNOCK Programs",
        "C  -  Install CATALOG",                    "D  -  Install 300lb Sample Specification",
        "E  -  Install 600lb Sample Specification", "F  -  Install TALVEX Template Drawings",
    };
    // The lines land on rows 11 to 16. The bound 6 has to follow the length of option_lines.
    for (int row = 0; row < 6; ++row) s.text(25, 11 + row, option_lines[row]);
    s.text(25, 18, "Q  -  Quit");
    // 32 characters with the closing blank, so the text fills columns 25 to 56 and the key is
    // awaited at column 57, where the tests expect the cursor.
    s.text(25, 20, "Type one of the letters listed: ");
    return s;
}

void expect_screen(const expected_screen& s) {
    // Both loops stop at the fifth wrong cell, so a shifted screen doesn't report up to 2000
    // failures; the dump after them shows the whole picture once.
    int wrong = 0;
    for (int row = 1; row <= 25 && wrong < 5; ++row)
        for (int col = 1; col <= 80 && wrong < 5; ++col) {
            const screen_cell cell = con_cell(col, row);
            if (cell.ch != s.ch[row][col] || cell.attr != s.attr[row][col]) {
                ++wrong;
                // The casts make the codes print as numbers; an unsigned char would be streamed as
                // a raw character.
                ADD_FAILURE() << "cell (" << col << ", " << row << "): " << int(cell.ch) << "/"
                              << int(cell.attr) << ", expected " << int(s.ch[row][col]) << "/"
                              << int(s.attr[row][col]);
            }
        }
    if (wrong) ADD_FAILURE() << con_dump();
}

TEST_F(Menu, IsDrawnCellByCellWithFrameShadowAndTexts) {
    const expected_screen want = menu_screen();
    // The screen can only be compared inside the hook, since Q clears it before run returns. The
    // count proves that the hook ran; without it a menu that never waited would pass unchecked.
    int waits = 0;
    on_prompt = [&](const std::string&) {
        ++waits;
        expect_screen(want);
        EXPECT_EQ(con_cursor_col(), 57);
        EXPECT_EQ(con_cursor_row(), 20);
    };
    EXPECT_EQ(run({}, "Q"), 0);
    EXPECT_EQ(waits, 1);
}

TEST_F(Menu, IsDrawnAgainInFullAfterAnOption) {
    const expected_screen want = menu_screen();
    // The hook also runs at the drive and directory prompts, where the screen differs, so only the
    // waits at the menu are compared: one before option E and one after it.
    on_prompt = [&](const std::string& prompt) {
        if (prompt == "menu") expect_screen(want);
    };
    insert("SPECS");
    EXPECT_EQ(run({}, "E{Enter}{Enter}{Enter}Q"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:", "directory: C:\\600", "menu"}));
}

/* ---- Menu keys ---- */

struct menu_key_case {
    std::string name;
    std::string keys;
    // One wait for each key, the final Q included: "G1{Esc}{Enter} zQ" is seven keys, the blank
    // among them. An extended key counts once, so three of them and q make 4.
    std::size_t menu_waits;  // key waits at the menu before the program ends
};
// A case prints as its name (in the test listing and in failure messages), not as
// the bytes of the struct.
void PrintTo(const menu_key_case& c, std::ostream* os) { *os << c.name; }

class MenuKeys : public install_fixture, public ::testing::WithParamInterface<menu_key_case> {};

// Refused keys are erased and the menu waits again; only Q (or q) ends it. Extended
// keys are taken whole: PgDn sends scan code 81, the code of "Q", and F7 sends 65, "A".
TEST_P(MenuKeys, RefusedKeysAreErasedAndOnlyQuitEnds) {
    const menu_key_case& c = GetParam();
    on_prompt = [&](const std::string&) {
        // At each wait after the first, this cell would still hold the echo of the refused key if
        // it had not been erased.
        EXPECT_EQ(con_cell(57, 20).ch, ' ');
        EXPECT_EQ(con_cursor_col(), 57);
    };
    EXPECT_EQ(run({}, c.keys), 0);
    // The list holds nothing but "menu", so a refused key that started an option would show up
    // here as a drive prompt.
    EXPECT_EQ(seen, prompts(c.menu_waits, "menu"));
}

// The last argument names each test after its case; GoogleTest needs these names unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeys,
    ::testing::Values(menu_key_case{"UpperQ", "Q", 1}, menu_key_case{"LowerQ", "q", 1},
                      menu_key_case{"OthersRefused", "G1{Esc}{Enter} zQ", 7},
                      menu_key_case{"ExtendedKeysRefused", "{PgDn}{F7}{F9}q", 4}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(Menu, LowerCaseOptionLettersChooseTheirOptions) {
    insert("SPECS");
    // Option b takes one {Enter} fewer than e, because the source drive was settled by the first
    // option and is not asked for again.
    EXPECT_EQ(run({}, "e{Enter}{Enter}{Enter}b{Enter}{Enter}q"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:", "directory: C:\\600",
                             "menu", "destination drive: C:", "directory: C:\\SPECS", "menu"}));
    file_set want = expected_install('E');
    // merge keeps the entry already there when a path occurs twice; the options write to 600 and
    // SPECS, so no path clashes.
    want.merge(expected_install('B'));
    EXPECT_EQ(host_tree(c_dir), want);
}

/* ---- The end ---- */

TEST_F(Menu, QuitLeavesTheScreenBlackWithTheCursorTopLeft) {
    EXPECT_EQ(run({}, "Q"), 0);
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            const screen_cell cell = con_cell(col, row);
            ASSERT_EQ(cell.ch, ' ') << col << ", " << row;
            // The closing clear covers columns 1 to 79 of rows 1 to 24; column 80 and row 25 keep
            // attribute 7 from the mode change.
            ASSERT_EQ(cell.attr, col == 80 || row == 25 ? 7 : 15) << col << ", " << row;
        }
    EXPECT_EQ(con_cursor_col(), 1);
    EXPECT_EQ(con_cursor_row(), 1);
}

struct break_case {
    std::string name;
    std::string keys;  // a {Break} somewhere
};
void PrintTo(const break_case& c, std::ostream* os) { *os << c.name; }

class Breaks : public install_fixture, public ::testing::WithParamInterface<break_case> {};

TEST_P(Breaks, ClearTheScreenAndEndWithStatusZero) {
    insert("SPECS");
    // A regular file where the directory should go makes the copy fail, which brings up the dialog
    // that the AtACopyFailure case breaks out of. The other cases end before any copy.
    write_file(c_dir + "/SPECS", "in the way");
    EXPECT_EQ(run({}, GetParam().keys), 0);
    for (int row = 1; row <= 24; ++row)
        for (int col = 1; col <= 79; ++col) {
            const screen_cell cell = con_cell(col, row);
            ASSERT_EQ(cell.ch, ' ') << col << ", " << row << "\n" << con_dump();
            ASSERT_EQ(cell.attr, 15) << col << ", " << row;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, Breaks,
    ::testing::Values(break_case{"AtTheMenu", "{Break}"},
                      break_case{"AtTheDrivePrompt", "B{Break}"},
                      break_case{"AtTheDirectoryPrompt", "B{Enter}{Enter}\\SP{Break}"},
                      break_case{"AtACopyFailure", "B{Enter}{Enter}{Enter}{Break}"}),
    [](const auto& param_info) { return param_info.param.name; });

/* ---- The command line ---- */

TEST_F(Menu, OneArgumentWritesTheUsageTextAndEndsWithStatusOne) {
    EXPECT_EQ(run({"A:"}, ""), 1);
    // The row is compared over its full 80 columns: 15 blanks, the 49 characters of the text, and
    // blanks to the end, so stray characters on either side fail too.
    EXPECT_EQ(con_row_text(4), std::string(15, ' ') + "Usage: INSTALL {source drive} {destination drive}" +
                                   std::string(80 - 15 - 49, ' '));
    EXPECT_EQ(con_row_text(6), std::string(15, ' ') + "Example: INSTALL A: C:" + std::string(80 - 37, ' '));
    // 15 blanks and the 22 characters of the example end at column 37, so the cursor rests just
    // behind them with no new line.
    EXPECT_EQ(con_cursor_col(), 38);
    EXPECT_EQ(con_cursor_row(), 6);
    EXPECT_EQ(con_cell(1, 1).attr, 7);  // mode and colours left alone
    EXPECT_EQ(con_cell(20, 4).attr, 7);
}

struct command_line_case {
    std::string name;
    std::vector<std::string> args;
    std::string keys;
    int code;
    prompts expected;
};
void PrintTo(const command_line_case& c, std::ostream* os) { *os << c.name; }

class CommandLines : public install_fixture, public ::testing::WithParamInterface<command_line_case> {};

TEST_P(CommandLines, GiveTheDrivesOrTheUsageText) {
    const command_line_case& c = GetParam();
    insert("SPECS");
    EXPECT_EQ(run(c.args, c.keys), c.code);
    EXPECT_EQ(seen, c.expected);
    // A refused command line must also leave the destination untouched.
    if (c.code == 1) {
        EXPECT_NE(con_row_text(4).find("Usage: INSTALL {source drive} {destination drive}"), std::string::npos);
        EXPECT_TRUE(host_tree(c_dir).empty());
    }
}

// Shared by the cases with no arguments and with three: both are offered A: and C:, which shows
// that the B: and D: of the three were not taken.
const prompts asks_source = {"menu", "source drive: A:", "destination drive: C:", "directory: C:\\600", "menu"};

// With two arguments, each must be exactly a letter and a colon, and its letter case is kept in
// the prompts. One bad argument is enough for the usage text, whichever place it stands in, and
// then no prompt appears.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLines,
    ::testing::Values(
        command_line_case{"None", {}, "E{Enter}{Enter}{Enter}Q", 0, asks_source},
        command_line_case{"ThreeAreIgnored", {"B:", "D:", "X"}, "E{Enter}{Enter}{Enter}Q", 0, asks_source},
        command_line_case{"TwoGiveBothDrives", {"B:", "D:"}, "E{Enter}{Enter}Q", 0,
                          {"menu", "destination drive: D:", "directory: D:\\600", "menu"}},
        command_line_case{"LowerCaseAsTyped", {"b:", "d:"}, "E{Enter}{Enter}Q", 0,
                          {"menu", "destination drive: d:", "directory: d:\\600", "menu"}},
        command_line_case{"One", {"A:"}, "", 1, {}},
        command_line_case{"SourceTooLong", {"A:\\", "C:"}, "", 1, {}},
        command_line_case{"DestinationTooLong", {"A:", "C:\\TALVEX"}, "", 1, {}},
        command_line_case{"NoColon", {"A", "C:"}, "", 1, {}},
        command_line_case{"NotALetter", {"A:", "1:"}, "", 1, {}},
        command_line_case{"ColonFirst", {":A", "C:"}, "", 1, {}},
        command_line_case{"Empty", {"", "C:"}, "", 1, {}}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(Menu, TwoArgumentsNeverAskForTheSourceDrive) {
    // Two {Enter} accept the drive and the directory, and the dot answers the disk request, which
    // names B: from the command line.
    EXPECT_EQ(run({"B:", "D:"}, "F{Enter}{Enter}.Q"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "destination drive: D:", "directory: D:\\TALVEX",
                             "notice: Place TALVEX DISK #2 in Drive B:", "menu"}));
    EXPECT_EQ(host_tree(d_dir), expected_install('F'));
}

}  // namespace
