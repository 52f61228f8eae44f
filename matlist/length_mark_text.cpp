// The texts of a length line.
#include "length_mark_text.h"

#include <charconv>
#include <cmath>

// Beyond this many inches a length has no sensible text in feet.
constexpr double longest_length = 1e15;

std::string length_text(float inches) {
    double x = inches;
    // Tested before the casts below, which are undefined for a value that does not fit the
    // integer.
    if (!std::isfinite(x) || std::fabs(x) >= longest_length) return "(-)";
    // Each part is cut toward zero from what the larger ones leave: 120.5 gives 10 feet, 0 inches
    // and 8 sixteenths, written 10'-0 1/2''.
    std::int64_t feet = std::int64_t(std::trunc(x / 12));
    std::int64_t inch = std::int64_t(std::trunc(x - 12.0 * double(feet)));
    std::int64_t sixteenths = std::int64_t(std::trunc((x - 12.0 * double(feet) - double(inch)) * 16));

    std::string text;
    text.reserve(32);
    auto number = [&](std::int64_t v) {
        char digits[24];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
    };
    if (feet != 0) {
        number(feet);
        text += "'-";
        number(inch);
    } else if (inch != 0) {
        number(inch);
    } else {
        text += '0';
    }
    // Zero must stay out of the halving, which would never end on it.
    if (sixteenths != 0) {
        std::int64_t numerator = sixteenths, denominator = 16;
        while (numerator % 2 == 0) numerator /= 2, denominator /= 2;
        text += ' ';
        number(numerator);
        text += '/';
        number(denominator);
    }
    if (feet != 0 || inch != 0 || sixteenths != 0) text += "''";
    return text;
}

std::string mark_letters(std::int64_t n) {
    if (n < 26) return std::string(1, char(65 + n));
    // 26 gives AA and 701 gives ZZ; from 702 the first character runs on past Z, up to ~Z at 1637.
    if (n < first_long_mark) return {char(64 + n / 26), char(65 + n % 26)};
    // Counting on from 1638: all marks of three letters, then of four, and so on.
    std::int64_t rest = n - first_long_mark;
    int width = 3;
    std::int64_t block = 26 * 26 * 26;
    while (rest >= block && block <= INT64_MAX / 26) {
        rest -= block;
        ++width;
        block *= 26;
    }
    // Filled from the right as base 26 digits, A for 0: 1638 gives AAA, and 17576 marks later
    // AAAA.
    std::string text(std::size_t(width), 'A');
    for (int i = width - 1; i >= 0; --i) {
        text[std::size_t(i)] = char('A' + rest % 26);
        rest /= 26;
    }
    return text;
}
