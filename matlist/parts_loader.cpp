// Loading parts.txt into the parts table.
#include "parts_loader.h"

#include "dosfs.h"
#include "file_offsets.h"
#include "messages.h"
#include "parts_table.h"
#include "record_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

// A complete record takes at least this many characters, so no more rows than the
// text's length over it are reserved on the strength of its line count.
constexpr std::size_t shortest_record = 12;

// The line feeds in text, counted eight bytes at a time: lines are short, and a call
// of memchr for each would cost more than the count.
static std::size_t line_feeds(const std::string& text) {
    constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7Full, feeds = 0x0101010101010101ull * '\n';
    const char* p = text.data();
    std::size_t n = text.size(), count = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        const std::uint64_t x = w ^ feeds;  // a zero byte where a line feed stands
        // The high bit of each zero byte of x and of no other byte, counted one by one:
        // line feeds are few among the bytes.
        for (std::uint64_t found = ~(((x & lows) + lows) | x | lows); found != 0; found &= found - 1) ++count;
    }
    for (; n > 0; ++p, --n) count += *p == '\n';
    return count;
}

static std::size_t expected_rows(const std::string& text) {
    return std::min(line_feeds(text) + 1, text.size() / shortest_record + 1);
}

// The row's text for a field: up to a NUL (the end of a text as the drafting side
// keeps it; has_nul tells whether the file holds any), and no longer than the field's
// capacity.
static std::string_view field_text(std::string_view text, const raw_field& raw, int field, std::size_t part_number,
                                   bool has_nul) {
    std::size_t length = raw.length;
    if (has_nul)
        if (const void* nul = std::memchr(text.data() + raw.offset, '\0', length))
            length = std::size_t(static_cast<const char*>(nul) - (text.data() + raw.offset));
    std::size_t capacity = text_fields[field].capacity;
    if (length > capacity) {
        warn("matlist: part " + std::to_string(part_number) + ": " + text_fields[field].name + " longer than " +
             std::to_string(capacity) + " characters, cut");
        length = capacity;
    }
    return text.substr(raw.offset, length);
}

void load_parts_from_text(std::string text, file_offset_map* map) {
    clear_parts();
    parts.reserve(expected_rows(text));
    const bool has_nul = text.find('\0') != std::string::npos;

    std::size_t pos = 0;
    for (;;) {
        raw_record rec = read_record(text, pos);
        if (rec.status == read_status::end_of_input) break;
        std::size_t part_number = parts.size() + 1;
        part_row row{};
        if (parts.size() >= UINT32_MAX) throw std::length_error("too many parts");
        for (int f = 0; f < text_field_count; ++f)
            row.text[f] = intern_text(text_field(f), field_text(text, rec.text[f], f, part_number, has_nul));
        row.file_index = std::uint32_t(parts.size());
        row.mark_value_1 = rec.mark_value_1;
        row.mark_value_2 = rec.mark_value_2;
        row.category = rec.category;
        if (rec.status == read_status::mismatch || rec.status == read_status::cut_short) {
            std::uint64_t at = map ? file_offset_of(*map, rec.stop_offset) : rec.stop_offset;
            warn("matlist: part " + std::to_string(part_number) +
                 (rec.status == read_status::mismatch ? " stops matching at byte "
                                                      : " stops at the end of the file, byte ") +
                 std::to_string(at));
        }
        parts.push_back(row);
        pos = rec.next;
    }
    flush_warnings();
}

bool load_parts(std::string& error) {
    const std::string name = "parts.txt";
    std::string text;
    if (!dos_read_text_file(name, text, error)) {
        clear_parts();
        return false;
    }
    file_offset_map map;
    offset_map_begin(map, name);
    load_parts_from_text(std::move(text), &map);
    offset_map_end(map);
    return true;
}
