// Lengths counted in sixteenths of an inch: the value that a feet-inches text of a
// length line stands for, so that the lists for people can give it as a plain number
// and add lengths up without rounding.
#pragma once

#include <cstdint>
#include <string>

// The whole sixteenths in a length, cut toward zero as the feet-inches text cuts them:
// the text of the result (put_length_text) is length_text(inches). False for a length
// that length_text gives as "(-)" (too large, or not finite).
bool length_sixteenths(float inches, std::int64_t& sixteenths);

// The longest text that the two writers below can give.
constexpr std::size_t longest_length_text = 48;

// Writes the feet, inches and sixteenths text of a count of sixteenths, in
// length_text's form ("10'-0 1/2''", "5''", "0"), and returns its end.
char* put_length_text(char* at, std::int64_t sixteenths);

// Writes the count as a plain decimal number of inches ("144.5", "0.0625", "-5.5",
// "12"): no thousands separators and '.' as the point, whatever the locale.
char* put_inches(char* at, std::int64_t sixteenths);

// The same two as strings.
std::string length_text_of(std::int64_t sixteenths);
std::string inches_of(std::int64_t sixteenths);

// Adds b to a; false (a unchanged) when the sum does not fit.
bool add_sixteenths(std::int64_t& a, std::int64_t b);
