// A buffered writer for one output file of DOS text.
#include "list_sink.h"

#include <charconv>
#include <cstring>

constexpr std::size_t sink_buffer_size = 1 << 16;

static void end_line(list_sink& sink) {
    sink.buffer += "\r\n";
    if (sink.file && sink.buffer.size() >= sink_buffer_size) flush_sink(sink);
}

void put_line(list_sink& sink, std::string_view text) {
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

void put_number_line(list_sink& sink, std::int64_t value) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    (void)ec;
    sink.buffer.append(digits, end);
    end_line(sink);
}

void put_real_line(list_sink& sink, double value) {
    // Fixed notation with six decimals is exactly what printf's %f gives; the largest
    // float needs 39 digits before the point.
    char digits[64];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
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
