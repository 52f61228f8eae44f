// The table view (F5) on the scripted console: the grids of the example catalogs cell by
// cell, the findings of the check marked and reached with F8 and Shift-F8, scrolling a
// large catalog, a cell edit by the walk's rules, a replace across a column saved and
// checked clean and byte for byte what the same edits in the walk write, and its undo.
#include "check.h"
#include "program.h"
#include "session.h"
#include "table_keys.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace fs = std::filesystem;

namespace {

// The attributes of the table's cells.
constexpr int header_attr = intense_attr;
constexpr int cursor_attr = 0x20;
constexpr int marked_cursor_attr = 0x4F;

// Runs catpad on a terminal of that size, in a folder without the recovery files of the
// runs before (which end in the middle of the table); true when it ended by itself.
bool run_sized(const std::string& keys, int columns, int rows) {
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::current_path()))
        if (entry.path().extension() == ".RCV") fs::remove(entry.path());
    con_use_script(con_keys(keys), {}, columns, rows);
    try {
        catpad_main(0, nullptr);
        return true;
    } catch (const program_ended&) {
        return true;
    } catch (const keys_exhausted&) {
        return false;
    }
}

// The text of a file with its line ends as read (CR LF as LF).
std::string as_read(std::string bytes) {
    for (std::size_t at; (at = bytes.find("\r\n")) != std::string::npos;) bytes.erase(at, 1);
    return bytes;
}

std::string bottom_row(int rows) { return row(rows); }

/* ---- The grids of the example catalogs ---- */

struct grid_case {
    const char* name;
    std::string path;                // under the source tree
    std::vector<std::string> rows;   // screen rows from row 1, trailing blanks dropped
};
void PrintTo(const grid_case& c, std::ostream* os) { *os << c.name; }

class ExampleGrid : public testing::TestWithParam<grid_case> {
protected:
    scratch_dir dir;
    cwd_guard cwd{dir.path};
};

TEST_P(ExampleGrid, CellByCell) {
    const grid_case& c = GetParam();
    const std::string file = fs::path(c.path).filename().string();
    write_file(dir.at(file), read_file(source_path(c.path)));
    ASSERT_FALSE(run_sized(file + "{Enter}{F5}", 100, 30));
    for (std::size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(row(static_cast<int>(r) + 1), c.rows[r]) << con_dump();
    // Nothing below the last row but the keys on the bottom row.
    for (int r = static_cast<int>(c.rows.size()) + 1; r < 30; ++r) EXPECT_EQ(row(r), "") << r;
    EXPECT_EQ(bottom_row(30), " Esc: Walk  Enter: Edit  F4: Replace  F8: Next Finding  Ctrl-U: Undo  F2: Save");
    // The cursor's cell is field 1 of the first row; the headers are in the intense colours.
    const int field_col = static_cast<int>(c.rows[2].find_first_not_of(' ', c.rows[2].find(' '))) + 1;
    EXPECT_EQ(attr_at(field_col, 3), cursor_attr) << con_dump();
    EXPECT_EQ(attr_at(field_col, 4), regular_attr);
    EXPECT_EQ(attr_at(1, 3), regular_attr);
    EXPECT_EQ(attr_at(1, 2), header_attr);
    EXPECT_EQ(con_cursor_col(), field_col);
    EXPECT_EQ(con_cursor_row(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogs, ExampleGrid,
    testing::Values(
        grid_case{"Gate150",
                  "examples/GATE150.CAT",
                  {" GATE150.CAT   line 1 of 12   column 1 of 7",
                   "Key   Size Class Face to face length Height open Weight Description      Stock code",
                   "(GV2  2    150   7.00                15.25       40     GATE VALVE 2     A-1002",
                   "(GV2H 2.5  150   7.50                16.50       52     GATE VALVE 2 1/2 A-1025",
                   "(GV3  3    150   8.00                18.00       64     GATE VALVE 3     A-1003",
                   "(GV4  4    150   9.00                21.50       95     GATE VALVE 4     A-1004",
                   "(GV6  6    150   10.50               28.75       160    GATE VALVE 6     A-1006",
                   "(GV8  8    150   11.50               36.00       260    GATE VALVE 8     A-1008",
                   "(GV10 10   150   13.00               43.50       400    GATE VALVE 10    A-1010",
                   "(GV12 12   150   14.00               51.00       560    GATE VALVE 12    A-1012",
                   "(GV14 14   150   15.00               57.25       720    GATE VALVE 14    A-1014",
                   "(GV16 16   150   16.00               64.50       950    GATE VALVE 16    A-1016",
                   "(GV18 18   150   17.00               71.00       1200   GATE VALVE 18    A-1018",
                   "(GV20 20   150   18.00               78.25       1500                    A-1020"}},
        grid_case{"Sorf150",
                  "examples/disks/CATALOG1/FLANGES/SORF150.CAT",
                  {" SORF150.CAT   line 1 of 2   column 1 of 4", "Key SIZE OD THK   PARM4",
                   "(*2 *2   2  6.00  0.75", "(*6 *6   6  11.00 1.00"}},
        grid_case{"Ctrl150",
                  "examples/disks/CATALOG2/CNT-VALV/CTRL150.CAT",
                  {" CTRL150.CAT   line 1 of 2   column 1 of 3", "Key SIZE LEN PARM3", "(*2 *2   2   10.00",
                   "(*3 *3   3   11.75"}},
        grid_case{"Tee",
                  "examples/disks/CATALOG2/FITTINGS/TEE.CAT",
                  {" TEE.CAT   line 1 of 2   column 1 of 3", "Key SIZE CTE PARM3", "(*2 *2   2   2.50",
                   "(*4 *4   4   4.12"}}));

/* ---- Findings ---- */

// Three findings on rows: a field that is no number, a key that stands twice, a line of
// fewer fields; the note line and the separator make no row.
const std::string findings_file =
    "short\nlong\nunits\nCATALOG c\nPARM=Size\nPARM=Weight\n====\n"
    "(A1 1 10 )\n"
    "(A2 2 x )\n"
    "NOTE between\n"
    "(A3 3 30 )\n"
    "(A1 4 40 )\n"
    "(A5 5 )\n"
    "(END)\n";

class Table : public testing::Test {
protected:
    scratch_dir dir;
    cwd_guard cwd{dir.path};
};

TEST_F(Table, FindingsAreMarkedAndReached) {
    write_file(dir.at("F.CAT"), crlf(findings_file));
    struct step {
        std::string keys;
        int row;             // the cursor's screen row
        int col;             // the cursor's screen column
        std::string bottom;  // the bottom row
    };
    const std::string keys_row = " Esc: Walk  Enter: Edit  F4: Replace  F8: Next Finding  Ctrl-U: Undo  F2: Save";
    const std::vector<step> steps = {
        {"", 3, 5, keys_row},
        {"{F8}", 4, 10, " Line 9: field 2 (Weight) is not a number: \"x\""},
        {"{F8}{F8}", 6, 10, " Line 12: key \"(A1\" stands on line 8 too"},
        {"{F8}{F8}{F8}", 7, 10, " Line 13: 1 field where most data lines have 2"},
        {"{F8}{F8}{F8}{F8}", 4, 10, " Line 9: field 2 (Weight) is not a number: \"x\""},
        {"{ShiftF8}", 7, 5, " Line 13: 1 field where most data lines have 2"},
        {"{F8}{ShiftF8}", 7, 10, " Line 13: 1 field where most data lines have 2"},
        {"{Down}", 4, 5, " Line 9: field 2 (Weight) is not a number: \"x\""},
        {"{Down}{Down}", 5, 5, keys_row},
        {"{Down}{Right}", 4, 10, " Line 9: field 2 (Weight) is not a number: \"x\""},
    };
    for (const step& s : steps) {
        ASSERT_FALSE(run_sized("f.cat{Enter}{F5}" + s.keys, 80, 25));
        EXPECT_EQ(row(1), " F.CAT   line " + std::to_string(s.row - 2) + " of 5   column " +
                              std::to_string(s.col == 5 ? 1 : 2) + " of 2   3 findings")
            << s.keys;
        EXPECT_EQ(con_cursor_row(), s.row) << s.keys;
        EXPECT_EQ(con_cursor_col(), s.col) << s.keys;
        EXPECT_EQ(row(25), s.bottom) << s.keys << "\n" << con_dump();
    }
    // The grid: no row for the note; the marks in the error colour.
    ASSERT_FALSE(run_sized("f.cat{Enter}{F5}", 80, 25));
    EXPECT_EQ(row(2), "Key Size Weight");
    EXPECT_EQ(row(5), "(A3 3    30");
    EXPECT_EQ(attr_at(10, 4), error_attr) << con_dump();     // "x"
    EXPECT_EQ(attr_at(5, 4), regular_attr);                   // the number beside it
    EXPECT_EQ(attr_at(1, 6), error_attr);                     // the key that stands twice
    EXPECT_EQ(attr_at(5, 6), regular_attr);
    EXPECT_EQ(attr_at(1, 7), error_attr);                     // the short line, whole
    EXPECT_EQ(attr_at(5, 7), error_attr);
    EXPECT_EQ(attr_at(1, 3), regular_attr);
    ASSERT_FALSE(run_sized("f.cat{Enter}{F5}{F8}", 80, 25));
    EXPECT_EQ(attr_at(10, 4), marked_cursor_attr);
}

TEST_F(Table, ACleanFileHasNoFindingToReach) {
    write_file(dir.at("GATE150.CAT"), read_file(source_path("examples/GATE150.CAT")));
    ASSERT_FALSE(run_sized("gate150.cat{Enter}{F5}{Down}{F8}", 80, 25));
    EXPECT_EQ(row(25), " No findings");
    EXPECT_EQ(attr_at(2, 25), error_attr);
    EXPECT_EQ(con_bell_count(), 1);
    EXPECT_EQ(con_cursor_row(), 4);
}

/* ---- Scrolling ---- */

// A catalog of 200 data lines and 40 parameters: the value L * 100 + C on line L, column C.
std::string wide_catalog() {
    std::string text = "short\nlong\nunits\nCATALOG wide\n";
    for (int c = 1; c <= 40; ++c) text += "PARM=P" + std::to_string(c) + "\n";
    text += "====\n";
    for (int l = 1; l <= 200; ++l) {
        text += "(K" + std::to_string(l);
        for (int c = 1; c <= 40; ++c) text += " " + std::to_string(l * 100 + c);
        text += " )\n";
        if (l % 50 == 0) text += "NOTE fifty\n";
    }
    return text + "(END)\n";
}

TEST_F(Table, ScrollsByRowsAndColumns) {
    write_file(dir.at("WIDE.CAT"), wide_catalog());
    struct step {
        std::string keys;
        int line, column;       // the cursor's
        int top;                // the line on screen row 3
        std::string first_col;  // the header of the first field column shown
    };
    const std::vector<step> steps = {
        {"", 1, 1, 1, "P1"},
        {"{Down}{Down}{Right}", 3, 2, 1, "P1"},
        {"{Up}{Left}", 1, 1, 1, "P1"},
        {"{PgDn}", 23, 1, 23, "P1"},
        {"{PgDn}{PgDn}{PgUp}", 23, 1, 23, "P1"},
        {"{CtrlEnd}", 200, 1, 179, "P1"},
        {"{CtrlEnd}{PgDn}", 200, 1, 179, "P1"},
        {"{End}", 1, 40, 1, "P29"},
        {"{End}{Home}", 1, 1, 1, "P1"},
        {"{End}{Right}{Right}{Left}", 1, 39, 1, "P29"},
        {"{End}{Home}{End}{Left}{Left}{Left}", 1, 37, 1, "P29"},
        {"{CtrlEnd}{End}{CtrlHome}", 1, 1, 1, "P1"},
    };
    for (const step& s : steps) {
        ASSERT_FALSE(run_sized("wide.cat{Enter}{F5}" + s.keys, 80, 25));
        EXPECT_EQ(row(1), " WIDE.CAT   line " + std::to_string(s.line) + " of 200   column " + std::to_string(s.column) +
                              " of 40")
            << s.keys;
        EXPECT_EQ(con_row_text(3).substr(0, 6), ("(K" + std::to_string(s.top) + "    ").substr(0, 6)) << s.keys;
        EXPECT_EQ(con_row_text(2).substr(6, s.first_col.size() + 1), s.first_col + " ") << s.keys << "\n" << con_dump();
        // The cursor stands on the cell of its line and column.
        const std::string cell = std::to_string(s.line * 100 + s.column);
        EXPECT_EQ(con_row_text(con_cursor_row(), con_cursor_col(), con_cursor_col() + static_cast<int>(cell.size()) - 1),
                  cell)
            << s.keys << "\n" << con_dump();
        EXPECT_EQ(attr_at(con_cursor_col(), con_cursor_row()), cursor_attr);
    }
}

TEST_F(Table, UsesTheWholeTerminalAndCutsLongValues) {
    std::string text = "short\nlong\nunits\nCATALOG c\nPARM=Name\nPARM=Size\n====\n"
                       "(A1 \"A VALUE OF TWENTY-SIX CHARS\" 1 )\n"
                       "(A2 short 2 )\n"
                       "(END)\n";
    write_file(dir.at("CUT.CAT"), text);
    ASSERT_FALSE(run_sized("cut.cat{Enter}{F5}", 120, 40));
    EXPECT_EQ(con_row_text(3).size(), 120u);
    EXPECT_EQ(row(2), "Key Name                 Size");
    EXPECT_EQ(row(3), "(A1 A VALUE OF TWENTY-S\xAF 1");
    EXPECT_EQ(row(4), "(A2 short                2");
    EXPECT_EQ(row(40), " Esc: Walk  Enter: Edit  F4: Replace  F8: Next Finding  Ctrl-U: Undo  F2: Save");
    // On a terminal of 80 x 24 the view has 24 rows, every one of them in view.
    write_file(dir.at("WIDE.CAT"), wide_catalog());
    ASSERT_FALSE(run_sized("wide.cat{Enter}{F5}{PgDn}", 80, 24));
    EXPECT_EQ(row(1), " WIDE.CAT   line 22 of 200   column 1 of 40");
    EXPECT_EQ(con_row_text(3).substr(0, 6), "(K22  ");
    EXPECT_EQ(con_row_text(23).substr(0, 6), "(K42  ");
    EXPECT_EQ(row(24), " Esc: Walk  Enter: Edit  F4: Replace  F8: Next Finding  Ctrl-U: Undo  F2: Save");
    const script_view view = con_script_view();
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(view.first_row, 1);
    ASSERT_EQ(view.rows.size(), 24u);
    EXPECT_EQ(view.rows[23].substr(0, 10), " Esc: Walk");
}

/* ---- Back to the walk ---- */

TEST_F(Table, EscAndF5GoBackToTheWalkAtTheCursor) {
    write_file(dir.at("GATE150.CAT"), read_file(source_path("examples/GATE150.CAT")));
    for (const std::string leave : {"{Esc}", "{F5}"}) {
        ASSERT_FALSE(run_sized("gate150.cat{Enter}{F5}{Down}{Down}{Right}" + leave, 80, 25));
        EXPECT_EQ(row(23), row_with({{5, "(GV3 3 150 8.00 18.00 64 \"GATE VALVE 3\" A-1003 )"}})) << con_dump();
        EXPECT_EQ(con_row_text(11, 25, 27), "150");
        EXPECT_EQ(attr_at(25, 11), intense_attr);
        EXPECT_EQ(row(25), row_with({{2, walk_prompt}}));
        // The header of the walk is as it was.
        EXPECT_EQ(row(2), row_with({{23, "File Name: GATE150.CAT"}}));
        EXPECT_EQ(row(10), row_with({{3, "PARM1: Size"}, {25, "3"}}));
    }
}

/* ---- Edits ---- */

// Data lines of a quoted field and an unquoted one; one value that is no number.
const std::string edit_file =
    "short\nlong\nunits\nCATALOG c\nPARM=Size\nPARM=Code\nPARM=Name\n====\n"
    "(K1 1 X-1 \"one\" )\n"
    "NOTE keep this\n"
    "(K2 n/a X-1 \"two\" )\n"
    "(K3 3 Y-1 \"three\" )\n"
    "(K4 4 X-1 \"four\" )\n"
    "(END) tail\n"
    "after the end\n";

struct cell_edit_case {
    const char* name;
    std::string keys;     // after F5
    std::string from, to; // the text changed in the file; empty when nothing changes
    std::string bottom;   // the bottom row after the keys
    int bells;
};
void PrintTo(const cell_edit_case& c, std::ostream* os) { *os << c.name; }

class CellEdit : public testing::TestWithParam<cell_edit_case> {
protected:
    scratch_dir dir;
    cwd_guard cwd{dir.path};
};

TEST_P(CellEdit, ByTheWalksRules) {
    const cell_edit_case& c = GetParam();
    const std::string bytes = crlf(edit_file);
    write_file(dir.at("E.CAT"), bytes);
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}" + c.keys, 80, 25));
    EXPECT_EQ(row(25), c.bottom) << con_dump();
    EXPECT_EQ(con_bell_count(), c.bells);
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}" + c.keys + "{F2}", 80, 25));
    std::string expected = bytes;
    if (!c.from.empty()) expected.replace(expected.find(c.from), c.from.size(), c.to);
    EXPECT_EQ(read_file(dir.at("E.CAT")), expected);
    EXPECT_EQ(fs::exists(dir.at("E.BAK")), !c.from.empty());
}

const std::string saved = " Saved E.CAT";
INSTANTIATE_TEST_SUITE_P(
    Values, CellEdit,
    testing::Values(
        cell_edit_case{"Unquoted", "{Down}{Enter}2{Enter}", "(K2 n/a ", "(K2 2 ", " Esc: Walk  Enter: Edit  F4: Replace  F8: Next Finding  Ctrl-U: Undo  F2: Save", 0},
        cell_edit_case{"QuotesKept", "{End}{Enter}uno{Enter}", "\"one\"", "\"uno\"", " Esc: Walk  Enter: Edit  F4: Replace  F8: Next Finding  Ctrl-U: Undo  F2: Save", 0},
        cell_edit_case{"BlanksInAQuotedField", "{End}{Enter}one two{Enter}", "\"one\"", "\"one two\"", " Esc: Walk  Enter: Edit  F4: Replace  F8: Next Finding  Ctrl-U: Undo  F2: Save", 0},
        cell_edit_case{"BlankInAnUnquotedFieldRefused", "{Right}{Enter}X 1{Enter}", "", "",
                       " One word only: put a value with blanks in quotes", 1},
        cell_edit_case{"EmptyUnquotedRefused", "{Enter}{Enter}", "", "", " Esc: Walk  Enter: Edit  F4: Replace  F8: Next Finding  Ctrl-U: Undo  F2: Save", 1},
        cell_edit_case{"EscCancels", "{Enter}77{Esc}", "", "", " Esc: Walk  Enter: Edit  F4: Replace  F8: Next Finding  Ctrl-U: Undo  F2: Save", 0},
        cell_edit_case{"UndoneEdit", "{Enter}77{Enter}{CtrlU}", "", "", " Esc: Walk  Enter: Edit  F4: Replace  F8: Next Finding  Ctrl-U: Undo  F2: Save", 0},
        cell_edit_case{"RedoneEdit", "{Enter}77{Enter}{CtrlU}{CtrlR}", "(K1 1 ", "(K1 77 ", " Esc: Walk  Enter: Edit  F4: Replace  F8: Next Finding  Ctrl-U: Undo  F2: Save", 0}));

TEST_F(Table, TheValueInputSaysItsLimit) {
    write_file(dir.at("E.CAT"), edit_file);
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}{Enter}" + std::string(39, 'S'), 80, 25));
    EXPECT_EQ(row(24), "");
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}{Enter}" + std::string(40, 'S'), 80, 25));
    EXPECT_EQ(row(24), " 39 characters at most");
    EXPECT_EQ(row(25), " Size of (K1: " + std::string(39, 'S'));
    EXPECT_EQ(con_bell_count(), 1);
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}{Enter}" + std::string(40, 'S') + "{Bksp}", 80, 25));
    EXPECT_EQ(row(24), "");
}

// The keys of a replace of X-1 by Z-9 in the Code column, after F5: the cursor to the
// column of a line that holds it, F4 with its value offered, the new value, Y.
const std::string replace_keys = "{Right}{F4}{Enter}Z-9{Enter}";

TEST_F(Table, AReplaceAsksAndChangesEveryLineThatHoldsTheValue) {
    const std::string bytes = crlf(edit_file);
    write_file(dir.at("E.CAT"), bytes);
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}{Right}{F4}", 80, 25));
    EXPECT_EQ(row(25), " Replace in Code: X-1");
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}" + replace_keys, 80, 25));
    EXPECT_EQ(row(25), " 3 lines change. Y: Replace  other key: Cancel");
    // Another key than Y changes nothing.
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}" + replace_keys + "n", 80, 25));
    EXPECT_EQ(row(3), "(K1 1    X-1  one");
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}" + replace_keys + "y", 80, 25));
    EXPECT_EQ(row(25), " Replaced in 3 lines");
    EXPECT_EQ(row(3), "(K1 1    Z-9  one");
    EXPECT_EQ(row(4), "(K2 n/a  Z-9  two");
    EXPECT_EQ(row(5), "(K3 3    Y-1  three");
    EXPECT_EQ(row(6), "(K4 4    Z-9  four");
    // A value no line holds.
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}{Right}{F4}Q-1{Enter}Z{Enter}", 80, 25));
    EXPECT_EQ(row(25), " No line holds Q-1 in Code");
    EXPECT_EQ(con_bell_count(), 1);
    // A value no line can take, and one that changes nothing.
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}{Right}{F4}{Enter}Z 9{Enter}", 80, 25));
    EXPECT_EQ(row(25), " No line can take it: One word only: put a value with blanks in quotes");
    EXPECT_EQ(con_bell_count(), 1);
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}{Right}{F4}{Enter}X-1{Enter}", 80, 25));
    EXPECT_EQ(row(25), " Nothing changes");
    EXPECT_EQ(con_bell_count(), 0);
    // In a quoted column the value keeps its quotes on every line.
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}{End}{F4}one{Enter}un deux{Enter}y", 80, 25));
    EXPECT_EQ(row(3), "(K1 1    X-1  un deux");
    EXPECT_EQ(read_file(dir.at("E.CAT")), bytes);
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}{End}{F4}one{Enter}un deux{Enter}y{F2}", 80, 25));
    std::string expected = bytes;
    expected.replace(expected.find("\"one\""), 5, "\"un deux\"");
    EXPECT_EQ(read_file(dir.at("E.CAT")), expected);
}

// A replace and a cell edit from the table, saved with F2, write the bytes the same edits
// make in the walk, and leave the file clean for the check.
TEST_F(Table, AReplaceSavedIsTheWalksFileAndChecksClean) {
    const std::string bytes = crlf(edit_file);
    ASSERT_EQ(check_catalog(edit_file).size(), 1u);
    write_file(dir.at("E.CAT"), bytes);
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}" + replace_keys + "y{Down}{Left}{Enter}2{Enter}", 80, 25));
    EXPECT_EQ(row(1), " E.CAT   line 2 of 4   column 1 of 3   unsaved");
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}" + replace_keys + "y{Down}{Left}{Enter}2{Enter}{F2}", 80, 25));
    EXPECT_EQ(row(25), saved);
    EXPECT_EQ(row(1), " E.CAT   line 2 of 4   column 1 of 3");
    const std::string from_table = read_file(dir.at("E.CAT"));
    EXPECT_TRUE(check_catalog(as_read(from_table)).empty());
    EXPECT_EQ(read_file(dir.at("E.BAK")), bytes);

    write_file(dir.at("E.CAT"), bytes);
    fs::remove(dir.at("E.BAK"));
    ASSERT_FALSE(run_sized("e.cat{Enter}{Down}{Esc}Z-9{Enter}{PgDn}{Up}{Esc}2{Enter}{Down}{Esc}Z-9{Enter}"
                            "{PgDn}{PgDn}{Esc}Z-9{Enter}{PgDn}", 80, 25));
    ASSERT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
    EXPECT_EQ(read_file(dir.at("E.CAT")), from_table);
    std::string expected = bytes;
    for (std::size_t at; (at = expected.find("X-1")) != std::string::npos;) expected.replace(at, 3, "Z-9");
    expected.replace(expected.find("n/a"), 3, "2");
    EXPECT_EQ(from_table, expected);
}

TEST_F(Table, AReplaceIsOneUndoStep) {
    const std::string bytes = crlf(edit_file);
    write_file(dir.at("E.CAT"), bytes);
    // Undone in the table: the grid and the file are as loaded, and the walk's end
    // writes nothing.
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}" + replace_keys + "y{CtrlU}", 80, 25));
    EXPECT_EQ(row(3), "(K1 1    X-1  one");
    EXPECT_EQ(row(6), "(K4 4    X-1  four");
    EXPECT_EQ(row(1), " E.CAT   line 1 of 4   column 2 of 3   1 finding");
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}" + replace_keys + "y{CtrlU}{CtrlR}", 80, 25));
    EXPECT_EQ(row(3), "(K1 1    Z-9  one");
    EXPECT_EQ(row(6), "(K4 4    Z-9  four");
    ASSERT_TRUE(run_sized("e.cat{Enter}{F5}" + replace_keys + "y{CtrlU}{Esc}{PgDn}{PgDn}{PgDn}{PgDn}y", 80, 25));
    EXPECT_EQ(read_file(dir.at("E.CAT")), bytes);
    EXPECT_FALSE(fs::exists(dir.at("E.BAK")));
    // Undone in the walk: one Ctrl-U takes back every line of it.
    ASSERT_FALSE(run_sized("e.cat{Enter}{F5}" + replace_keys + "y{Esc}{CtrlU}{F5}", 80, 25));
    EXPECT_EQ(row(3), "(K1 1    X-1  one");
    EXPECT_EQ(row(6), "(K4 4    X-1  four");
    ASSERT_TRUE(run_sized("e.cat{Enter}{F5}" + replace_keys + "y{Esc}{CtrlU}{PgDn}{PgDn}{PgDn}{PgDn}y", 80, 25));
    EXPECT_EQ(read_file(dir.at("E.CAT")), bytes);
    EXPECT_FALSE(fs::exists(dir.at("E.BAK")));
}

/* ---- The keys in the help and the manuals ---- */

TEST(TableKeys, HelpManualPageAndReadmeNameEveryKey) {
    std::set<std::string> keys;
    const std::string list = table_key_list();
    for (const table_key& key : table_keys()) {
        keys.insert(key.name);
        EXPECT_NE(list.find("  " + std::string(key.name)), std::string::npos) << key.name;
    }
    EXPECT_EQ(manual_page_key_names("Table view"), keys);
    EXPECT_EQ(readme_key_names("| table key | what it does |\n|---|---|\n"), keys);
}

}  // namespace
