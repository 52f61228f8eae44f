// The installer's windows called one at a time: dialogs, drive prompts, directory
// prompt, progress window and the row logic that guards a destination.
#include "install_fixture.h"

#include "console.h"
#include "dosfs.h"
#include "install_disks.h"
#include "install_progress.h"
#include "install_prompts.h"
#include "install_screen_front.h"
#include "install_tables.h"
#include "install_windows.h"

namespace {

// The whole screen as bytes, character then attribute, for before-and-after checks.
std::string screen_image() {
    std::string image;
    for (int row = 1; row <= screen_height; ++row)
        for (int col = 1; col <= screen_width; ++col) {
            // Each cell adds two bytes, so an 80 by 25 screen gives 4000, and a wrong colour fails
            // a comparison just as a wrong character does.
            const screen_cell cell = con_cell(col, row);
            image += static_cast<char>(cell.ch);
            image += static_cast<char>(cell.attr);
        }
    return image;
}

// Fills rows 1 to 24 with a pattern of characters and attributes, and leaves the
// window (1, 1)-(80, 25) current with attribute 31, as a caller's screen.
void fill_screen() {
    con_window(1, 1, 80, 25);
    // The pattern moves on by one letter per row and column, and the attribute runs from 16 to 22
    // with the row. Row 1 starts with 'c' in attribute 17, row 2 with 'd' in 18, so text put back
    // one row or column off no longer matches the image taken before.
    for (int row = 1; row <= 24; ++row) {
        con_goto(1, row);
        con_set_attr(16 + row % 7);
        for (int col = 1; col <= 80; ++col) con_put_char('a' + (row + col) % 26);
    }
    con_set_attr(31);
}

// Checks a single frame on the screen rectangle and the blank last column beside it.
void expect_single_frame(int left, int top, int right, int bottom, int attr) {
    const int fr = right - 1;  // the frame takes all rows but only right - left columns
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) {
            // Zero marks a cell inside the frame, where the dialog's own text may stand: its
            // character is left unchecked, but its attribute must still match.
            unsigned char want = 0;
            // This test comes before the row tests, because the spare column is blank on the top
            // and bottom rows too. For a window from 10 to 70 the right border stands on column 69
            // and column 70 holds spaces.
            if (col == right) want = ' ';
            else if (row == top) want = col == left ? 218 : col == fr ? 191 : 196;
            else if (row == bottom) want = col == left ? 192 : col == fr ? 217 : 196;
            else if (col == left || col == fr) want = 179;
            const screen_cell cell = con_cell(col, row);
            if (want) {
                EXPECT_EQ(cell.ch, want) << "at (" << col << ", " << row << ")\n" << con_dump();
            }
            EXPECT_EQ(cell.attr, attr) << "at (" << col << ", " << row << ")";
        }
}

// GoogleTest builds a new fixture object for each test, so state and front start fresh and no
// drive letter or number carries over from one case to the next.
struct Windows : install_fixture {
    install_state state;
    screen_front front;
};

/* ---- The error dialog ---- */

struct centred_case {
    std::string message;
    int column;         // screen column where the line starts
    std::string shown;  // what stands there
};
// A case prints as its name (in the test listing and in failure messages), not as
// the bytes of the struct.
void PrintTo(const centred_case& c, std::ostream* os) { *os << "a line of " << c.message.size() << " characters"; }

class CentredLines : public Windows, public ::testing::WithParamInterface<centred_case> {};

// The column counts inside the window, whose column 1 is screen column 10. A line of 23 characters
// starts at 30 - 11 = 19, which is screen column 28; one of 57 starts at 30 - 28 = 2, screen
// column 11, the first one inside the frame.
TEST_P(CentredLines, StandOnColumnThirtyLessHalfTheirLengthAndNeverOverTheFrame) {
    const centred_case& c = GetParam();
    start_script("x");
    fill_screen();
    saved_window saved;
    error_window(saved, window_step::open, c.message);
    EXPECT_EQ(con_row_text(16, c.column, c.column + static_cast<int>(c.shown.size()) - 1), c.shown)
        << con_dump();
    // The cell left of the line shows that nothing was written too early: it is the border when
    // the line starts on column 11, and a blank for the shorter lines.
    EXPECT_EQ(con_cell(c.column - 1, 16).ch, c.column - 1 == 10 ? 179 : ' ');
    expect_single_frame(10, 15, 70, 20, 79);
    error_window(saved, window_step::close, "");
}

// 65 characters long; with the 15 of " already exists" the line has 80, so it must be cut to three
// dots and its last 54 characters, 57 in all.
const std::string long_path = "C:\\A-VERY-LONG-DIRECTORY-NAME\\AND-ANOTHER-ONE\\AND-A-THIRD-ONE\\END";

// The line's length becomes the test name, and GoogleTest requires unique names within a suite. A
// new case therefore needs a length that no other case has, or a different naming rule.
INSTANTIATE_TEST_SUITE_P(
    Lines, CentredLines,
    ::testing::Values(centred_case{"Incorrect Disk Inserted", 28, "Incorrect Disk Inserted"},
                      centred_case{"Press R - Retry, C - Cancel", 26, "Press R - Retry, C - Cancel"},
                      centred_case{std::string(57, 'x'), 11, std::string(57, 'x')},
                      // Longer lines keep their end, the part of a path that tells most.
                      centred_case{long_path + " already exists", 11,
                                   "..." + (long_path + " already exists").substr(
                                               long_path.size() + 15 - 54)}),
    [](const auto& param_info) { return "Length" + std::to_string(param_info.param.message.size()); });

TEST_F(Windows, ErrorDialogPutsBackTheScreenAndLeavesItsOwnRectangleCurrent) {
    start_script("r");
    fill_screen();
    const std::string before = screen_image();
    // The same object is handed to the open, next and close steps, since closing has to put back
    // what opening covered.
    saved_window saved;
    EXPECT_EQ(error_window(saved, window_step::open, "Incorrect Disk Inserted"), 0);
    // Only the next step waits for a key and returns it; open and close return 0. The result is
    // upper-cased while the echo checked below stays as typed, a small "r".
    EXPECT_EQ(error_window(saved, window_step::next, "Press R - Retry, C - Cancel"), 'R');
    // The key is echoed right after the second line.
    EXPECT_EQ(con_row_text(18, 26, 53), "Press R - Retry, C - Cancel" + std::string("r"));
    EXPECT_EQ(error_window(saved, window_step::close, ""), 0);
    EXPECT_EQ(screen_image(), before);
    // Closing restores the contents and the attribute 31 but not the caller's window: (10,
    // 15)-(70, 20) stays current, so a caller that needs the full screen has to set its window
    // again.
    const text_info after = con_text_info();
    EXPECT_EQ((std::vector<int>{after.winleft, after.wintop, after.winright, after.winbottom,
                                after.attribute}),
              (std::vector<int>{10, 15, 70, 20, 31}));
}

struct key_case {
    std::string keys;
    int returned;
};
void PrintTo(const key_case& c, std::ostream* os) { *os << "keys " << c.keys; }

class DialogKeys : public Windows, public ::testing::WithParamInterface<key_case> {};

// The "z" after the key under test is a marker. If the dialog read too much, or left half of an
// extended key behind, the last check would get something else.
TEST_P(DialogKeys, AreReturnedUpperCasedOrAsRead) {
    start_script(GetParam().keys + "z");
    saved_window saved;
    error_window(saved, window_step::open, "first");
    EXPECT_EQ(error_window(saved, window_step::next, "second"), GetParam().returned);
    error_window(saved, window_step::close, "");
    // An extended key was taken whole: its scan code is not the next key.
    EXPECT_EQ(con_get_key(), 'z');
}

// Letters come back as capitals, while digits, Esc (27) and Enter (13) come back unchanged.
// Extended keys come back as key_ext of their scan code, which keeps them apart from plain
// characters. The braces in the key texts are not allowed in test names, hence name_from.
INSTANTIATE_TEST_SUITE_P(Keys, DialogKeys,
                         ::testing::Values(key_case{"r", 'R'}, key_case{"C", 'C'}, key_case{"a", 'A'},
                                           key_case{"7", '7'}, key_case{"{Esc}", 27},
                                           key_case{"{Enter}", 13},
                                           key_case{"{F9}", key_ext(scan_f1 + 8)},
                                           key_case{"{PgDn}", key_ext(scan_pgdn)}),
                         [](const auto& param_info) { return "Key" + name_from(param_info.param.keys); });

/* ---- The disk request ---- */

TEST_F(Windows, DiskRequestShowsItsLinesInGreenAndTakesAnyKeyWhole) {
    // F7 is an extended key, so the "z" behind it is the next key only if the request took F7 as a
    // whole.
    start_script("{F7}z");
    fill_screen();
    const std::string before = screen_image();
    // The hook can run at more than one wait, and the flag limits the checks to the first. It also
    // proves after the call that the hook ran at all; without it the expectations inside could be
    // skipped unnoticed.
    bool checked = false;
    on_prompt = [&](const std::string&) {
        if (checked) return;
        checked = true;
        EXPECT_EQ(con_row_text(16, 23, 54), "Place TALVEX DISK #1 in Drive A:");
        EXPECT_EQ(con_row_text(18, 24, 52), "Press Any Key to Continue....");
        expect_single_frame(10, 15, 70, 20, 32);
    };
    instruction_window("Place TALVEX DISK #1 in Drive A:");
    EXPECT_TRUE(checked);
    EXPECT_EQ(screen_image(), before);
    EXPECT_EQ(con_get_key(), 'z');
}

/* ---- Drive prompts ---- */

struct drive_case {
    std::string name;
    drive_prompt which;
    std::string dest_drive;  // before the prompt
    std::string keys;
    std::string result;
    int dest_no;  // after the prompt (-1: unchanged)
    std::size_t keys_used;
};
void PrintTo(const drive_case& c, std::ostream* os) { *os << c.name; }

class DrivePrompts : public Windows, public ::testing::WithParamInterface<drive_case> {};

TEST_P(DrivePrompts, AcceptTheirLettersAndRefuseTheRest) {
    const drive_case& c = GetParam();
    // The Esc at the end is a spare key. A prompt that reads on after its answer would take it,
    // and keys_used would come out one too high.
    start_script(c.keys + "{Esc}");
    fill_screen();
    state.dest_drive = c.dest_drive;
    // -1 is no drive number, so it shows whether the prompt wrote the field: the source prompt
    // must leave it alone, while the destination prompt sets it counting from A: as 0, which makes
    // C: 2 and J: 9.
    state.dest_drive_number = -1;
    const std::string before = screen_image();
    const bool source = c.which == drive_prompt::source;
    const int letter_col = source ? 52 : 57;
    // Unlike the hooks that check once, this one runs its checks at every wait, so after a refused
    // key the default and the cursor must be back in place before the next key is read.
    on_prompt = [&](const std::string&) {
        // At every wait the default stands on the screen again, the cursor on its letter.
        const std::string shown = source ? "A:" : c.dest_drive.size() >= 2 ? c.dest_drive : "C:";
        EXPECT_EQ(con_row_text(12, letter_col, letter_col + 1), shown) << con_dump();
        EXPECT_EQ(con_cursor_col(), letter_col);
        EXPECT_EQ(con_cursor_row(), 12);
    };
    EXPECT_EQ(get_drive(c.which, state), c.result);
    EXPECT_EQ(state.dest_drive_number, c.dest_no);
    EXPECT_EQ(con_script_state().keys_used, c.keys_used);
    EXPECT_EQ(screen_image(), before);
    EXPECT_EQ(con_text_info().attribute, 31);
}

// The destination cases sit on the edges of the range: A and B are refused, C is the fallback, J
// is accepted and K refused. In "C1{Esc}{F1}a" four keys are refused before the "a" counts; F1 is
// one key, which makes five used. Ctrl-J is a line feed and is accepted like Enter.
INSTANTIATE_TEST_SUITE_P(
    Keys, DrivePrompts,
    ::testing::Values(
        drive_case{"SourceReturn", drive_prompt::source, "", "{Enter}", "A:", -1, 1},
        drive_case{"SourceLineFeed", drive_prompt::source, "", "{CtrlJ}", "A:", -1, 1},
        drive_case{"SourceLowerB", drive_prompt::source, "", "b", "B:", -1, 1},
        drive_case{"SourceRefusesOthers", drive_prompt::source, "", "C1{Esc}{F1}a", "A:", -1, 5},
        drive_case{"DestReturn", drive_prompt::destination, "", "{Enter}", "C:", 2, 1},
        drive_case{"DestLowerD", drive_prompt::destination, "", "d", "D:", 3, 1},
        drive_case{"DestJ", drive_prompt::destination, "", "J", "J:", 9, 1},
        drive_case{"DestRefusesOthers", drive_prompt::destination, "", "ABK{Enter}", "C:", 2, 4},
        drive_case{"DestDefaultKept", drive_prompt::destination, "E:", "{Enter}", "E:", 4, 1},
        drive_case{"DestDefaultLineFeed", drive_prompt::destination, "E:", "{CtrlJ}", "E:", 4, 1},
        drive_case{"DestShortDefaultNotOffered", drive_prompt::destination, "E", "{Enter}", "C:", 2, 1},
        // F9 sends 0 then scan code 67, the code of "C": it must not pass for the letter.
        drive_case{"DestExtendedKeyRefused", drive_prompt::destination, "E:", "{F9}{Enter}", "E:", 4, 2}),
    [](const auto& param_info) { return param_info.param.name; });

/* ---- Destination directory prompt ---- */

struct dest_case {
    std::string name;
    int row;
    std::string keys;
    std::string result;
};
void PrintTo(const dest_case& c, std::ostream* os) { *os << c.name; }

class DirectoryPrompt : public Windows, public ::testing::WithParamInterface<dest_case> {};

TEST_P(DirectoryPrompt, ReturnsTheTypedPathOrTheSuggestion) {
    const dest_case& c = GetParam();
    start_script(c.keys);
    fill_screen();
    // The drive appears in front of the suggestion on the screen, but the result is the directory
    // alone: "D:\TALVEX" is shown and "\TALVEX" returned.
    state.dest_drive = "D:";
    const std::string before = screen_image();
    bool checked = false;
    on_prompt = [&](const std::string&) {
        if (checked) return;
        checked = true;
        EXPECT_EQ(con_row_text(10, 19, 60), "Type in the pathname for file installation");
        // The end column allows for the two characters of the drive: "\TALVEX" has 7, so the text
        // has 9 and runs from column 24 to 24 + 1 + 7 = 32.
        EXPECT_EQ(con_row_text(12, 24, 24 + 1 + static_cast<int>(std::string(procedure[c.row].dest_path).size())),
                  std::string("D:") + procedure[c.row].dest_path);
        EXPECT_EQ(con_row_text(14, 24, 48), "Return for suggested path");
        // Column 26 on the row below the suggestion lies under the first character after "D:", so
        // a typed path lines up with the suggested one.
        EXPECT_EQ(con_cursor_col(), 26);
        EXPECT_EQ(con_cursor_row(), 13);
        expect_single_frame(10, 8, 70, 16, 30);
    };
    EXPECT_EQ(get_dest(state, c.row), c.result);
    EXPECT_EQ(screen_image(), before);
    EXPECT_EQ(con_text_info().attribute, 31);
}

// In the last case 41 characters are typed. The backslash and 30 X are kept, the other ten X are
// dropped, and Enter still ends the input.
INSTANTIATE_TEST_SUITE_P(
    Keys, DirectoryPrompt,
    ::testing::Values(dest_case{"ReturnGivesSuggestion", 0, "{Enter}", "\\TALVEX"},
                      dest_case{"SuggestionOfItsRow", 11, "{Enter}", "\\CATALOG"},
                      dest_case{"TypedAsTyped", 0, "\\mydir{Enter}", "\\mydir"},
                      dest_case{"EditedWithBackspace", 0, "\\AB{Bksp}C{Enter}", "\\AC"},
                      // At most 31 characters: the rest is refused.
                      dest_case{"LimitedTo31", 0, "\\" + std::string(40, 'X') + "{Enter}",
                                "\\" + std::string(30, 'X')}),
    [](const auto& param_info) { return param_info.param.name; });

/* ---- Progress window ---- */

TEST_F(Windows, ProgressWindowCentresItsTextsAndShowsTheFreeSpace) {
    start_script("");
    fill_screen();
    state.dest_drive = "C:";
    state.dest_drive_number = 2;
    progress_window window;
    const std::string before = screen_image();
    std::uint64_t free_before = 0, free_after = 0;
    // dos_free_space counts drives from 1, so C: is 3 here, while dest_drive_number counts from 0
    // and holds 2 for the same drive. Measuring before and after the window opens brackets the
    // figure it shows.
    ASSERT_TRUE(dos_free_space(3, free_before));
    status_window(window, window_step::open, "A:\\LISP\\LISP1.DAT", "C:\\TALVEX", state);
    ASSERT_TRUE(dos_free_space(3, free_after));
    expect_single_frame(20, 5, 60, 20, 30);
    EXPECT_EQ(con_row_text(7, 33, 45), "Copying From:");
    // 17 characters centred on column 20 of the window: window column 12, screen 31.
    EXPECT_EQ(con_row_text(9, 21, 58), std::string(10, ' ') + "A:\\LISP\\LISP1.DAT" + std::string(11, ' '));
    EXPECT_EQ(con_row_text(11, 38, 39), "to");
    EXPECT_EQ(con_row_text(13, 21, 58), std::string(14, ' ') + "C:\\TALVEX" + std::string(15, ' '));
    EXPECT_EQ(con_row_text(15, 29, 49), "Space Remaining on C:");
    // Free bytes / 1000, computed in 64 bits: more than 2 GB free shows as more than
    // 2147483 K. Other programs write to the same disk, so the figure is allowed the
    // movement seen around the call and a little more.
    const std::string shown = con_row_text(17, 37, 56);
    const std::size_t k = shown.find(" K");
    ASSERT_NE(k, std::string::npos) << shown;
    // The figure is left-aligned in a field of 20 columns and the rest must be blank. With a
    // five-digit figure k is 5, so " K" is followed by 13 spaces.
    EXPECT_EQ(shown.substr(k), " K" + std::string(20 - k - 2, ' '));
    const std::uint64_t figure = std::stoull(shown.substr(0, k));
    const std::uint64_t slack = 100000;  // 100 MB
    // The slack is added to the figure instead of being taken from the measurement, because these
    // values are unsigned and a nearly full disk would wrap round below zero.
    EXPECT_GE(figure + slack, std::min(free_before, free_after) / 1000);
    EXPECT_LE(figure, std::max(free_before, free_after) / 1000 + slack);

    // A refresh writes the next name from window column 7, left-aligned.
    status_window(window, window_step::next, "A:\\MISC\\M.DAT", "C:\\TALVEX", state);
    // The first name covered columns 31 to 47 and this one covers 26 to 38. The 20 blanks after it
    // show that the refresh wiped the tail of the longer name.
    EXPECT_EQ(con_row_text(9, 21, 58), std::string(5, ' ') + "A:\\MISC\\M.DAT" + std::string(20, ' '));
    status_window(window, window_step::close, "", "", state);
    EXPECT_EQ(screen_image(), before);
}

TEST_F(Windows, ProgressWindowCutsLongNamesInsideItsFrame) {
    start_script("");
    state.dest_drive = "C:";
    state.dest_drive_number = 2;
    progress_window window;
    const std::string in_file = "A:\\SLIDELIB\\A-HOST-NAME-FAR-LONGER-THAN-EIGHT-THREE.SLD";
    const std::string out_file = "C:\\SPECIFICATIONS-OF-THE-PLANT-01";  // 33: fits
    status_window(window, window_step::open, in_file, out_file, state);
    // The frame leaves 38 columns inside, 21 to 58. The centred name is cut to 37, three dots and
    // the last 34 characters, which puts it on column 21 with one blank behind it.
    EXPECT_EQ(con_row_text(9, 21, 58), "..." + in_file.substr(in_file.size() - 34) + " ");
    EXPECT_EQ(con_row_text(13, 21, 58), "  " + out_file + "   ");
    status_window(window, window_step::next, in_file, out_file, state);
    // A refresh starts five columns further right, on 26, so only 33 columns are left: three dots
    // and the last 30 characters. The name then ends right beside the border on column 59, which
    // is why the frame is checked again afterwards.
    EXPECT_EQ(con_row_text(9, 26, 58), "..." + in_file.substr(in_file.size() - 30));
    expect_single_frame(20, 5, 60, 20, 30);
    status_window(window, window_step::close, "", "", state);
}

TEST_F(Windows, FreeSpaceOfADriveThatCannotBeToldIsUnknown) {
    start_script("");
    state.dest_drive = "Z:";
    // Z: is number 25 counted from 0. The test relies on a machine where the free space of Z:
    // cannot be read.
    state.dest_drive_number = 25;
    progress_window window;
    status_window(window, window_step::open, "A:\\LISP\\LISP1.DAT", "Z:\\TALVEX", state);
    // The word takes the place of the figure and its " K" in the same 20-column field.
    EXPECT_EQ(con_row_text(17, 37, 56), "unknown" + std::string(13, ' '));
    status_window(window, window_step::close, "", "", state);
}

/* ---- A destination that holds files ---- */

struct guard_row_case {
    full_destination when_full;
    std::string keys;
    dialog_answer answer;
    std::string dialog;  // the dialog shown
};
void PrintTo(const guard_row_case& c, std::ostream* os) {
    *os << (c.when_full == full_destination::ask ? "ask" : "refuse") << ", keys " << c.keys;
}

class GuardRows : public Windows, public ::testing::WithParamInterface<guard_row_case> {};

TEST_P(GuardRows, RefuseOrAsk) {
    const guard_row_case& c = GetParam();
    start_script(c.keys);
    EXPECT_EQ(front.guard_destination(state, c.when_full, "C:\\TALVEX"), c.answer);
    // Comparing the whole list also proves that exactly one dialog appeared, with both its lines.
    EXPECT_EQ(seen, std::vector<std::string>{c.dialog});
}

const std::string exits = "error: C:\\TALVEX already exits | Press any key to continue...";
const std::string exists = "error: C:\\TALVEX already exists | Press C - Cancel  O - Overwrite";

// With refuse, even "O" cancels, because the key only dismisses the message. With ask, C and O
// decide, in either letter case.
INSTANTIATE_TEST_SUITE_P(
    WhenFull, GuardRows,
    ::testing::Values(guard_row_case{full_destination::refuse, "O", dialog_answer::cancel, exits},
                      guard_row_case{full_destination::refuse, "{Enter}", dialog_answer::cancel, exits},
                      guard_row_case{full_destination::ask, "C", dialog_answer::cancel, exists},
                      guard_row_case{full_destination::ask, "c", dialog_answer::cancel, exists},
                      guard_row_case{full_destination::ask, "O", dialog_answer::go_on, exists},
                      guard_row_case{full_destination::ask, "o", dialog_answer::go_on, exists}),
    [](const auto& param_info) {
        // The policy is part of the name because the key "O" occurs under both policies, and the
        // names would otherwise be equal.
        return std::string(param_info.param.when_full == full_destination::ask ? "Ask" : "Refuse") + "Keys" +
               name_from(param_info.param.keys);
    });

// Only the first eight characters count, so the ninth in "TVXDISK1X" is ignored, while the X of
// "SPECSX" is the sixth and makes it differ. A shorter label is no match either: "SPEC" does not
// pass for "SPECS", nor does an empty one.
TEST(Labels, MatchOverEightCharactersWithLetterCaseIgnored) {
    struct {
        const char* label;
        const char* volume_label;
        bool same;
    } cases[] = {{"TVXDISK1", "TVXDISK1", true}, {"tvxdisk1", "TVXDISK1", true},
                 {"TVXDISK1X", "TVXDISK1", true}, {"SPECS", "SPECS", true},
                 {"SPECSX", "SPECS", false},      {"SPEC", "SPECS", false},
                 {"", "SPECS", false},            {"TVXDISK2", "TVXDISK1", false}};
    for (const auto& c : cases) EXPECT_EQ(label_matches(c.label, c.volume_label), c.same) << c.label;
}

}  // namespace
