// The walk over the data lines: PgUp and PgDn, the field cursor, the end of the walk.
#include "session.h"
#include "words.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Data lines with notes and separators between them, and lines of different field counts.
const std::string walk_file =
    "short\nlong\nunits\nCATALOG c\n"
    "PARM=a\nPARM=b\nPARM=c\n"
    "(A1 a1 a2 a3 )\n"
    "NOTE between\n"
    "====\n"
    "(B1 b1 b2 )\n"
    "(C1 c1 c2 )\n"
    "(D1 )\n"
    "(E1 e1 e2 e3 )\n"
    "(END)\n";

struct walk_case {
    const char* name;
    std::string keys;
    std::string line;       // row 23 from column 5
    int field;              // the highlighted field row offset (0: none)
    std::string highlight;  // its text
    int bells = 0;
};
// A case prints as its name (in the test listing and in failure messages), not as
// the bytes of the struct.
void PrintTo(const walk_case& c, std::ostream* os) { *os << c.name; }

class Walk : public testing::TestWithParam<walk_case> {
protected:
    scratch_dir dir;
    cwd_guard cwd{dir.path};
};

TEST_P(Walk, StopsAt) {
    const walk_case& c = GetParam();
    write_file(dir.at("W.CAT"), crlf(walk_file));
    ASSERT_FALSE(run_catpad("w.cat{Enter}" + c.keys));
    EXPECT_EQ(row(23), row_with({{5, c.line}})) << con_dump();
    EXPECT_EQ(row(25), row_with({{2, walk_prompt}})) << con_dump();
    if (c.field > 0) {
        int r = 9 + c.field;
        EXPECT_EQ(con_row_text(r, 25, 24 + static_cast<int>(c.highlight.size())), c.highlight) << con_dump();
        for (int i = 0; i < static_cast<int>(c.highlight.size()); ++i) EXPECT_EQ(attr_at(25 + i, r), intense_attr);
        // The other fields of the line are in the regular colours.
        int fields = static_cast<int>(split_line(c.line).size()) - 2;
        for (int other = 10; other <= 9 + fields; ++other) {
            if (other != r) {
                EXPECT_EQ(attr_at(25, other), regular_attr) << "row " << other << "\n" << con_dump();
            }
        }
        EXPECT_EQ(con_cursor_col(), 25);
        EXPECT_EQ(con_cursor_row(), r);
    }
    EXPECT_EQ(con_bell_count(), c.bells);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Walk,
    testing::Values(
        walk_case{"FirstDataLine", "", "(A1 a1 a2 a3 )", 1, "a1"},
        walk_case{"PgUpAtFirstDataLineDoesNothing", "{PgUp}{PgUp}", "(A1 a1 a2 a3 )", 1, "a1"},
        walk_case{"PgDnPassesNoteAndSeparator", "{PgDn}", "(B1 b1 b2 )", 1, "b1"},
        walk_case{"PgUpPassesNoteAndSeparator", "{PgDn}{PgUp}", "(A1 a1 a2 a3 )", 1, "a1"},
        walk_case{"PgUpToPreviousDataLine", "{PgDn}{PgDn}{PgUp}", "(B1 b1 b2 )", 1, "b1"},
        walk_case{"DownMovesField", "{Down}", "(A1 a1 a2 a3 )", 2, "a2"},
        walk_case{"DownStopsAtLastField", "{Down}{Down}{Down}{Down}", "(A1 a1 a2 a3 )", 3, "a3"},
        walk_case{"UpStopsAtFieldOne", "{Down}{Up}{Up}", "(A1 a1 a2 a3 )", 1, "a1"},
        walk_case{"OtherKeysIgnored", "x{Left}{Home}{Enter}", "(A1 a1 a2 a3 )", 1, "a1"},
        walk_case{"FieldKeptAcrossLines", "{Down}{PgDn}{PgDn}", "(C1 c1 c2 )", 2, "c2"},
        walk_case{"FieldClampedToLastField", "{Down}{Down}{PgDn}", "(B1 b1 b2 )", 2, "b2"},
        walk_case{"ClampedFieldStaysClamped", "{Down}{Down}{PgDn}{PgDn}{PgDn}{PgDn}", "(E1 e1 e2 e3 )", 2, "e2"},
        walk_case{"LineWithoutFields", "{PgDn}{PgDn}{PgDn}", "(D1 )", 0, ""},
        walk_case{"EscRefusedOnLineWithoutFields", "{PgDn}{PgDn}{PgDn}{Esc}", "(D1 )", 0, "", 1},
        walk_case{"FieldKeptOverLineWithoutFields", "{Down}{Down}{PgDn}{PgDn}{Down}{PgDn}{PgDn}", "(E1 e1 e2 e3 )", 2,
                  "e2"}),
    [](const testing::TestParamInfo<walk_case>& param_info) { return param_info.param.name; });

class WalkEnd : public testing::Test {
protected:
    scratch_dir dir;
    cwd_guard cwd{dir.path};
};

// A line with fewer fields than the one before clears the rows of the fields it lacks.
TEST_F(WalkEnd, FewerFieldsClearRowsBelow) {
    write_file(dir.at("W.CAT"), crlf(walk_file));
    ASSERT_FALSE(run_catpad("w.cat{Enter}{PgDn}"));
    EXPECT_EQ(row(10), row_with({{3, "PARM1: a"}, {25, "b1"}})) << con_dump();
    EXPECT_EQ(row(11), row_with({{3, "PARM2: b"}, {25, "b2"}})) << con_dump();
    EXPECT_EQ(row(12), row_with({{3, "PARM3: c"}})) << con_dump();
    ASSERT_FALSE(run_catpad("w.cat{Enter}{PgDn}{PgDn}{PgDn}"));
    for (int r = 10; r <= 12; ++r) EXPECT_EQ(con_row_text(r, 25, 80), std::string(56, ' ')) << con_dump();
}

// A field's whole row from its column is cleared before its text is written: nothing of
// a longer value of the line before stays, also past the 15 columns of the field area.
TEST_F(WalkEnd, ShorterValueLeavesNoTail) {
    std::string text = "short\nlong\nunits\nCATALOG c\nPARM=a\n(A \"GATE VALVE 2 1/2\" )\n(B \"\" )\n(END)\n";
    write_file(dir.at("W.CAT"), crlf(text));
    ASSERT_FALSE(run_catpad("w.cat{Enter}"));
    EXPECT_EQ(row(10), row_with({{3, "PARM1: a"}, {25, "GATE VALVE 2 1/2"}})) << con_dump();
    ASSERT_FALSE(run_catpad("w.cat{Enter}{PgDn}"));
    EXPECT_EQ(row(10), row_with({{3, "PARM1: a"}})) << con_dump();
}

TEST_F(WalkEnd, PgDnAtLastDataLineSavesAndAsksToQuit) {
    write_file(dir.at("W.CAT"), crlf(walk_file));
    ASSERT_FALSE(run_catpad("w.cat{Enter}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}"));
    EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
    EXPECT_EQ(attr_at(2, 25), intense_attr);
    EXPECT_EQ(con_cursor_col(), 17);
    EXPECT_EQ(con_cursor_row(), 25);
    // Nothing was changed, so nothing was written.
    EXPECT_EQ(read_file(dir.at("W.CAT")), crlf(walk_file));
    EXPECT_FALSE(std::filesystem::exists(dir.at("W.BAK")));
}

TEST_F(WalkEnd, QuitAnswers) {
    struct {
        std::string answer;
        bool ends;
    } cases[] = {{"y", true}, {"Y", true}, {"n", false}, {"{Enter}", false}, {"{Down}", false}, {"q", false}};
    for (auto& c : cases) {
        write_file(dir.at("W.CAT"), crlf(walk_file));
        bool ended = run_catpad("w.cat{Enter}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}" + c.answer);
        EXPECT_EQ(ended, c.ends) << c.answer;
        if (!c.ends) {
            // Back at the file prompt, with the last name offered and the screen cleared.
            EXPECT_EQ(row(2), row_with({{23, "File Name: "}, {34, "W.CAT"}})) << c.answer << "\n" << con_dump();
            EXPECT_EQ(row(4), "") << con_dump();
            EXPECT_EQ(row(25), row_with({{2, "Type in the name of the file to edit -- enter 'Quit' to terminate"}}));
            EXPECT_EQ(con_cursor_col(), 34);
            EXPECT_EQ(con_cursor_row(), 2);
        } else {
            EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}, {17, c.answer}})) << con_dump();
            EXPECT_EQ(attr_at(17, 25), regular_attr);
        }
    }
}

TEST_F(WalkEnd, BodyWithoutDataLinesIsWalkedWithoutStop) {
    std::string text = "short\nlong\nunits\nCATALOG c\nPARM=a\nNOTE n\n(END)\n";
    write_file(dir.at("N.CAT"), crlf(text));
    ASSERT_FALSE(run_catpad("n.cat{Enter}"));
    EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
    EXPECT_EQ(row(10), row_with({{3, "PARM1: a"}})) << con_dump();
    EXPECT_EQ(read_file(dir.at("N.CAT")), crlf(text));
    EXPECT_FALSE(std::filesystem::exists(dir.at("N.BAK")));
}

TEST_F(WalkEnd, ShortAndEmptyFiles) {
    for (std::string text : {std::string(""), std::string("one\r\n"), std::string("a\r\nb\r\nc\r\nCATALOG\r\n"),
                             std::string("no line end"), std::string("(K 1 )\r\n(K 2 )")}) {
        write_file(dir.at("S.CAT"), text);
        ASSERT_FALSE(run_catpad("s.cat{Enter}")) << text;
        EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
        EXPECT_EQ(read_file(dir.at("S.CAT")), text);
    }
}

}  // namespace
