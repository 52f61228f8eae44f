// The keys beyond the walk's own: help (F1), find (F3, Shift-F3), go to (Ctrl-G,
// Ctrl-Home, Ctrl-End), undo and redo (Ctrl-U, Ctrl-R), leaving without saving (Ctrl-Q),
// on the example catalog and on a catalog of 100 000 data lines.
#include "session.h"

#include "console.h"
#include "key_table.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The current line on row 23, trailing blanks dropped.
std::string current() {
    std::string text = con_row_text(23, 5, 80);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The row of the highlighted field (10 to 22), 0 when none is.
int highlighted_row() {
    for (int r = 10; r <= 22; ++r)
        if (attr_at(25, r) == intense_attr && con_row_text(r, 25, 25) != " ") return r;
    return 0;
}

std::vector<unsigned char> whole_screen() {
    std::vector<unsigned char> cells;
    con_save_rect(1, 1, screen_width, screen_height, cells);
    return cells;
}

// The data lines of the example catalog, by the key of each.
const char* const gv2 = "(GV2 2 150 7.00 15.25 40 \"GATE VALVE 2\" A-1002 )";
const char* const gv2h = "(GV2H 2.5 150 7.50 16.50 52 \"GATE VALVE 2 1/2\" A-1025 )";
const char* const gv3 = "(GV3 3 150 8.00 18.00 64 \"GATE VALVE 3\" A-1003 )";
const char* const gv4 = "(GV4 4 150 9.00 21.50 95 \"GATE VALVE 4\" A-1004 )";
const char* const gv6 = "(GV6 6 150 10.50 28.75 160 \"GATE VALVE 6\" A-1006 )";
const char* const gv8 = "(GV8 8 150 11.50 36.00 260 \"GATE VALVE 8\" A-1008 )";
const char* const gv10 = "(GV10 10 150 13.00 43.50 400 \"GATE VALVE 10\" A-1010 )";
const char* const gv18 = "(GV18 18 150 17.00 71.00 1200 \"GATE VALVE 18\" A-1018 )";
const char* const gv20 = "(GV20 20 150 18.00 78.25 1500 \"\" A-1020 )";

class Keys : public testing::Test {
protected:
    scratch_dir dir;
    cwd_guard cwd{dir.path};
    std::string example = read_file(source_path("examples/GATE150.CAT"));
    void SetUp() override { write_file(dir.at("GATE150.CAT"), example); }
    bool run(const std::string& keys, key_wait_hook hook = {}) { return run_catpad("gate150.cat{Enter}" + keys, hook); }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

/* ---- Help ---- */

TEST_F(Keys, HelpListsKeysAndWhereTheUserIs) {
    ASSERT_FALSE(run("{F1}"));
    std::string screen = con_dump();
    for (const char* text : {"File GATE150.CAT", "line 1 of 12 data lines, no unsaved changes", "PgDn", "PgUp",
                             "Esc", "F1", "F2", "F3", "Shift-F3", "Ctrl-G", "Ctrl-Home", "Ctrl-End", "Ctrl-U",
                             "Ctrl-R", "Ctrl-Q", "Ctrl-C", "F12", "Ctrl-Z", "Press any key"})
        EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    EXPECT_EQ(attr_at(10, 3), 0x1F) << screen;
    ASSERT_FALSE(run("{Esc}7{Enter}{PgDn}{PgDn}{F1}"));
    screen = con_dump();
    EXPECT_NE(screen.find("line 3 of 12 data lines, unsaved changes"), std::string::npos) << screen;
    // An edit undone is no unsaved change.
    ASSERT_FALSE(run("{Esc}7{Enter}{CtrlU}{F1}"));
    EXPECT_NE(con_dump().find("line 1 of 12 data lines, no unsaved changes"), std::string::npos) << con_dump();
}

// Any key closes the help window, and the screen is cell for cell what it was, the
// cursor too; the key does nothing else.
TEST_F(Keys, HelpLeavesTheScreenAsItWas) {
    for (std::string close : {"x", "{Esc}", "{PgDn}", "{Enter}", "{F1}", "{CtrlQ}"}) {
        for (std::string before : {"", "{Down}{Down}", "{PgDn}{Esc}7{Enter}", "{F3}nowhere{Enter}"}) {
            std::string keys = "gate150.cat{Enter}" + before;
            std::size_t at_f1 = con_keys(keys).size();
            std::vector<unsigned char> cells;
            int col = 0, row_no = 0;
            ASSERT_FALSE(run_catpad(keys + "{F1}" + close, [&](std::size_t used) {
                if (used == at_f1) {
                    cells = whole_screen();
                    col = con_cursor_col();
                    row_no = con_cursor_row();
                }
            }));
            EXPECT_EQ(whole_screen(), cells) << before << " " << close << "\n" << con_dump();
            EXPECT_EQ(con_cursor_col(), col) << before << " " << close;
            EXPECT_EQ(con_cursor_row(), row_no) << before << " " << close;
        }
    }
    // The key that closed it did nothing: the walk goes on at the same line.
    ASSERT_FALSE(run("{F1}{PgDn}{PgDn}"));
    EXPECT_EQ(current(), gv2h) << con_dump();
}

/* ---- Find ---- */

struct find_case {
    const char* name;
    std::string keys;
    std::string line;  // the current line after them
    int field;         // the highlighted field
    int bells = 0;
};

class Find : public Keys, public testing::WithParamInterface<find_case> {};

TEST_P(Find, GoesTo) {
    const find_case& c = GetParam();
    ASSERT_FALSE(run(c.keys));
    EXPECT_EQ(current(), c.line) << con_dump();
    EXPECT_EQ(highlighted_row(), 9 + c.field) << con_dump();
    EXPECT_EQ(con_cursor_row(), 9 + c.field) << con_dump();
    EXPECT_EQ(con_bell_count(), c.bells) << con_dump();
    EXPECT_EQ(row(25), row_with({{2, walk_prompt}})) << con_dump();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Find,
    testing::Values(
        find_case{"CaseIgnoredFieldOfTheText", "{F3}gate valve 4{Enter}", gv4, 6},
        find_case{"NextLineAfterTheCurrent", "{F3}a-10{Enter}", gv2h, 7},
        find_case{"EnterTakesTheLastText", "{F3}a-10{Enter}{F3}{Enter}", gv3, 7},
        find_case{"RoundPastTheLastLine", "{CtrlEnd}{F3}150{Enter}", gv2, 2},
        find_case{"OnlyTheCurrentLineHoldsIt", "{F3}A-1002{Enter}", gv2, 7},
        find_case{"InTheKeyOnlyKeepsTheField", "{Down}{F3}GV10{Enter}", gv10, 2},
        find_case{"PassesNoteLines", "{F3}VALVE 10{Enter}", gv10, 6},
        find_case{"Backwards", "{ShiftF3}GATE VALVE 1{Enter}", gv18, 6},
        find_case{"BackwardsOfferedText", "{F3}VALVE 1{Enter}{ShiftF3}{Enter}", gv18, 6},
        find_case{"EscAtThePromptDoesNothing", "{Down}{F3}valve 4{Esc}", gv2, 2},
        find_case{"EmptyFirstTextDoesNothing", "{F3}{Enter}", gv2, 1},
        find_case{"NotFoundStays", "{Down}{F3}zzz{Enter}", gv2, 2, 1}),
    [](const testing::TestParamInfo<find_case>& param_info) { return param_info.param.name; });

TEST_F(Keys, FindPromptAndNotFoundMessage) {
    ASSERT_FALSE(run("{F3}"));
    EXPECT_EQ(row(24), row_with({{2, "Find: "}})) << con_dump();
    EXPECT_EQ(attr_at(2, 24), intense_attr);
    EXPECT_EQ(con_cursor_col(), 8);
    EXPECT_EQ(con_cursor_row(), 24);
    ASSERT_FALSE(run("{F3}zzz{Enter}"));
    EXPECT_EQ(row(24), row_with({{2, "Not found: zzz"}})) << con_dump();
    EXPECT_EQ(attr_at(2, 24), error_attr);
    EXPECT_EQ(con_bell_count(), 1);
    // The next prompt offers the last text.
    ASSERT_FALSE(run("{F3}zzz{Enter}{F3}"));
    EXPECT_EQ(row(24), row_with({{2, "Find: zzz"}})) << con_dump();
    EXPECT_EQ(con_cursor_col(), 8);
    // The message goes at the next key.
    ASSERT_FALSE(run("{F3}zzz{Enter}{Down}"));
    EXPECT_EQ(row(24), "") << con_dump();
}

/* ---- Go to, first and last line ---- */

struct go_case {
    const char* name;
    std::string keys;
    std::string line;
    int bells = 0;
};

class GoTo : public Keys, public testing::WithParamInterface<go_case> {};

TEST_P(GoTo, Line) {
    const go_case& c = GetParam();
    ASSERT_FALSE(run(c.keys));
    EXPECT_EQ(current(), c.line) << con_dump();
    EXPECT_EQ(con_bell_count(), c.bells) << con_dump();
    EXPECT_EQ(row(25), row_with({{2, walk_prompt}})) << con_dump();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, GoTo,
    testing::Values(
        go_case{"ByNumber", "{CtrlG}5{Enter}", gv6},
        go_case{"ByNumberPastANote", "{CtrlG}7{Enter}", gv10},
        go_case{"ByNumberBack", "{CtrlEnd}{CtrlG}2{Enter}", gv2h},
        go_case{"ByFirstWord", "{CtrlG}gv20{Enter}", gv20},
        go_case{"ByFirstWordWithParenthesis", "{CtrlG}(GV3{Enter}", gv3},
        go_case{"NumberPastTheLast", "{CtrlG}13{Enter}", gv2, 1},
        go_case{"NumberZero", "{CtrlG}0{Enter}", gv2, 1},
        go_case{"HugeNumber", "{CtrlG}99999999999999{Enter}", gv2, 1},
        go_case{"UnknownWord", "{CtrlG}GV99{Enter}", gv2, 1},
        go_case{"EscAtThePrompt", "{CtrlG}5{Esc}", gv2},
        go_case{"CtrlEnd", "{CtrlEnd}", gv20},
        go_case{"CtrlHome", "{CtrlEnd}{CtrlHome}", gv2},
        go_case{"CtrlHomeAtTheFirst", "{CtrlHome}", gv2},
        go_case{"PgUpAfterCtrlEnd", "{CtrlEnd}{PgUp}", gv18},
        // PgUp passes a note line back to the data line before it.
        go_case{"PgUpPassesTheNote", "{CtrlG}7{Enter}{PgUp}", gv8},
        go_case{"PgUpAtTheFirst", "{PgUp}", gv2}),
    [](const testing::TestParamInfo<go_case>& param_info) { return param_info.param.name; });

TEST_F(Keys, GoToPromptAndMessage) {
    ASSERT_FALSE(run("{CtrlG}"));
    EXPECT_EQ(row(24), row_with({{2, "Go to line number or first word: "}})) << con_dump();
    EXPECT_EQ(attr_at(2, 24), intense_attr);
    ASSERT_FALSE(run("{CtrlG}GV99{Enter}"));
    EXPECT_EQ(row(24), row_with({{2, "No data line GV99"}})) << con_dump();
    EXPECT_EQ(attr_at(2, 24), error_attr);
}

// The last data line is reached without a save; PgDn from it still ends the walk and
// saves.
TEST_F(Keys, CtrlEndThenPgDnSaves) {
    ASSERT_FALSE(run("{Esc}9{Enter}{CtrlEnd}"));
    // Nothing saved: the edit is kept in the recovery file only.
    EXPECT_EQ(names(), (std::vector<std::string>{"GATE150.CAT", "GATE150.CAT.RCV"}));
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), example);
    ASSERT_FALSE(run("{Esc}9{Enter}{CtrlEnd}{PgDn}"));
    EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
    std::string edited = example;
    edited.replace(edited.find("(GV2 2 "), 7, "(GV2 9 ");
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), edited);
    EXPECT_EQ(read_file(dir.at("GATE150.BAK")), example);
}

// Walked to GV20 of the example, the empty description shows nothing: no tail of the
// longer values of the lines before.
TEST_F(Keys, EmptyDescriptionOfTheLastLineShowsNothing) {
    std::string keys;
    for (int i = 0; i < 11; ++i) keys += "{PgDn}";
    ASSERT_FALSE(run(keys));
    EXPECT_EQ(current(), gv20) << con_dump();
    EXPECT_EQ(row(15), row_with({{3, "PARM6: Description"}})) << con_dump();
    EXPECT_EQ(row(16), row_with({{3, "PARM7: Stock code"}, {25, "A-1020"}})) << con_dump();
}

/* ---- Undo and redo ---- */

TEST_F(Keys, UndoFollowsTheEditsBack) {
    const std::string edits = "{Esc}9{Enter}{PgDn}{Down}{Esc}300{Enter}";
    ASSERT_FALSE(run(edits + "{CtrlU}"));
    EXPECT_EQ(current(), gv2h) << con_dump();
    EXPECT_EQ(row(11), row_with({{3, "PARM2: Class"}, {25, "150"}})) << con_dump();
    EXPECT_EQ(highlighted_row(), 11);
    ASSERT_FALSE(run(edits + "{CtrlU}{CtrlU}"));
    EXPECT_EQ(current(), gv2) << con_dump();
    EXPECT_EQ(row(10), row_with({{3, "PARM1: Size"}, {25, "2"}})) << con_dump();
    EXPECT_EQ(highlighted_row(), 10);
    EXPECT_EQ(con_bell_count(), 0);
    // Nothing more to undo: the bell.
    ASSERT_FALSE(run(edits + "{CtrlU}{CtrlU}{CtrlU}"));
    EXPECT_EQ(con_bell_count(), 1);
    // Undone to the loaded text: the walk's end writes nothing.
    ASSERT_FALSE(run(edits + "{CtrlU}{CtrlU}{CtrlEnd}{PgDn}"));
    EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), example);
    EXPECT_EQ(names(), (std::vector<std::string>{"GATE150.CAT"}));
}

TEST_F(Keys, RedoDoesTheEditAgain) {
    const std::string edits = "{Esc}9{Enter}{PgDn}{Down}{Esc}300{Enter}";
    ASSERT_FALSE(run(edits + "{CtrlU}{CtrlU}{CtrlR}"));
    EXPECT_EQ(current(), "(GV2 9 150 7.00 15.25 40 \"GATE VALVE 2\" A-1002 )") << con_dump();
    ASSERT_FALSE(run(edits + "{CtrlU}{CtrlU}{CtrlR}{CtrlR}"));
    EXPECT_EQ(current(), "(GV2H 2.5 300 7.50 16.50 52 \"GATE VALVE 2 1/2\" A-1025 )") << con_dump();
    EXPECT_EQ(highlighted_row(), 11);
    ASSERT_FALSE(run(edits + "{CtrlR}"));
    EXPECT_EQ(con_bell_count(), 1);
    // A new edit after an undo: what was undone can no longer be redone.
    ASSERT_FALSE(run(edits + "{CtrlU}{Esc}7{Enter}{CtrlR}"));
    EXPECT_EQ(con_bell_count(), 1);
    EXPECT_EQ(current(), "(GV2H 2.5 7 7.50 16.50 52 \"GATE VALVE 2 1/2\" A-1025 )") << con_dump();
    ASSERT_FALSE(run(edits + "{CtrlU}{Esc}7{Enter}{CtrlR}{CtrlEnd}{PgDn}"));
    std::string expected = example;
    expected.replace(expected.find("(GV2 2 "), 7, "(GV2 9 ");
    expected.replace(expected.find("(GV2H 2.5 150 "), 14, "(GV2H 2.5 7 ");
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), expected);
}

// An undone edit that had moved the words of the line shows the line's own fields again.
TEST_F(Keys, UndoOfAnEditThatMovedWords) {
    ASSERT_FALSE(run("{Esc}\"a b c\"{Enter}{CtrlU}"));
    EXPECT_EQ(current(), gv2) << con_dump();
    const char* fields[] = {"2", "150", "7.00", "15.25", "40", "GATE VALVE 2", "A-1002"};
    for (int n = 0; n < 7; ++n) EXPECT_EQ(con_row_text(10 + n, 25, 24 + static_cast<int>(std::strlen(fields[n]))), fields[n]);
    EXPECT_EQ(con_row_text(17, 25, 80), std::string(56, ' ')) << con_dump();
}

/* ---- Saving now ---- */

// F2 writes the file by the rules of the walk's end (the old file the backup), says so on
// row 24 and stays at the line; the walk's end then writes only what changed since.
TEST_F(Keys, F2SavesNowAndStaysAtTheLine) {
    std::string after_f2 = example;
    after_f2.replace(after_f2.find("(GV2H 2.5 "), 10, "(GV2H 9 ");
    const std::string keys = "{PgDn}{Esc}9{Enter}{F2}";
    ASSERT_FALSE(run(keys));
    EXPECT_EQ(row(24), row_with({{2, "Saved GATE150.CAT"}})) << con_dump();
    EXPECT_EQ(attr_at(2, 24), intense_attr);
    EXPECT_EQ(current(), "(GV2H 9 150 7.50 16.50 52 \"GATE VALVE 2 1/2\" A-1025 )") << con_dump();
    EXPECT_EQ(row(25), row_with({{2, walk_prompt}})) << con_dump();
    EXPECT_EQ(highlighted_row(), 10);
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), after_f2);
    EXPECT_EQ(read_file(dir.at("GATE150.BAK")), example);
    // The next key takes the message away; the help says nothing is unsaved.
    ASSERT_FALSE(run(keys + "{F1}"));
    EXPECT_NE(con_dump().find("line 2 of 12 data lines, no unsaved changes"), std::string::npos) << con_dump();
    ASSERT_FALSE(run(keys + "{Down}"));
    EXPECT_EQ(row(24), "") << con_dump();
    // Nothing changed since: the walk's end writes nothing, the backup stays the first file.
    ASSERT_FALSE(run(keys + "{CtrlEnd}{PgDn}"));
    EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), after_f2);
    EXPECT_EQ(read_file(dir.at("GATE150.BAK")), example);
    // A change after it is saved at the end, with the file of F2 as the backup.
    write_file(dir.at("GATE150.CAT"), example);
    fs::remove(dir.at("GATE150.BAK"));
    ASSERT_FALSE(run(keys + "{PgDn}{Esc}8{Enter}{CtrlEnd}{PgDn}"));
    std::string at_end = after_f2;
    at_end.replace(at_end.find("(GV3 3 "), 7, "(GV3 8 ");
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), at_end);
    EXPECT_EQ(read_file(dir.at("GATE150.BAK")), after_f2);
    // Undone after F2: the file as saved differs from the text now, so the end saves.
    write_file(dir.at("GATE150.CAT"), example);
    fs::remove(dir.at("GATE150.BAK"));
    ASSERT_FALSE(run(keys + "{CtrlU}{CtrlEnd}{PgDn}"));
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), example);
    EXPECT_EQ(read_file(dir.at("GATE150.BAK")), after_f2);
}

TEST_F(Keys, F2WithoutEditsWritesNothing) {
    ASSERT_FALSE(run("{F2}"));
    EXPECT_EQ(row(24), row_with({{2, "GATE150.CAT has no unsaved changes"}})) << con_dump();
    EXPECT_EQ(names(), (std::vector<std::string>{"GATE150.CAT"}));
}

/* ---- Leaving without saving ---- */

TEST_F(Keys, CtrlQAsksAndLeavesFileAndBackupUntouched) {
    write_file(dir.at("GATE150.BAK"), "an older backup\r\n");
    ASSERT_FALSE(run("{Esc}9{Enter}{CtrlQ}"));
    EXPECT_EQ(row(24), row_with({{2, "Leave GATE150.CAT without saving (Y/N)?"}})) << con_dump();
    EXPECT_EQ(attr_at(2, 24), intense_attr);
    ASSERT_FALSE(run("{Esc}9{Enter}{CtrlQ}y"));
    EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
    EXPECT_EQ(row(24), "") << con_dump();
    EXPECT_EQ(con_cursor_col(), 17);
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), example);
    EXPECT_EQ(read_file(dir.at("GATE150.BAK")), "an older backup\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"GATE150.BAK", "GATE150.CAT"}));
    // Then the cycle goes on as after a save.
    EXPECT_TRUE(run("{Esc}9{Enter}{CtrlQ}Y" "y"));
    ASSERT_FALSE(run("{Esc}9{Enter}{CtrlQ}Yn"));
    EXPECT_EQ(row(2), row_with({{23, "File Name: "}, {34, "GATE150.CAT"}})) << con_dump();
}

TEST_F(Keys, CtrlQOtherAnswerGoesBack) {
    for (std::string answer : {"n", "{Enter}", "{PgDn}", "{Esc}"}) {
        std::string keys = "gate150.cat{Enter}{Esc}9{Enter}";
        std::size_t at = con_keys(keys).size();
        std::vector<unsigned char> cells;
        ASSERT_FALSE(run_catpad(keys + "{CtrlQ}" + answer, [&](std::size_t used) {
            if (used == at) cells = whole_screen();
        }));
        EXPECT_EQ(whole_screen(), cells) << answer << "\n" << con_dump();
        ASSERT_FALSE(run_catpad(keys + "{CtrlQ}" + answer + "{CtrlEnd}{PgDn}"));
        std::string edited = example;
        edited.replace(edited.find("(GV2 2 "), 7, "(GV2 9 ");
        EXPECT_EQ(read_file(dir.at("GATE150.CAT")), edited) << answer;
        write_file(dir.at("GATE150.CAT"), example);
        fs::remove(dir.at("GATE150.BAK"));
    }
}

/* ---- A catalog of 100 000 data lines ---- */

constexpr int big_lines = 100000;

class BigCatalog : public testing::Test {
protected:
    scratch_dir dir;
    cwd_guard cwd{dir.path};
    std::string bytes;
    void SetUp() override {
        bytes = "LAYER\r\nshort\r\nlong\r\nINCHES\r\nCATALOG BIG\r\nPARM=Size\r\nPARM=Description\r\n====\r\n";
        for (int i = 1; i <= big_lines; ++i) {
            if (i % 1000 == 0) bytes += "NOTE block " + std::to_string(i) + "\r\n";
            bytes += "(K" + std::to_string(i) + " " + std::to_string(i % 48) + " \"ITEM " + std::to_string(i) + "\" )\r\n";
        }
        bytes += "(END)\r\n";
        write_file(dir.at("BIG.CAT"), bytes);
    }
    bool run(const std::string& keys) { return run_catpad("big.cat{Enter}" + keys); }
    static std::string data_line(int i) {
        return "(K" + std::to_string(i) + " " + std::to_string(i % 48) + " \"ITEM " + std::to_string(i) + "\" )";
    }
};

TEST_F(BigCatalog, EveryKey) {
    struct {
        std::string keys;
        int line;
        int field;
    } cases[] = {
        {"", 1, 1},
        {"{F3}item 100000{Enter}", big_lines, 2},
        {"{F3}item 99999{Enter}{F3}{Enter}", 99999, 2},
        {"{ShiftF3}ITEM 99999{Enter}", 99999, 2},
        // A text across the quote is found in the line, but in no field: the cursor stays.
        {"{Down}{F3}item 5\" ){Enter}", 5, 2},
        {"{F3}item 5\" ){Enter}", 5, 1},
        {"{CtrlG}100000{Enter}", big_lines, 1},
        {"{CtrlG}54321{Enter}", 54321, 1},
        {"{CtrlG}k77777{Enter}", 77777, 1},
        {"{CtrlEnd}", big_lines, 1},
        {"{CtrlEnd}{CtrlHome}", 1, 1},
        {"{CtrlG}3000{Enter}{PgUp}", 2999, 1},
        {"{CtrlG}3001{Enter}{PgUp}", 3000, 1},
        {"{CtrlEnd}{Esc}x{Enter}{CtrlHome}{CtrlU}", big_lines, 1},
    };
    for (auto& c : cases) {
        ASSERT_FALSE(run(c.keys)) << c.keys;
        EXPECT_EQ(current(), data_line(c.line)) << c.keys << "\n" << con_dump();
        EXPECT_EQ(highlighted_row(), 9 + c.field) << c.keys << "\n" << con_dump();
    }
    ASSERT_FALSE(run("{CtrlG}54321{Enter}{F1}"));
    EXPECT_NE(con_dump().find("line 54321 of 100000 data lines, no unsaved changes"), std::string::npos) << con_dump();
    ASSERT_FALSE(run("{F3}nowhere{Enter}"));
    EXPECT_EQ(row(24), row_with({{2, "Not found: nowhere"}})) << con_dump();
}

// Edits at both ends, undone and done again, then saved: only those lines change.
TEST_F(BigCatalog, UndoRedoAndSave) {
    ASSERT_FALSE(run("{Esc}7{Enter}{CtrlEnd}{Esc}8{Enter}{CtrlU}{CtrlU}{CtrlR}{CtrlR}{PgDn}"));
    EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
    std::string expected = bytes;
    expected.replace(expected.find("(K1 1 "), 6, "(K1 7 ");
    expected.replace(expected.find("(K100000 16 "), 12, "(K100000 8 ");
    EXPECT_EQ(read_file(dir.at("BIG.CAT")), expected);
    EXPECT_EQ(read_file(dir.at("BIG.BAK")), bytes);
    write_file(dir.at("BIG.CAT"), bytes);
    fs::remove(dir.at("BIG.BAK"));
    ASSERT_FALSE(run("{Esc}7{Enter}{CtrlEnd}{Esc}8{Enter}{CtrlU}{CtrlU}{CtrlEnd}{PgDn}"));
    EXPECT_EQ(read_file(dir.at("BIG.CAT")), bytes);
    EXPECT_FALSE(fs::exists(dir.at("BIG.BAK")));
}

}  // namespace

namespace {

// The key list for the program's help text: one key a line, every key of the window.
TEST(KeyList, OneKeyALine) {
    std::string list = catpad_key_list();
    for (const walk_key& key : walk_keys()) {
        std::string name = key.name;
        name.resize(12, ' ');
        EXPECT_NE(list.find("  " + name + key.help + "\n"), std::string::npos) << key.name << "\n" << list;
    }
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), static_cast<long>(walk_keys().size()));
}

// The names of the table's keys.
std::set<std::string> table_key_names() {
    std::set<std::string> names;
    for (const walk_key& key : walk_keys()) names.insert(key.name);
    return names;
}

// The manual page's key list and the README's table name the keys of the table, no more
// and no fewer.
TEST(KeyList, ManualPageAndReadmeNameEveryKey) {
    EXPECT_EQ(manual_page_key_names("Keys"), table_key_names());
    EXPECT_EQ(readme_key_names("| key | what it does |\n|---|---|\n"), table_key_names());
}

}  // namespace
