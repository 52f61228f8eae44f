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

std::size_t scan_float(std::string_view text, std::size_t pos, float& value) {
    // Digits are gathered while they are scanned; a number of at most seven digits
    // with at most ten after the point (the usual lengths and coordinates) is its
    // digits as an exact float divided by an exact power of ten, one correctly rounded
    // division. Anything else goes to the full conversion.
    static constexpr float powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    std::size_t i = pos, n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint64_t digits_value = 0;
    int digits = 0, fraction = 0;
    while (i < n && is_digit(text[i]) && digits < 19) digits_value = digits_value * 10 + unsigned(text[i++] - '0'), ++digits;
    bool simple = !(i < n && is_digit(text[i]));
    if (simple && i < n && text[i] == '.') {
        ++i;
        while (i < n && is_digit(text[i]) && digits < 19)
            digits_value = digits_value * 10 + unsigned(text[i++] - '0'), ++digits, ++fraction;
        simple = !(i < n && is_digit(text[i]));
    }
    if (simple && digits > 0 && !(i < n && (text[i] == 'e' || text[i] == 'E')) && digits_value < (1u << 24) &&
        fraction <= 10) {
        float v = float(digits_value) / powers[fraction];
        value = negative ? -v : v;
        return i;
    }
    std::size_t end = scan_decimal(text, pos);
    if (end != pos) value = decimal_to_float(text.substr(pos, end - pos));
    return end;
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
