// Numbers at the start of a text: leading_integer, leading_real, and the decimal
// number syntax that the record reader shares with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Space, tab, line feed, vertical tab, form feed, carriage return.
// One test of a bit mask rather than three comparisons: the reader asks this of
// nearly every character of a record.
inline bool is_white(char c) {
    constexpr std::uint64_t whites = (1ull << ' ') | (1ull << '\t') | (1ull << '\n') | (1ull << '\v') | (1ull << '\f') | (1ull << '\r');
    const unsigned char u = static_cast<unsigned char>(c);
    return u <= ' ' && ((whites >> u) & 1) != 0;
}

// The end of the decimal number that starts at pos: optional sign, digits with an
// optional point and fraction (at least one digit in all), then an exponent only when
// it has digits. Returns pos when no number starts there.
std::size_t scan_decimal(std::string_view text, std::size_t pos);

// scan_decimal and the number's value as a 32-bit real in one pass: value is set when
// a number stands at pos (the return is then past it).
std::size_t scan_float(std::string_view text, std::size_t pos, float& value);

// The value of a number that scan_decimal accepted, rounded once to the type; out of
// range gives an infinity or zero as the C library does.
float decimal_to_float(std::string_view number);
double decimal_to_double(std::string_view number);

// White space skipped, optional sign, decimal digits; no digits give 0. Keeps only the
// low 16 bits of a longer number, as a 16-bit signed value.
std::int16_t leading_integer(std::string_view text);

// White space skipped, then a decimal number; no number gives 0.
double leading_real(std::string_view text);
