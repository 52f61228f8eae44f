// Code page 437: the character set of the text screen, and its Unicode glyphs.
//
// Cells hold code page 437 bytes; translation happens only when a cell is drawn (or a
// screen dump is made). Every one of the 256 codes has a glyph, codes 1-31 and 127
// included (the smiley faces, card suits, arrows and the house), since the text screen
// shows every byte written to it.
#pragma once

#include <string>

// The Unicode code point shown for each code page 437 byte. Code 0 shows as a blank.
extern const char32_t cp437_to_unicode[256];

// The code page 437 byte of a Unicode character above ASCII, or -1 where there is none.
// Only codes 128-255 are searched: the glyphs of codes 1-31 and 127 are not keys.
int cp437_from_unicode(char32_t code_point);

// The UTF-8 text of the glyph of a code page 437 byte.
std::string cp437_utf8(unsigned char code);

// A plain ASCII stand-in for a byte, for terminals without UTF-8: frames become + - |,
// accented letters their base letter, shades and blocks #, arrows ^ v < >, the rest ?.
char cp437_ascii(unsigned char code);

// Appends the UTF-8 encoding of a code point.
void append_utf8(std::string& out, char32_t code_point);
