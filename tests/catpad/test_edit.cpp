// Field edits: the line changed on the screen and in the file saved back, byte for byte.
#include "session.h"

#include "check.h"
#include "dosfs.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

const std::string head = "lay\nshort\nlong\nunits\nCATALOG c\nPARM=a\nPARM=b\nPARM=c\n";

struct edit_case {
    const char* name;
    std::string data;   // the data line before the edit
    std::string keys;   // keys at the data line, before the PgDn that ends the walk
    std::string saved;  // the data line as saved
    int bells = 0;
};
// A case prints as its name (in the test listing and in failure messages), not as
// the bytes of the struct.
void PrintTo(const edit_case& c, std::ostream* os) { *os << c.name; }

class Edit : public testing::TestWithParam<edit_case> {
protected:
    scratch_dir dir;
    cwd_guard cwd{dir.path};
};

TEST_P(Edit, SavedLine) {
    const edit_case& c = GetParam();
    std::string before = head + c.data + "\n(END)\n";
    std::string after = head + c.saved + "\n(END)\n";
    write_file(dir.at("E.CAT"), crlf(before));
    ASSERT_FALSE(run_catpad("e.cat{Enter}" + c.keys));
    // The current line shows the edited text at once.
    EXPECT_EQ(row(23), row_with({{5, c.saved.substr(0, 76)}})) << con_dump();
    EXPECT_EQ(con_bell_count(), c.bells) << con_dump();
    ASSERT_FALSE(run_catpad("e.cat{Enter}" + c.keys + "{PgDn}"));
    EXPECT_EQ(read_file(dir.at("E.CAT")), crlf(after));
    // A walk that changed nothing leaves no backup either.
    if (c.saved == c.data)
        EXPECT_FALSE(std::filesystem::exists(dir.at("E.BAK")));
    else
        EXPECT_EQ(read_file(dir.at("E.BAK")), crlf(before));
}

std::string long_tail(std::size_t n) { return std::string(n, 'z'); }

INSTANTIATE_TEST_SUITE_P(
    Fields, Edit,
    testing::Values(
        edit_case{"Unquoted", "(K 10 \"two words\" 3.5 )", "{Esc}99{Enter}", "(K 99 \"two words\" 3.5 )"},
        edit_case{"Quoted", "(K 10 \"two words\" 3.5 )", "{Down}{Esc}new text{Enter}", "(K 10 \"new text\" 3.5 )"},
        edit_case{"LastField", "(K 10 \"x\" 3.5 )", "{Down}{Down}{Esc}4{Enter}", "(K 10 \"x\" 4 )"},
        // Enter alone would take an unquoted field's word out of the line and shift every
        // later value under the wrong name: refused with the bell.
        edit_case{"EnterAloneRefusedForUnquoted", "(K 10 \"x\" 3.5 )", "{Esc}{Enter}", "(K 10 \"x\" 3.5 )", 1},
        edit_case{"BlanksOnlyRefusedForUnquoted", "(K 10 \"x\" 3.5 )", "{Esc}   {Enter}", "(K 10 \"x\" 3.5 )", 1},
        edit_case{"BlanksInQuoted", "(K 10 \"x\" 3.5 )", "{Down}{Esc}  {Enter}", "(K 10 \"  \" 3.5 )"},
        edit_case{"EnterAloneRefusedForLastUnquoted", "(K 10 \"x\" 3.5 )", "{Down}{Down}{Esc}{Enter}",
                  "(K 10 \"x\" 3.5 )", 1},
        // Esc while a value is typed abandons it: the line stays.
        edit_case{"EscCancelsTheValue", "(K 10 \"x\" 3.5 )", "{Esc}99{Esc}", "(K 10 \"x\" 3.5 )"},
        edit_case{"EscCancelsThenEdit", "(K 10 \"x\" 3.5 )", "{Esc}99{Esc}{Down}{Esc}y{Enter}", "(K 10 \"y\" 3.5 )"},
        edit_case{"EscCancelsAnEmptyValue", "(K 10 \"x\" 3.5 )", "{Down}{Esc}{Esc}", "(K 10 \"x\" 3.5 )"},
        edit_case{"SameValueChangesNothing", "(K 10 \"x\" 3.5 )", "{Esc}10{Enter}", "(K 10 \"x\" 3.5 )"},
        edit_case{"EnterAloneEmptiesQuoted", "(K 10 \"x\" 3.5 )", "{Down}{Esc}{Enter}", "(K 10 \"\" 3.5 )"},
        // The first field of a "(*" line keeps its "*": without it the field would join the
        // first word and the later values would move.
        edit_case{"StarFieldWithoutTheStarRefused", "(*KEY 1 2 )", "{Esc}NEW{Enter}", "(*KEY 1 2 )", 1},
        edit_case{"StarFieldWithTheStar", "(*KEY 1 2 )", "{Esc}*NEW{Enter}", "(*NEW 1 2 )"},
        edit_case{"StarFieldSecondField", "(*KEY 1 2 )", "{Down}{Esc}9{Enter}", "(*KEY 9 2 )"},
        edit_case{"TwoEditsSameField", "(K 1 2 )", "{Esc}abc{Enter}{Esc}d{Enter}", "(K d 2 )"},
        edit_case{"BackspaceInValue", "(K 1 2 )", "{Esc}ab{Bksp}c{Enter}", "(K ac 2 )"},
        // A value keeps the line's number of words: blanks in a value for an unquoted field
        // need quotes, and a quote inside a quoted one is refused.
        edit_case{"BlanksInUnquotedRefused", "(K 10 20 30 )", "{Esc}a b{Enter}{Down}{Esc}X{Enter}",
                  "(K 10 X 30 )", 1},
        edit_case{"BlanksInQuotesForUnquoted", "(K 10 20 30 )", "{Esc}\"64 LB\"{Enter}{Down}{Esc}X{Enter}",
                  "(K \"64 LB\" X 30 )"},
        edit_case{"QuoteInQuotedRefused", "(K 10 \"x\" 3.5 )", "{Down}{Esc}GATE VALVE 2 1/2\"{Enter}",
                  "(K 10 \"x\" 3.5 )", 1},
        edit_case{"QuotesTypedForQuoted", "(K 10 \"x\" 3.5 )", "{Down}{Esc}\"a b\"{Enter}", "(K 10 \"a b\" 3.5 )"},
        edit_case{"UnclosedQuoteForUnquotedRefused", "(K 10 20 )", "{Esc}\"ab{Enter}", "(K 10 20 )", 1},
        edit_case{"QuoteThenWordForUnquotedRefused", "(K 10 20 )", "{Esc}\"a\"b{Enter}", "(K 10 20 )", 1},
        edit_case{"InchMarkInUnquoted", "(K 10 20 )", "{Esc}2\"{Enter}", "(K 2\" 20 )"},
        edit_case{"ParenStarInUnquotedRefused", "(K 10 20 )", "{Esc}(*x{Enter}", "(K 10 20 )", 1},
        edit_case{"StarFieldThenNextField", "(*KEY 1 2 )", "{Esc}*NEW{Enter}{Down}{Esc}5{Enter}", "(*NEW 5 2 )"},
        edit_case{"RefusedEmptyThenSameRow", "(K 10 20 30 )", "{Esc}{Enter}{Esc}x{Enter}", "(K x 20 30 )", 1},
        // A field value never longer than 39 characters.
        edit_case{"ValueOfAtMost39", "(K 1 )", "{Esc}" + std::string(42, 'v') + "{Enter}",
                  "(K " + std::string(39, 'v') + " )", 3},
        // An edit that would make the line longer than 254 characters is refused.
        edit_case{"LineWouldPass254", "(K 1 " + long_tail(247) + " )", "{Esc}12{Enter}",
                  "(K 1 " + long_tail(247) + " )", 1},
        edit_case{"LineReaches254", "(K 1 " + long_tail(246) + " )", "{Esc}12{Enter}",
                  "(K 12 " + long_tail(246) + " )"},
        // A quote not closed within the line ends its word at the line end.
        edit_case{"UnclosedQuote", "(K 1 \"open 2 )", "{Esc}7{Enter}", "(K 7 \"open 2 )"},
        edit_case{"NoFieldRefusesEsc", "(K )", "{Esc}abc{Enter}", "(K )", 1}),
    [](const testing::TestParamInfo<edit_case>& param_info) { return param_info.param.name; });

class EditScreen : public testing::Test {
protected:
    scratch_dir dir;
    cwd_guard cwd{dir.path};
};

// An edit that moves no word boundary shows the new value in place of the old, and the
// highlight comes back on it.
TEST_F(EditScreen, PlainEditLooksAsBefore) {
    write_file(dir.at("E.CAT"), crlf(head + "(K 10 \"two words\" 3.5 )\n(END)\n"));
    std::vector<std::string> seen;
    ASSERT_FALSE(run_catpad("e.cat{Enter}{Down}{Esc}ab{Enter}", [&](std::size_t used) {
        if (used == 10) seen = {row(11), row(25)};  // at the Enter ending the value
    }));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], row_with({{3, "PARM2: b"}, {25, "two words"}, {40, "ab"}}));
    EXPECT_EQ(seen[1], row_with({{2, "          Type in a new value, press Enter"}}));
    EXPECT_EQ(row(10), row_with({{3, "PARM1: a"}, {25, "10"}})) << con_dump();
    EXPECT_EQ(row(11), row_with({{3, "PARM2: b"}, {25, "ab"}})) << con_dump();
    EXPECT_EQ(row(12), row_with({{3, "PARM3: c"}, {25, "3.5"}})) << con_dump();
    EXPECT_EQ(attr_at(25, 11), intense_attr);
    EXPECT_EQ(attr_at(25, 10), regular_attr);
    EXPECT_EQ(row(23), row_with({{5, "(K 10 \"ab\" 3.5 )"}})) << con_dump();
    EXPECT_EQ(row(25), row_with({{2, walk_prompt}})) << con_dump();
    EXPECT_EQ(con_cursor_row(), 11);
}

// A value that would change the words of the line is refused: the bell, row 24 says why
// until the next key, and the line and its fields stay. In quotes it is one field.
TEST_F(EditScreen, ValueOfSeveralWords) {
    struct {
        const char* keys;
        const char* message;
    } cases[] = {
        {"{Esc}a b{Enter}", "One word only: put a value with blanks in quotes"},
        {"{Down}{Down}{Esc}say \"hi\"{Enter}", "One word only: no \" inside a value in quotes"},
        {"{Esc}\"a\"b{Enter}", "One word only: that value would change the other fields"},
    };
    for (const auto& c : cases) {
        write_file(dir.at("E.CAT"), crlf(head + "(K 10 20 \"x\" )\n(END)\n"));
        ASSERT_FALSE(run_catpad(std::string("e.cat{Enter}") + c.keys));
        EXPECT_EQ(row(24), row_with({{2, c.message}})) << con_dump();
        EXPECT_EQ(attr_at(2, 24), error_attr);
        EXPECT_EQ(con_bell_count(), 1);
        EXPECT_EQ(row(10), row_with({{3, "PARM1: a"}, {25, "10"}})) << con_dump();
        EXPECT_EQ(row(11), row_with({{3, "PARM2: b"}, {25, "20"}})) << con_dump();
        EXPECT_EQ(row(12), row_with({{3, "PARM3: c"}, {25, "x"}})) << con_dump();
        EXPECT_EQ(row(23), row_with({{5, "(K 10 20 \"x\" )"}})) << con_dump();
        // The next key takes the message away.
        ASSERT_FALSE(run_catpad(std::string("e.cat{Enter}") + c.keys + "{Up}"));
        EXPECT_EQ(row(24), "") << con_dump();
    }
    write_file(dir.at("E.CAT"), crlf(head + "(K 10 20 \"x\" )\n(END)\n"));
    ASSERT_FALSE(run_catpad("e.cat{Enter}{Esc}\"64 LB\"{Enter}"));
    EXPECT_EQ(row(10), row_with({{3, "PARM1: a"}, {25, "64 LB"}})) << con_dump();
    EXPECT_EQ(row(11), row_with({{3, "PARM2: b"}, {25, "20"}})) << con_dump();
    EXPECT_EQ(row(24), "") << con_dump();
}

// The slips of typing that would move values under other names leave the catalog as it
// was, and clean by catpad --check's rules, after the walk's end.
TEST_F(EditScreen, SlipsLeaveTheCatalogClean) {
    const std::string example = read_file(source_path("examples/GATE150.CAT"));
    ASSERT_TRUE(check_catalog(dos_text_from_bytes(example)).empty());
    struct {
        int field;
        const char* value;
    } slips[] = {{5, "64 LB"}, {6, "GATE VALVE 2 1/2\""}, {1, "\"2"}, {2, "150 PSI"}, {7, "A-1002\" B"}, {3, "(*7"}};
    for (const auto& slip : slips) {
        write_file(dir.at("GATE150.CAT"), example);
        std::string downs;
        for (int i = 1; i < slip.field; ++i) downs += "{Down}";
        ASSERT_FALSE(run_catpad("gate150.cat{Enter}" + downs + "{Esc}" + slip.value + "{Enter}{CtrlEnd}{PgDn}"));
        EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << slip.value << "\n" << con_dump();
        const std::string saved = read_file(dir.at("GATE150.CAT"));
        EXPECT_EQ(saved, example) << slip.value;
        for (const check_finding& finding : check_catalog(dos_text_from_bytes(saved)))
            ADD_FAILURE() << slip.value << ": line " << finding.line << ": " << finding.message;
    }
}

// The first field of a "(*" line, the line indented or not: without its "*" it is refused
// with the reason; with it, taken.
TEST_F(EditScreen, StarFieldKeepsItsStar) {
    for (std::string indent : {"", "  "}) {
        write_file(dir.at("E.CAT"), crlf(head + indent + "(*S 1 2 )\n(END)\n"));
        ASSERT_FALSE(run_catpad("e.cat{Enter}{Esc}NEW{Enter}"));
        EXPECT_EQ(row(24), row_with({{2, "One word only: the value of this field begins with *"}})) << con_dump();
        EXPECT_EQ(row(23), row_with({{5, indent + "(*S 1 2 )"}})) << con_dump();
        ASSERT_FALSE(run_catpad("e.cat{Enter}{Esc}*NEW{Enter}"));
        EXPECT_EQ(row(23), row_with({{5, indent + "(*NEW 1 2 )"}})) << con_dump();
        EXPECT_EQ(row(24), "") << con_dump();
    }
}

// A value at its 39 characters refuses each one more with the bell, and row 24 says why
// until Backspace makes room again.
TEST_F(EditScreen, FullValueSaysItsLimit) {
    write_file(dir.at("E.CAT"), crlf(head + "(K 10 20 )\n(END)\n"));
    std::vector<std::string> full, after_backspace;
    const std::string keys = "e.cat{Enter}{Esc}" + std::string(41, 'v') + "{Bksp}w{Enter}";
    ASSERT_FALSE(run_catpad(keys, [&](std::size_t used) {
        if (used == 48) full = {row(24), row(10)};  // after the two characters refused
        if (used == 49) after_backspace = {row(24), row(10)};
    }));
    ASSERT_EQ(full.size(), 2u);
    ASSERT_EQ(after_backspace.size(), 2u);
    EXPECT_EQ(full[0], row_with({{2, "39 characters at most"}}));
    EXPECT_EQ(full[1], row_with({{3, "PARM1: a"}, {25, "10"}, {40, std::string(39, 'v')}}));
    EXPECT_EQ(after_backspace[0], "");
    EXPECT_EQ(after_backspace[1], row_with({{3, "PARM1: a"}, {25, "10"}, {40, std::string(38, 'v')}}));
    EXPECT_EQ(con_bell_count(), 2);
    EXPECT_EQ(row(23), row_with({{5, "(K " + std::string(38, 'v') + "w 20 )"}})) << con_dump();
    EXPECT_EQ(row(24), "") << con_dump();
}

// A refused or abandoned value shows the old field again, highlighted, with nothing of
// what was typed left on its row.
TEST_F(EditScreen, RefusedAndAbandonedValuesShowTheOldField) {
    for (std::string keys : {"{Down}{Esc}{Enter}", "{Down}{Esc}abcdef{Esc}"}) {
        write_file(dir.at("E.CAT"), crlf(head + "(K 10 20 )\n(END)\n"));
        ASSERT_FALSE(run_catpad("e.cat{Enter}" + keys));
        EXPECT_EQ(row(10), row_with({{3, "PARM1: a"}, {25, "10"}})) << keys << "\n" << con_dump();
        EXPECT_EQ(row(11), row_with({{3, "PARM2: b"}, {25, "20"}})) << keys << "\n" << con_dump();
        EXPECT_EQ(row(23), row_with({{5, "(K 10 20 )"}})) << con_dump();
        EXPECT_EQ(row(25), row_with({{2, walk_prompt}})) << con_dump();
        EXPECT_EQ(attr_at(25, 11), intense_attr);
        EXPECT_EQ(con_cursor_row(), 11);
    }
}

// Several lines edited in one walk, lines between them untouched.
TEST_F(EditScreen, EditsOnSeveralLines) {
    std::string before = head + "(A 1 )\nNOTE n\n(B 2 )\n(C \"3\" )\n(END) remark\nafter end\n";
    std::string after = head + "(A x )\nNOTE n\n(B 2 )\n(C \"y z\" )\n(END) remark\nafter end\n";
    write_file(dir.at("E.CAT"), crlf(before));
    ASSERT_FALSE(run_catpad("e.cat{Enter}{Esc}x{Enter}{PgDn}{PgDn}{Esc}y z{Enter}{PgUp}{PgUp}{PgDn}{PgDn}{PgDn}"));
    EXPECT_EQ(read_file(dir.at("E.CAT")), crlf(after));
}

}  // namespace
