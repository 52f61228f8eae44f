// The load into line slots and the bytes of the save.
#include "buffer.h"
#include "scratch.h"

#include <gtest/gtest.h>

namespace {

struct load_case {
    const char* name;
    std::string text;
    std::vector<std::string> slots;
};
// A case prints as its name (in the test listing and in failure messages), not as
// the bytes of the struct.
void PrintTo(const load_case& c, std::ostream* os) { *os << c.name; }

class Load : public testing::TestWithParam<load_case> {};

TEST_P(Load, Slots) { EXPECT_EQ(load_lines(GetParam().text), GetParam().slots); }

const std::string l254(254, 'a'), l255(255, 'b');

INSTANTIATE_TEST_SUITE_P(
    Lines, Load,
    testing::Values(
        load_case{"Empty", "", {}},
        load_case{"LastLineWithoutLineEnd", "a\nb", {"a\n", "b"}},
        load_case{"EmptyLines", "\n\n", {"\n", "\n"}},
        load_case{"Line254FitsOneSlot", l254 + "\nx\n", {l254 + "\n", "x\n"}},
        load_case{"Line255GoesOnInNextSlot", l255 + "\nx\n", {l255, "\n", "x\n"}},
        load_case{"Line600", std::string(600, 'c') + "\n",
                  {std::string(255, 'c'), std::string(255, 'c'), std::string(90, 'c') + "\n"}},
        load_case{"EndLineCut", "(K 1 )\n(END) rest )\nafter\n", {"(K 1 )\n", "(END)\n"}},
        load_case{"EndLineIndented", "  (END)x\nafter\n", {"  (END)\n"}},
        load_case{"EndTestNeedsCapitals", "(End)\n(END)\n", {"(End)\n", "(END)\n"}},
        load_case{"DataLineWithEndIsKept", "(K END )\n(L \"END\" )\n(END)\n", {"(K END )\n", "(L \"END\" )\n", "(END)\n"}},
        load_case{"EndMarkWithoutParenthesisPair", "(END\nx\n", {"(END\n", "x\n"}},
        load_case{"FirstParenthesisAfterTheMark", "(ENDS here) x )\n", {"(ENDS here)\n"}}),
    [](const testing::TestParamInfo<load_case>& param_info) { return param_info.param.name; });

// The save writes each slot as held, every line end as CR LF: a slot that goes on in the
// next slot adds no line end, and a last line without one gets none.
TEST(Save, EveryLineEndAsCrLf) {
    struct save_case {
        const char* what;
        std::vector<std::string> slots;
        std::string bytes;
    };
    const save_case cases[] = {
        {"slots", {"a\n", std::string(255, 'b'), "\n", "c"}, "a\r\n" + std::string(255, 'b') + "\r\nc"},
        {"no slots", {}, ""},
    };
    for (const save_case& c : cases) {
        scratch_dir scratch;
        cwd_guard in(scratch.path);
        buffer_reset();
        filename = "F.CAT";
        buffer = c.slots;
        buf_index = static_cast<int>(c.slots.size()) - 1;
        ASSERT_TRUE(outputfile()) << c.what;
        EXPECT_EQ(read_file(scratch.at("F.CAT")), c.bytes) << c.what;
    }
    buffer_reset();
}

}  // namespace
