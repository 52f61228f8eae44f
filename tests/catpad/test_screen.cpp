// The editor screen: the file prompt, the header and the first data line of a file.
#include "session.h"

#include <gtest/gtest.h>

namespace {

class Screen : public testing::Test {
protected:
    scratch_dir dir;
    cwd_guard cwd{dir.path};
    void put(const std::string& name, const std::string& text) { write_file(dir.at(name), crlf(text)); }
};

TEST_F(Screen, ExampleFileAtItsFirstDataLine) {
    put("TEST.CAT", example_catalog);
    ASSERT_FALSE(run_catpad("TEST.CAT{Enter}"));
    std::vector<std::pair<int, std::string>> expected[] = {
        {},
        {{23, "File Name: "}, {34, "TEST.CAT"}},
        {},
        {{12, "Layer Name: layer name"}},
        {{5, "Short Description: "}, {24, "short description"}},
        {{6, "Long Description: "}, {24, "long description"}},
        {},
        {{5, "Units: "}, {12, "units"}, {40, "Catalog: "}, {50, "catalog name"}},
        {},
        {{3, "PARM1: first field"}, {25, "10"}},
        {{3, "PARM2: second field"}, {25, "two words"}},
        {{3, "PARM3: third"}, {25, "3.5"}},
        {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
        {{5, "(KEY1 10 \"two words\" 3.5 )"}},
        {},
        {{2, walk_prompt}},
    };
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), row_with(expected[r - 1])) << "row " << r << "\n" << con_dump();

    struct {
        int col, row, attr;
    } colours[] = {
        {23, 2, regular_attr}, {34, 2, intense_attr}, {41, 2, intense_attr}, {12, 4, regular_attr},
        {24, 4, regular_attr}, {5, 5, regular_attr},  {24, 5, regular_attr}, {24, 6, regular_attr},
        {12, 8, regular_attr}, {50, 8, regular_attr}, {3, 10, regular_attr}, {25, 10, intense_attr},
        {26, 10, intense_attr}, {25, 11, regular_attr}, {25, 12, regular_attr}, {5, 23, regular_attr},
        {2, 25, intense_attr}, {71, 25, intense_attr},
    };
    for (auto& c : colours) EXPECT_EQ(attr_at(c.col, c.row), c.attr) << "at " << c.col << "," << c.row << "\n" << con_dump();
    EXPECT_EQ(con_cursor_col(), 25);
    EXPECT_EQ(con_cursor_row(), 10);
    EXPECT_EQ(con_bell_count(), 0);
}

TEST_F(Screen, FilePromptBeforeAnyName) {
    ASSERT_FALSE(run_catpad(""));
    EXPECT_EQ(row(2), row_with({{23, "File Name: "}}));
    EXPECT_EQ(row(25), row_with({{2, "Type in the name of the file to edit -- enter 'Quit' to terminate"}}));
    EXPECT_EQ(attr_at(2, 25), intense_attr);
    EXPECT_EQ(con_cursor_col(), 34);
    EXPECT_EQ(con_cursor_row(), 2);
}

// Header shapes: the layer line only before a fifth-line catalog line, header texts
// trimmed and kept to their fields.
struct header_case {
    const char* name;
    std::string head;
    std::vector<std::pair<int, std::string>> row4, row5, row6, row8;
};
// A case prints as its name (in the test listing and in failure messages), not as
// the bytes of the struct.
void PrintTo(const header_case& c, std::ostream* os) { *os << c.name; }

class Header : public Screen, public testing::WithParamInterface<header_case> {};

TEST_P(Header, Shown) {
    const header_case& c = GetParam();
    put("H.CAT", c.head + "(K 1 )\n(END)\n");
    ASSERT_FALSE(run_catpad("h.cat{Enter}"));
    EXPECT_EQ(row(4), row_with(c.row4)) << con_dump();
    EXPECT_EQ(row(5), row_with(c.row5)) << con_dump();
    EXPECT_EQ(row(6), row_with(c.row6)) << con_dump();
    EXPECT_EQ(row(7), "") << con_dump();
    EXPECT_EQ(row(8), row_with(c.row8)) << con_dump();
    EXPECT_EQ(row(23), row_with({{5, "(K 1 )"}})) << con_dump();
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Header,
    testing::Values(
        header_case{"FourLineHeader",
                    "short\nlong\nunits\ncatalog  two words  \n",
                    {},
                    {{5, "Short Description: "}, {24, "short"}},
                    {{6, "Long Description: "}, {24, "long"}},
                    {{5, "Units: "}, {12, "units"}, {40, "Catalog: "}, {50, "two words"}}},
        header_case{"NeitherLineIsCatalog",
                    "short\nlong\nunits\nCAT X\n",
                    {},
                    {{5, "Short Description: "}, {24, "short"}},
                    {{6, "Long Description: "}, {24, "long"}},
                    {{5, "Units: "}, {12, "units"}, {40, "Catalog: "}, {50, "X"}}},
        header_case{"TrailingBlanksTrimmed",
                    "lay   \nshort  \nlong \nunits   \nCatalog name\n",
                    {{12, "Layer Name: lay"}},
                    {{5, "Short Description: "}, {24, "short"}},
                    {{6, "Long Description: "}, {24, "long"}},
                    {{5, "Units: "}, {12, "units"}, {40, "Catalog: "}, {50, "name"}}},
        header_case{"LongTextsKeptToTheirFields",
                    std::string(30, 'L') + "\n" + std::string(50, 'S') + "\n" + std::string(70, 'D') + "\n" +
                        std::string(25, 'U') + "\nCATALOG " + std::string(30, 'C') + "\n",
                    {{12, "Layer Name: " + std::string(18, 'L')}},
                    {{5, "Short Description: "}, {24, std::string(38, 'S')}},
                    {{6, "Long Description: "}, {24, std::string(57, 'D')}},
                    {{5, "Units: "}, {12, std::string(18, 'U')}, {40, "Catalog: "}, {50, std::string(18, 'C')}}}),
    [](const testing::TestParamInfo<header_case>& param_info) { return param_info.param.name; });

// Parameter names: listed on the rows of their fields, shortened at a blank, in any case.
TEST_F(Screen, ParameterNames) {
    put("P.CAT",
        "l\ns\nd\nu\nCATALOG c\n"
        "parm=lower case name\n"
        "PARM no equals sign\n"
        "PARMS=abcdefghijklmnopqrstuvwxyz\n"
        "PARM=exactly13chars\n"
        "PARM=  x\n"
        "(K 1 )\n(END)\n");
    ASSERT_FALSE(run_catpad("p.cat{Enter}"));
    EXPECT_EQ(row(10), row_with({{3, "PARM1: lower case"}, {25, "1"}})) << con_dump();
    EXPECT_EQ(row(11), row_with({{3, "PARM2: abcdefghijklmn"}})) << con_dump();
    EXPECT_EQ(row(12), row_with({{3, "PARM3: exactly13chars"}})) << con_dump();
    EXPECT_EQ(row(13), row_with({{3, "PARM4:   x"}})) << con_dump();
    EXPECT_EQ(row(14), "") << con_dump();
}

// More names and fields than rows 10 to 22 hold: the rows scroll so that the field under
// the cursor is shown with its name, a mark in column 1 says more lie above (row 10) or
// below (row 22), and the current line, message and prompt rows stay theirs.
TEST_F(Screen, MoreThanThirteenNamesAndFields) {
    std::string text = "l\ns\nd\nu\nCATALOG c\n";
    std::string data = "(K";
    for (int i = 1; i <= 16; ++i) {
        text += "PARM=p" + std::to_string(i) + "\n";
        data += " f" + std::to_string(i);
    }
    text += data + " )\n(END)\n";
    put("M.CAT", text);
    // At the start: the first 13, and the mark of more below.
    ASSERT_FALSE(run_catpad("m.cat{Enter}"));
    EXPECT_EQ(row(10), row_with({{3, "PARM1: p1"}, {25, "f1"}})) << con_dump();
    EXPECT_EQ(row(22), "\x19" + row_with({{3, "PARM13: p13"}, {25, "f13"}}).substr(1)) << con_dump();
    std::string downs;
    for (int i = 0; i < 15; ++i) downs += "{Down}";
    ASSERT_FALSE(run_catpad("m.cat{Enter}" + downs));
    EXPECT_EQ(row(10), "\x18" + row_with({{3, "PARM4: p4"}, {25, "f4"}}).substr(1)) << con_dump();
    EXPECT_EQ(row(22), row_with({{3, "PARM16: p16"}, {25, "f16"}})) << con_dump();
    EXPECT_EQ(row(23), row_with({{5, data + " )"}})) << con_dump();
    EXPECT_EQ(row(24), "") << con_dump();
    EXPECT_EQ(row(25), row_with({{2, walk_prompt}})) << con_dump();
    EXPECT_EQ(attr_at(25, 22), intense_attr);
    EXPECT_EQ(con_cursor_row(), 22);
    // The last field is edited like any other, and the rows go back up with the cursor.
    ASSERT_FALSE(run_catpad("m.cat{Enter}" + downs + "{Esc}new{Enter}{Up}{Up}{Up}{Up}"));
    EXPECT_NE(row(23).find(" f15 new )"), std::string::npos) << con_dump();
    EXPECT_EQ(row(10), "\x18" + row_with({{3, "PARM4: p4"}, {25, "f4"}}).substr(1)) << con_dump();
    ASSERT_FALSE(run_catpad("m.cat{Enter}" + downs + "{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}"));
    EXPECT_EQ(row(10), row_with({{3, "PARM1: p1"}, {25, "f1"}})) << con_dump();
    EXPECT_EQ(con_cursor_row(), 10);
}

// A current line longer than row 23 goes on in row 24 and never reaches the prompt line.
TEST_F(Screen, LongCurrentLine) {
    std::string longline = "(K " + std::string(200, 'x') + " )";
    put("L.CAT", "s\nd\nu\nCATALOG c\n(A 1 )\n" + longline + "\n(END)\n");
    ASSERT_FALSE(run_catpad("l.cat{Enter}{PgDn}"));
    EXPECT_EQ(con_row_text(23).substr(4), longline.substr(0, 76)) << con_dump();
    EXPECT_EQ(con_row_text(24), longline.substr(76, 80)) << con_dump();
    EXPECT_EQ(row(25), row_with({{2, walk_prompt}})) << con_dump();
    EXPECT_EQ(row(1), "") << con_dump();
    ASSERT_FALSE(run_catpad("l.cat{Enter}{PgDn}{PgUp}"));
    EXPECT_EQ(row(23), row_with({{5, "(A 1 )"}})) << con_dump();
    EXPECT_EQ(row(24), "") << con_dump();
}

}  // namespace
