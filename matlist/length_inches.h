// Lengths counted in sixteenths of an inch: the value that a feet-inches text of a
// length line stands for, so that the lists for people can give it as a plain number
// and add lengths up without rounding.
#pragma once

#include <cstdint>
#include <string>

// The whole sixteenths in a length, cut toward zero as the feet-inches text cuts them:
// the text of the result (length_text_of_sixteenths) is length_text(inches). False for
// a length that length_text gives as "(-)" (too large, or not finite).
bool length_sixteenths(float inches, std::int64_t& sixteenths);

// Appends the feet, inches and sixteenths text of a count of sixteenths, in
// length_text's form: "10'-0 1/2''", "5''", "0".
void append_length_text(std::string& out, std::int64_t sixteenths);

// Appends the count as a plain decimal number of inches: "144.5", "0.0625", "-5.5", "12".
// No thousands separators and '.' as the point, whatever the locale.
void append_inches(std::string& out, std::int64_t sixteenths);

// Adds b to a; false (a unchanged) when the sum does not fit.
bool add_sixteenths(std::int64_t& a, std::int64_t b);
