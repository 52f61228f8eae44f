// The word rules of catalog file lines: reading, stepping, trimming, splitting.
#include "words.h"

#include <gtest/gtest.h>

namespace {

// Positions count from 0. A step past the last word gives the position of the line end, as 5 for
// "cd" in "ab cd\n".
struct step_case {
    const char* name;
    std::string line;
    std::size_t pointer;
    std::size_t next;   // what next_word returns
    std::string word;   // the word read at pointer
};
// A case prints as its name (in the test listing and in failure messages), not as
// the bytes of the struct.
void PrintTo(const step_case& c, std::ostream* os) { *os << c.name; }

class NextWordTest : public testing::TestWithParam<step_case> {};

// Both functions start from the same position, so a case shows that the step and the read agree on
// where the word ends. In QuotedWithBlanks the opening quote is at 3, the text fills 4 to 12 and
// the closing quote is at 13; passing the two blanks after it gives 16.
TEST_P(NextWordTest, StepsAndReads) {
    const step_case& c = GetParam();
    EXPECT_EQ(next_word(c.line, c.pointer), c.next);
    EXPECT_EQ(word_at(c.line, c.pointer), c.word);
}

INSTANTIATE_TEST_SUITE_P(
    Words, NextWordTest,
    testing::Values(
        step_case{"SeveralBlanks", "ab   cd\n", 0, 5, "ab"},
        step_case{"LastWordThenBlanks", "ab cd   \n", 3, 8, "cd"},
        step_case{"LastWordThenLineEnd", "ab cd\n", 3, 5, "cd"},
        step_case{"QuotedWithBlanks", "(K \"two words\"  3 )\n", 3, 16, "two words"},
        step_case{"EmptyQuoted", "(K \"\" 3 )\n", 3, 6, ""},
        step_case{"LoneParenthesis", "( 1 )\n", 0, 2, "("},
        step_case{"ParenStarStepsOntoStar", "(*KEY 1 )\n", 0, 1, "(*KEY"},
        step_case{"StarWordAfterIt", "(*KEY 1 )\n", 1, 6, "*KEY"},
        step_case{"TabIsNotPassedOver", "a\tb\n", 0, 1, "a"},
        step_case{"WordAfterTabIsReadOnce", "a\tb\n", 1, 3, "b"},
        step_case{"UnclosedQuoteEndsAtLineEnd", "(K \"open 1 )\n", 3, 12, "open 1 )"},
        step_case{"UnclosedQuoteWithoutLineEnd", "(K \"open", 3, 8, "open"},
        step_case{"QuoteAfterLineEndIsNotSeen", "(K \"a\n\"", 3, 5, "a"},
        step_case{"AtLineEnd", "ab\n", 2, 2, ""},
        step_case{"QuoteInsideUnquotedWord", "a\"b c\n", 0, 4, "a\"b"}),
    [](const testing::TestParamInfo<step_case>& param_info) { return param_info.param.name; });

// Trimming stops at the first character from the end that is neither a blank nor a line end, so a
// tab stays and so do leading blanks.
TEST(Words, TrimEndTrimsBlanksAndLineEnds) {
    struct {
        std::string in, out;
    } cases[] = {
        {"Header text   \n", "Header text"}, {"\n", ""}, {"  \n \n", ""}, {"  lead", "  lead"}, {"", ""},
        {"tab\t\n", "tab\t"},
    };
    for (auto& c : cases) {
        std::string t = c.in;
        trim_end(t);
        EXPECT_EQ(t, c.out) << "input: " << testing::PrintToString(c.in);
    }
}

std::vector<std::string> texts(const std::string& line) {
    std::vector<std::string> out;
    for (const line_word& w : split_line(line)) out.push_back(w.text);
    return out;
}

TEST(Words, SplitLine) {
    using v = std::vector<std::string>;
    EXPECT_EQ(texts("(KEY1 10 \"two words\" 3.5 )\n"), (v{"(KEY1", "10", "two words", "3.5", ")"}));
    // The step from "(*KEY" lands on the star, so the same characters come out twice, with and
    // without the parenthesis.
    EXPECT_EQ(texts("(*KEY 1 )\n"), (v{"(*KEY", "*KEY", "1", ")"}));
    EXPECT_EQ(texts("(K 1 )   \n"), (v{"(K", "1", ")"}));
    EXPECT_EQ(texts("(K 1\t)\t\n"), (v{"(K", "1", ")"}));
    // An empty quoted word counts as a word, though blanks at the end of a line add none.
    EXPECT_EQ(texts("(K \"\" \"x\"\n"), (v{"(K", "", "x"}));
    EXPECT_EQ(texts("(K \"unclosed 2 )\n"), (v{"(K", "unclosed 2 )"}));
    EXPECT_EQ(texts("\n"), v{});
    EXPECT_EQ(texts(""), v{});
}

// Every word's text stands in the line at its start, and the quoted ones just after a quote.
TEST(Words, SplitStartsPointAtTheText) {
    std::string line = "(*K  \"a b\"\tc \"\" \"open\n";
    for (const line_word& w : split_line(line)) {
        // This bound comes first and ends the test when it fails, since substr throws for a start
        // past the end of the string.
        ASSERT_LE(w.start + w.text.size(), line_end(line));
        EXPECT_EQ(line.substr(w.start, w.text.size()), w.text);
    }
}

// To first_word a quote is an ordinary character, so a quoted text is cut at its first blank,
// unlike in word_at.
TEST(Words, FirstWord) {
    EXPECT_EQ(first_word("  (END) x\n"), "(END)");
    EXPECT_EQ(first_word("\"q w\" x\n"), "\"q");
    EXPECT_EQ(first_word("\n"), "");
}

}  // namespace
