// Numbers at the start of a text.
#include "leading_number.h"

#include <charconv>
#include <cstdlib>
#include <string>

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t scan_decimal(std::string_view text, std::size_t pos) {
    std::size_t i = pos, n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && is_digit(text[i])) ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && is_digit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return pos;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < n && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < n && is_digit(text[e])) {
            while (e < n && is_digit(text[e])) ++e;
            i = e;
        }
    }
    return i;
}

// from_chars takes no '+' and leaves the value alone when it is out of range; the C
// library's conversion then gives what a formatted read would.
template <typename T, typename Fallback>
static T decimal_value(std::string_view number, Fallback fallback) {
    if (!number.empty() && number[0] == '+') number.remove_prefix(1);
    T value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (ec == std::errc()) return value;
    std::string copy(number);
    return fallback(copy.c_str());
}

float decimal_to_float(std::string_view number) {
    return decimal_value<float>(number, [](const char* s) { return std::strtof(s, nullptr); });
}

double decimal_to_double(std::string_view number) {
    return decimal_value<double>(number, [](const char* s) { return std::strtod(s, nullptr); });
}

std::int16_t leading_integer(std::string_view text) {
    std::size_t i = 0, n = text.size();
    while (i < n && is_white(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint16_t value = 0;  // arithmetic modulo 2^16: a longer number keeps its low bits
    while (i < n && is_digit(text[i])) value = static_cast<std::uint16_t>(value * 10u + unsigned(text[i++] - '0'));
    if (negative) value = static_cast<std::uint16_t>(0u - value);
    return static_cast<std::int16_t>(value);
}

double leading_real(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && is_white(text[i])) ++i;
    std::size_t end = scan_decimal(text, i);
    if (end == i) return 0;
    return decimal_to_double(text.substr(i, end - i));
}
