// A buffered writer for one output file of DOS text.
#include "list_sink.h"

#include <algorithm>
#include <charconv>
#include <cstring>

constexpr std::size_t sink_buffer_size = 1 << 16;
// Room past a full stage: a line of up to this many bytes goes in whole before the
// stage is handed on.
constexpr std::size_t stage_slack = 256;

// Room for up to n bytes (at most stage_slack) at the end of what the sink holds.
[[gnu::always_inline]] static inline char* room(list_sink& sink, std::size_t n) {
    if (sink.file) {
        if (!sink.stage) sink.stage.reset(new char[sink_buffer_size + stage_slack]);
        return sink.stage.get() + sink.staged;
    }
    const std::size_t had = sink.buffer.size();
    sink.buffer.resize(had + n);
    return sink.buffer.data() + had;
}

// Of the n bytes of room asked for, used were written.
[[gnu::always_inline]] static inline void took(list_sink& sink, std::size_t n, std::size_t used) {
    if (sink.file) {
        sink.staged += used;
        if (sink.staged >= sink_buffer_size) flush_sink(sink);
    } else {
        sink.buffer.resize(sink.buffer.size() - n + used);
    }
}

// Copies n bytes: texts are short, and copies of a known size (overlapping at the end)
// cost less than a call of memcpy.
[[gnu::always_inline]] static inline void copy_short(char* to, const char* from, std::size_t n) {
    if (n >= 16 && n <= 32) {
        char a[16], b[16];
        std::memcpy(a, from, 16);
        std::memcpy(b, from + n - 16, 16);
        std::memcpy(to, a, 16);
        std::memcpy(to + n - 16, b, 16);
    } else if (n >= 8 && n < 16) {
        std::uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        std::uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    } else {
        std::memcpy(to, from, n);
    }
}

// Appends text (no line break added), in pieces that fit the room.
static void put_text(list_sink& sink, std::string_view text) {
    while (!text.empty()) {
        const std::size_t n = std::min(text.size(), stage_slack);
        char* at = room(sink, n);
        copy_short(at, text.data(), n);
        took(sink, n, n);
        text.remove_prefix(n);
    }
}

static void end_line(list_sink& sink) {
    char* at = room(sink, 2);
    at[0] = '\r';
    at[1] = '\n';
    took(sink, 2, 2);
}

void put_line(list_sink& sink, std::string_view text) {
    if (sink.discard) return;
    for (;;) {
        const void* lf = std::memchr(text.data(), '\n', text.size());
        if (!lf) break;
        std::size_t at = std::size_t(static_cast<const char*>(lf) - text.data());
        put_text(sink, text.substr(0, at));
        end_line(sink);
        text.remove_prefix(at + 1);
    }
    put_plain_line(sink, text);
}

void put_plain_line(list_sink& sink, std::string_view text) {
    if (sink.discard) return;
    // A text and its line break in one piece of room where it fits, as a field's text does.
    if (text.size() + 2 <= stage_slack) {
        char* at = room(sink, text.size() + 2);
        copy_short(at, text.data(), text.size());
        at[text.size()] = '\r';
        at[text.size() + 1] = '\n';
        took(sink, text.size() + 2, text.size() + 2);
        return;
    }
    put_text(sink, text);
    end_line(sink);
}

void put_number_line(list_sink& sink, std::int64_t value) {
    if (sink.discard) return;
    // The digits and the line break made in place.
    constexpr std::size_t most = 22;
    char* line = room(sink, most);
    char* end = std::to_chars(line, line + 20, value).ptr;
    *end++ = '\r';
    *end++ = '\n';
    took(sink, most, std::size_t(end - line));
}

// The decimal digits of 0 to 99, two to a number.
struct digit_pair_table {
    char pair[100][2];
};
static constexpr digit_pair_table make_digit_pairs() {
    digit_pair_table t{};
    for (int i = 0; i < 100; ++i) {
        t.pair[i][0] = char('0' + i / 10);
        t.pair[i][1] = char('0' + i % 10);
    }
    return t;
}
static constexpr digit_pair_table digit_pairs = make_digit_pairs();

// "%f" of a 32-bit real below 2^40 in magnitude, exactly as printf rounds it (to
// nearest, ties to even, on the exact binary value): the value times 10^6 is the
// float's mantissa times 10^6 times a power of two, which fits in 64 bits. False for
// values it does not cover. The digits and the line break are made in place.
static bool put_fixed6_float(list_sink& sink, float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    const bool negative = bits >> 31;
    const int biased = int((bits >> 23) & 0xFF);
    std::uint64_t mantissa = bits & 0x7FFFFF;
    if (biased == 0xFF) return false;  // infinity or NaN
    int exponent;                      // value = mantissa * 2^exponent
    if (biased == 0) {
        exponent = -149;
    } else {
        mantissa |= 0x800000;
        exponent = biased - 150;
    }
    if (exponent > 16) return false;  // 2^40 or more
    std::uint64_t scaled = mantissa * 1000000u;  // below 2^44
    std::uint64_t micros;
    if (exponent >= 0) {
        micros = scaled << exponent;
    } else {
        int shift = -exponent;
        if (shift >= 64) {
            micros = 0;  // far below half a millionth
        } else {
            micros = scaled >> shift;
            std::uint64_t rest = scaled & ((std::uint64_t(1) << shift) - 1);
            std::uint64_t half = std::uint64_t(1) << (shift - 1);
            if (rest > half || (rest == half && (micros & 1))) ++micros;
        }
    }
    std::uint64_t whole = micros / 1000000;
    std::uint32_t fraction = std::uint32_t(micros % 1000000);
    std::size_t whole_digits = 1;
    for (std::uint64_t w = whole; w >= 10; w /= 10) ++whole_digits;
    const std::size_t length = std::size_t(negative) + whole_digits + 1 + 6 + 2;
    constexpr std::size_t most = 1 + 13 + 1 + 6 + 2;  // the whole part is below 2^40
    char* line = room(sink, most);
    char* p = line + length;
    *--p = '\n';
    *--p = '\r';
    // Two digits at a time.
    p -= 6;
    std::memcpy(p, digit_pairs.pair[fraction / 10000], 2);
    std::memcpy(p + 2, digit_pairs.pair[fraction / 100 % 100], 2);
    std::memcpy(p + 4, digit_pairs.pair[fraction % 100], 2);
    *--p = '.';
    while (whole >= 100) {
        p -= 2;
        std::memcpy(p, digit_pairs.pair[whole % 100], 2);
        whole /= 100;
    }
    if (whole >= 10) {
        p -= 2;
        std::memcpy(p, digit_pairs.pair[whole], 2);
    } else {
        *--p = char('0' + whole);
    }
    if (negative) *--p = '-';
    took(sink, most, length);
    return true;
}

void put_real_line(list_sink& sink, float value) {
    if (sink.discard) return;
    if (put_fixed6_float(sink, value)) return;
    // Fixed notation with six decimals is exactly what printf's %f gives; the largest
    // float needs 39 digits before the point.
    char digits[64];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, double(value), std::chars_format::fixed, 6);
    put_plain_line(sink, ec != std::errc() ? std::string_view("0.000000") : std::string_view(digits, end));
}

bool flush_sink(list_sink& sink) {
    if (!sink.file) return !sink.failed;
    if (!sink.failed && sink.staged > 0 && !dos_replace_write(*sink.file, sink.stage.get(), sink.staged))
        sink.failed = true;
    sink.staged = 0;
    // A writer that makes its own text in buffer (the lists for people) has it go out too.
    if (!sink.failed && !sink.buffer.empty() && !dos_replace_write(*sink.file, sink.buffer.data(), sink.buffer.size()))
        sink.failed = true;
    sink.buffer.clear();
    return !sink.failed;
}
