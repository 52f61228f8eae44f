// The load into line slots and the bytes of the save.
#include "buffer.h"
#include "dosfs.h"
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

}  // namespace

/* ---- The file's bytes kept ---- */

// Bytes of catalog-like text with every kind of trouble: carriage returns alone and in
// pairs, Ctrl-Z, end marks, long lines, bytes above 127, no final line end.
std::string mixed_bytes(unsigned seed, std::size_t size) {
    static const char* const pieces[] = {"(K 1 \"a b\" 2 )", "\r\n", "\n", "\r", "NOTE x", "(END)", " rest )", "\x1a",
                                         "PARM=p", "====", "\xff\x80", "(*S 3 )", "        "};
    std::string out;
    unsigned x = seed * 2654435761u + 1;
    while (out.size() < size) {
        x = x * 1103515245u + 12345u;
        unsigned pick = (x >> 16) % (sizeof pieces / sizeof pieces[0] + 1);
        if (pick == sizeof pieces / sizeof pieces[0])
            out += std::string(200 + (x >> 8) % 400, 'w');
        else
            out += pieces[pick];
    }
    return out;
}

class Kept : public testing::TestWithParam<unsigned> {
protected:
    scratch_dir dir;
    cwd_guard cwd{dir.path};
};

// Loaded from disk, the slots are those of the text a DOS read gives; written back
// without an edit, the bytes are the file's; with an edit, only that line's bytes change.
TEST_P(Kept, BytesAroundTheSlots) {
    std::string raw = mixed_bytes(GetParam(), 3000);
    write_file(dir.at("F.CAT"), raw);
    catalog_file file;
    file.filename = "F.CAT";
    ASSERT_EQ(input_file(file), load_result::loaded);
    std::vector<std::string> expected = load_lines(dos_text_from_bytes(raw));
    ASSERT_EQ(file.buffer, expected);
    EXPECT_EQ(buffer_file_bytes(file), raw);
    EXPECT_FALSE(buffer_changed(file));
    // Each slot in turn given another text and then its own again.
    for (int n = 0; n <= file.buf_index; ++n) {
        std::string old = file.buffer[n];
        std::string text = "(EDITED)" + std::string(old.empty() || old.back() != '\n' ? "" : "\n");
        buffer_set_line(file, n, text);
        EXPECT_TRUE(buffer_changed(file)) << n;
        std::string bytes = buffer_file_bytes(file);
        // The bytes before and after the slot are the file's.
        std::size_t at = bytes.find("(EDITED)");
        ASSERT_NE(at, std::string::npos) << n;
        EXPECT_EQ(bytes.substr(0, at), raw.substr(0, at)) << n;
        std::size_t after = at + 8;
        if (after < bytes.size() && bytes[after] == '\r') ++after;
        if (after < bytes.size() && bytes[after] == '\n') ++after;
        EXPECT_EQ(raw.substr(raw.size() - (bytes.size() - after)), bytes.substr(after)) << n;
        buffer_set_line(file, n, old);
        EXPECT_FALSE(buffer_changed(file)) << n;
        EXPECT_EQ(buffer_file_bytes(file), raw) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Kept, testing::Range(1u, 41u));
