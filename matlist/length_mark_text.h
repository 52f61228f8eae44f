// The texts of a length line: a length in feet, inches and sixteenths, and the mark
// letters that stand for a length line's number.
#pragma once

#include <cstdint>
#include <string>

// "1'-0 1/16''" for 12.0625: feet, inches and sixteenths, each truncated toward zero
// (a fraction is cut down to the sixteenth below, never rounded), the fraction in
// lowest terms. Lengths too large to count in feet, and non-finite ones, give "(-)".
std::string length_text(float inches);

// The mark of length line n (from 0): A to Z, then two characters, the first running
// on past Z in character-code order ("[A" for 702), as the drafting side has always
// had them up to 1637 ("~Z"); from 1638 on, three capital letters from AAA to ZZZ,
// then four from AAAA, and so on, so that every mark stays printable and its own.
std::string mark_letters(std::int64_t n);

// Counter of the first mark made of three letters.
constexpr std::int64_t first_long_mark = 1638;
