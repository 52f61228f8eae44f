// The code page 437 table: every byte has its own glyph, typed characters find their byte
// again, and terminals without UTF-8 get readable ASCII.
#include <gtest/gtest.h>

#include "cp437.h"

#include <set>

TEST(Cp437, EveryByteAboveAsciiHasItsOwnGlyphAndIsFoundAgain) {
    std::set<char32_t> seen;
    for (int code = 1; code < 256; ++code) {
        EXPECT_TRUE(seen.insert(cp437_to_unicode[code]).second) << "glyph of " << code << " shown twice";
        if (code >= 128) {
            EXPECT_EQ(cp437_from_unicode(cp437_to_unicode[code]), code);
        }
    }
    EXPECT_EQ(cp437_from_unicode(U'€'), -1);
    EXPECT_EQ(cp437_from_unicode(U'☺'), -1);  // a glyph of a control code is not a key
    EXPECT_EQ(cp437_from_unicode(U'a'), -1);
}

TEST(Cp437, GlyphsOfFramesArrowsAndControlCodes) {
    struct glyph_case {
        unsigned char code;
        const char* utf8;
        char ascii;
    };
    const glyph_case cases[] = {
        {218, "┌", '+'}, {196, "─", '-'}, {191, "┐", '+'}, {179, "│", '|'}, {192, "└", '+'}, {217, "┘", '+'},
        {201, "╔", '+'}, {205, "═", '-'}, {187, "╗", '+'}, {186, "║", '|'}, {200, "╚", '+'}, {188, "╝", '+'},
        {24, "↑", '^'},  {25, "↓", 'v'},  {1, "☺", '?'},   {127, "⌂", '?'},  {130, "é", 'e'},  {219, "█", '#'},
        {0, " ", ' '},   {'A', "A", 'A'}, {255, "\u00A0", ' '},
    };
    for (const glyph_case& c : cases) {
        EXPECT_EQ(cp437_utf8(c.code), c.utf8) << "code " << int(c.code);
        EXPECT_EQ(cp437_ascii(c.code), c.ascii) << "code " << int(c.code);
    }
}
