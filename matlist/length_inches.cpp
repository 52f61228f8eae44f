// Lengths counted in sixteenths of an inch.
#include "length_inches.h"

#include "length_mark_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

// Below this many inches every finite length has a feet-inches text; above it
// length_text itself tells whether it gives one.
constexpr double surely_countable = 1e12;

bool length_sixteenths(float inches, std::int64_t& sixteenths) {
    double x = inches;
    if (!(std::fabs(x) < surely_countable) && length_text(inches) == "(-)") return false;
    // Times 16 is exact in double precision, and cutting toward zero here is what
    // length_text's feet, inches and sixteenths come to, each cut in turn.
    sixteenths = std::int64_t(std::trunc(x * 16));
    return true;
}

static char* put_number(char* at, std::int64_t value) { return std::to_chars(at, at + 20, value).ptr; }

char* put_length_text(char* at, std::int64_t sixteenths) {
    // Integer division cuts toward zero, so a negative length keeps the sign in every
    // part, as length_text's truncations do.
    std::int64_t feet = sixteenths / 192;
    std::int64_t inch = sixteenths % 192 / 16;
    std::int64_t rest = sixteenths % 16;
    if (feet != 0) {
        at = put_number(at, feet);
        *at++ = '\'';
        *at++ = '-';
        at = put_number(at, inch);
    } else if (inch != 0) {
        at = put_number(at, inch);
    } else {
        *at++ = '0';
    }
    if (rest != 0) {
        std::int64_t numerator = rest, denominator = 16;
        while (numerator % 2 == 0) numerator /= 2, denominator /= 2;
        *at++ = ' ';
        at = put_number(at, numerator);
        *at++ = '/';
        at = put_number(at, denominator);
    }
    if (sixteenths != 0) {
        *at++ = '\'';
        *at++ = '\'';
    }
    return at;
}

char* put_inches(char* at, std::int64_t sixteenths) {
    // The digits of n/16 after the point, n from 0 to 15.
    static const char* const fractions[16] = {"",     "0625", "125",  "1875", "25",  "3125", "375",  "4375",
                                              "5",    "5625", "625",  "6875", "75",  "8125", "875",  "9375"};
    std::uint64_t magnitude = sixteenths < 0 ? 0 - std::uint64_t(sixteenths) : std::uint64_t(sixteenths);
    if (sixteenths < 0) *at++ = '-';
    at = std::to_chars(at, at + 20, magnitude / 16).ptr;
    if (magnitude % 16 != 0) {
        *at++ = '.';
        const char* digits = fractions[magnitude % 16];
        std::size_t n = std::strlen(digits);
        std::memcpy(at, digits, n);
        at += n;
    }
    return at;
}

std::string length_text_of(std::int64_t sixteenths) {
    char text[longest_length_text];
    return std::string(text, put_length_text(text, sixteenths));
}

std::string inches_of(std::int64_t sixteenths) {
    char text[longest_length_text];
    return std::string(text, put_inches(text, sixteenths));
}

bool add_sixteenths(std::int64_t& a, std::int64_t b) {
    std::int64_t sum;
    if (__builtin_add_overflow(a, b, &sum)) return false;
    a = sum;
    return true;
}
