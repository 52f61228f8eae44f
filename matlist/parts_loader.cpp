// Loading parts.txt into the parts table.
#include "parts_loader.h"

#include "dosfs.h"
#include "messages.h"
#include "parts_table.h"
#include "record_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

// A complete record takes at least this many characters, so no more rows than the
// file's length over it are reserved on the strength of its first records.
constexpr std::size_t shortest_record = 12;
// parts.txt is read this much at a time: the piece stays in the processor's cache
// while its records are read, and the file is never held whole.
constexpr std::size_t load_piece_size = 1 << 20;
constexpr std::size_t smallest_piece = 4;
// The record reader looks at most this many characters past the place where a record
// ends (the "e+" of a number that proves to have no exponent), so a record that ends
// this far before the end of the text in memory reads the same whatever follows.
constexpr std::size_t reader_lookahead = 4;

// Where the text in memory stands in the file: text[0] is text offset text_base, and the
// carriage returns dropped from CR LF pairs are counted: dropped_before of them before
// the text in memory, and at the text offsets in *dropped (ascending) from there on.
struct text_place {
    std::uint64_t text_base = 0;
    std::uint64_t dropped_before = 0;
    const std::vector<std::uint64_t>* dropped = nullptr;
};

// The file offset of text[at]: its text offset plus the carriage returns dropped before it.
static std::uint64_t file_offset(const text_place& place, std::size_t at) {
    const std::uint64_t t = place.text_base + at;
    std::uint64_t before = place.dropped_before;
    if (place.dropped)
        before += std::uint64_t(std::lower_bound(place.dropped->begin(), place.dropped->end(), t) - place.dropped->begin());
    return t + before;
}

// The line feeds in text, counted eight bytes at a time: lines are short, and a call
// of memchr for each would cost more than the count.
static std::size_t line_feeds(std::string_view text) {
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

// Room for the rows of a text in memory, from its line count.
static std::size_t expected_rows(std::string_view text) {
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

// Adds the record to the table, with its warnings.
static void add_part(std::string_view text, const raw_record& rec, bool has_nul, const text_place& place) {
    if (parts.size() >= UINT32_MAX) throw std::length_error("too many parts");
    std::size_t part_number = parts.size() + 1;
    part_row row{};
    for (int f = 0; f < text_field_count; ++f)
        row.text[f] = intern_text(text_field(f), field_text(text, rec.text[f], f, part_number, has_nul));
    row.mark_value_1 = rec.mark_value_1;
    row.mark_value_2 = rec.mark_value_2;
    row.category = rec.category;
    if (rec.status == read_status::mismatch || rec.status == read_status::cut_short)
        warn("matlist: part " + std::to_string(part_number) +
             (rec.status == read_status::mismatch ? " stops matching at byte " : " stops at the end of the file, byte ") +
             std::to_string(file_offset(place, rec.stop_offset)));
    parts.push_back(row);
    if (row.category == 'S')
        shop_seen = true;
    else if (row.category == 'F')
        field_seen = true;
}

// Reads the records of text from pos on into the table and returns where the reading
// stopped. Unless at_end (text holds the end of the file), a record that comes too
// near the end of text to be sure of is left for a later call with more text.
static std::size_t load_records(std::string_view text, std::size_t pos, bool at_end, const text_place& place) {
    const bool has_nul = std::memchr(text.data() + pos, '\0', text.size() - pos) != nullptr;
    for (;;) {
        raw_record rec = read_record(text, pos);
        // Only blanks are left; the next record's lead token would pass over them.
        if (rec.status == read_status::end_of_input) return rec.next;
        if (!at_end && rec.next + reader_lookahead > text.size()) return pos;
        add_part(text, rec, has_nul, place);
        pos = rec.next;
    }
}

void load_parts_from_text(std::string_view text) {
    clear_parts();
    parts.reserve(expected_rows(text));
    load_records(text, 0, true, text_place{});
    flush_warnings();
}

// Room for the rows of the whole file, judged from the text its first rows took.
static void reserve_rows(std::uint64_t file_size, std::uint64_t text_read) {
    if (parts.empty() || text_read == 0) return;
    std::uint64_t rows = file_size / text_read * parts.size() + file_size % text_read * parts.size() / text_read;
    rows += rows / 32 + 64;
    parts.reserve(std::size_t(std::min<std::uint64_t>(rows, file_size / shortest_record + 1)));
}

bool load_parts_file(const std::string& name, std::size_t piece_size, std::string& error) {
    clear_parts();
    dos_text_reader reader;
    if (!dos_open_text(name, reader, error)) return false;
    // Closed on every way out, also when a break ends the program from inside a read.
    struct closer {
        dos_text_reader& reader;
        ~closer() { dos_close_text(reader); }
    } close_on_return{reader};
    std::size_t capacity = std::max(piece_size, smallest_piece);
    // Not cleared: only bytes that a read has put there are ever looked at.
    std::unique_ptr<char[]> window(new char[capacity]);
    std::size_t start = 0, end = 0;
    std::vector<std::uint64_t> dropped;
    text_place place;
    place.dropped = &dropped;
    bool reserved = false;
    for (;;) {
        errno = 0;
        long got = dos_read_text(reader, window.get() + end, capacity - end, dropped);
        if (got < 0) {
            error = std::strerror(errno ? errno : EIO);
            clear_parts();
            return false;
        }
        end += std::size_t(got);
        start = load_records(std::string_view(window.get(), end), start, got == 0, place);
        if (got == 0) break;
        if (!reserved) {
            reserve_rows(reader.file_size, place.text_base + start);
            reserved = true;
        }
        // The text not yet read moves to the front; of the carriage returns dropped before
        // it only the count is kept.
        std::memmove(window.get(), window.get() + start, end - start);
        place.text_base += start;
        end -= start;
        start = 0;
        auto kept = std::lower_bound(dropped.begin(), dropped.end(), place.text_base);
        place.dropped_before += std::uint64_t(kept - dropped.begin());
        dropped.erase(dropped.begin(), kept);
        // A record that fills half the window gets a window twice as large.
        if (end > capacity / 2) {
            std::unique_ptr<char[]> larger(new char[capacity * 2]);
            std::memcpy(larger.get(), window.get(), end);
            window.swap(larger);
            capacity *= 2;
        }
    }
    flush_warnings();
    return true;
}

bool load_parts(std::string& error) { return load_parts_file("parts.txt", load_piece_size, error); }
