// A buffered writer for one output file of DOS text.
#include "list_sink.h"

#include <charconv>
#include <cstring>

constexpr std::size_t sink_buffer_size = 1 << 16;

static void flush_when_full(list_sink& sink) {
    if (sink.file && sink.buffer.size() >= sink_buffer_size) flush_sink(sink);
}

static void end_line(list_sink& sink) {
    sink.buffer += "\r\n";
    flush_when_full(sink);
}

void put_line(list_sink& sink, std::string_view text) {
    if (sink.discard) return;
    for (;;) {
        const void* lf = std::memchr(text.data(), '\n', text.size());
        if (!lf) break;
        std::size_t at = std::size_t(static_cast<const char*>(lf) - text.data());
        sink.buffer.append(text.data(), at);
        sink.buffer += "\r\n";
        text.remove_prefix(at + 1);
    }
    sink.buffer.append(text);
    end_line(sink);
}

void put_plain_line(list_sink& sink, std::string_view text) {
    if (sink.discard) return;
    sink.buffer.append(text);
    end_line(sink);
}

void put_number_line(list_sink& sink, std::int64_t value) {
    if (sink.discard) return;
    // The digits and the line break go in with one append.
    char line[26];
    char* end = std::to_chars(line, line + 24, value).ptr;
    *end++ = '\r';
    *end++ = '\n';
    sink.buffer.append(line, std::size_t(end - line));
    flush_when_full(sink);
}

// "%f" of a 32-bit real below 2^40 in magnitude, exactly as printf rounds it (to
// nearest, ties to even, on the exact binary value): the value times 10^6 is the
// float's mantissa times 10^6 times a power of two, which fits in 64 bits. False for
// values it does not cover. The digits go in with their line break, in one append.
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
    char digits[34];
    char* end = digits + sizeof digits;
    char* p = end;
    *--p = '\n';
    *--p = '\r';
    std::uint64_t whole = micros / 1000000, fraction = micros % 1000000;
    for (int k = 0; k < 6; ++k, fraction /= 10) *--p = char('0' + fraction % 10);
    *--p = '.';
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative) *--p = '-';
    sink.buffer.append(p, std::size_t(end - p));
    flush_when_full(sink);
    return true;
}

void put_real_line(list_sink& sink, float value) {
    if (sink.discard) return;
    if (put_fixed6_float(sink, value)) return;
    // Fixed notation with six decimals is exactly what printf's %f gives; the largest
    // float needs 39 digits before the point.
    char digits[64];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, double(value), std::chars_format::fixed, 6);
    if (ec != std::errc()) {
        sink.buffer += "0.000000";
    } else {
        sink.buffer.append(digits, end);
    }
    end_line(sink);
}

bool flush_sink(list_sink& sink) {
    if (!sink.file) return !sink.failed;
    if (!sink.failed && !sink.buffer.empty() && !dos_replace_write(*sink.file, sink.buffer.data(), sink.buffer.size()))
        sink.failed = true;
    sink.buffer.clear();
    return !sink.failed;
}
