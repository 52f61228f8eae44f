// The reader of one parts.txt record.
#include "record_reader.h"

#include "leading_number.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

/* ---- The conversions ---- */

// The state of one read: the text, where the read stands, and the record so far.
struct reading {
    std::string_view text;
    std::size_t pos;
    raw_record& rec;
};

// Ends the read with the given status at the current place.
static bool stop(reading& r, read_status status) {
    r.rec.status = status;
    r.rec.next = r.rec.stop_offset = r.pos;
    return false;
}

// The place of the first character from pos on that is not blank (or the end).
static std::size_t past_white(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_white(text[pos])) ++pos;
    return pos;
}

static void skip_white(reading& r) { r.pos = past_white(r.text, r.pos); }

// %Ns: skips blanks, then takes up to width non-blank characters (discarded). The place
// is kept in a local while the characters are looked at. Made in place at each use, for
// its width: a record has ten of them, most of one to three characters.
template <std::size_t width>
[[gnu::always_inline]] static inline bool token(reading& r) {
    const std::size_t n = r.text.size();
    const char* data = r.text.data();
    std::size_t pos = r.pos;
    // Most tokens follow the last conversion without a blank.
    if (pos == n || is_white(data[pos])) {
        pos = past_white(r.text, pos);
        r.pos = pos;
        if (pos == n) return stop(r, read_status::cut_short);
    }
    // The first character is not blank; the rest are taken up to a blank or the width.
    const std::size_t end = std::min(pos + width, n);
    ++pos;
    while (pos < end && !is_white(data[pos])) ++pos;
    r.pos = pos;
    ++r.rec.stored;
    return true;
}

// %[^|]: every character up to the next bar, blanks and line breaks included; an
// empty field stores an empty text and does not count, and the read goes on.
// Eight bytes at a time: fields are short, and a call of memchr for each would cost
// more than the search. On DOS text a field that holds a CR is marked, for the loader to
// make text of it.
template <bool dos>
[[gnu::always_inline]] static inline bool field(reading& r, text_field f) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull, bars = ones * '|',
                            crs = ones * '\r';
    const std::size_t n = r.text.size();
    if (r.pos == n) return stop(r, read_status::cut_short);
    const char* data = r.text.data();
    std::size_t pos = r.pos, end = n;
    bool found_bar = false;
    if constexpr (std::endian::native == std::endian::little) {
        for (; pos + 8 <= n; pos += 8) {
            std::uint64_t w;
            std::memcpy(&w, data + pos, 8);
            const std::uint64_t x = w ^ bars;  // a zero byte where a bar stands
            const std::uint64_t found = (x - ones) & ~x & highs;
            if constexpr (dos) {
                // Only a CR before the bar is the field's; the lowest flag is a true one.
                const std::uint64_t y = w ^ crs;
                std::uint64_t cr = (y - ones) & ~y & highs;
                if (found) cr &= (found & (0 - found)) - 1;
                if (cr) r.rec.crs = true;
            }
            if (found) {
                // The lowest flagged byte is a bar (flags above it may be false ones).
                end = pos + std::size_t(std::countr_zero(found) / 8);
                found_bar = true;
                break;
            }
        }
    }
    if (!found_bar) {
        // The last bytes, one at a time.
        while (pos < n && data[pos] != '|') {
            if constexpr (dos) {
                if (data[pos] == '\r') r.rec.crs = true;
            }
            ++pos;
        }
        end = pos;
    }
    r.rec.text[f] = raw_field{std::uint32_t(r.pos), std::uint32_t(end - r.pos)};
    if (end > r.pos) ++r.rec.stored;
    r.pos = end;
    return true;
}

// %f: skips blanks, then a decimal number; none there ends the read at the character
// that does not match, which stays unread for the next record.
static bool real(reading& r, float& value) {
    skip_white(r);
    if (r.pos == r.text.size()) return stop(r, read_status::cut_short);
    std::size_t end = scan_float(r.text, r.pos, value);
    if (end == r.pos) return stop(r, read_status::mismatch);
    ++r.rec.stored;
    r.pos = end;
    return true;
}

// %c: exactly the next character, blank or not; on DOS text a CR LF is the one
// character LF.
template <bool dos>
static bool character(reading& r, char& c) {
    if (r.pos == r.text.size()) return stop(r, read_status::cut_short);
    c = r.text[r.pos++];
    if (dos && c == '\r' && r.pos < r.text.size() && r.text[r.pos] == '\n') {
        c = '\n';
        ++r.pos;
    }
    ++r.rec.stored;
    return true;
}

/* ---- The record ---- */

template <bool dos>
static void read_fields(std::string_view text, std::size_t pos, raw_record& rec) {
    rec = raw_record{};
    reading r{text, pos, rec};
    // The lead token meeting the end of the text is the end of input.
    skip_white(r);
    rec.start = r.pos;
    if (r.pos == text.size()) {
        stop(r, read_status::end_of_input);
        return;
    }
    // %1s %[^|] %3s %[^|] %3s %[^|] %3s %[^|] %3s %[^|] %3s %[^|] %3s %[^|] %2s
    // %f %1s %f %2s %[^|] %3s %c
    bool read = token<1>(r) && field<dos>(r, f_class_code) && token<3>(r) && field<dos>(r, f_text_a) &&
                token<3>(r) && field<dos>(r, f_sort_key) && token<3>(r) && field<dos>(r, f_text_b) && token<3>(r) &&
                field<dos>(r, f_group_key) && token<3>(r) && field<dos>(r, f_measure) && token<3>(r) &&
                field<dos>(r, f_text_c) && token<2>(r) && real(r, rec.mark_value_1) && token<1>(r) &&
                real(r, rec.mark_value_2) && token<2>(r) && field<dos>(r, f_description) && token<3>(r) &&
                character<dos>(r, rec.category);
    if (!read) return;
    // %2s: the tail token; a record may simply end before it.
    skip_white(r);
    if (r.pos < text.size()) token<2>(r);
    rec.status = read_status::complete;
    rec.next = r.pos;
}

void read_record_into(std::string_view text, std::size_t pos, raw_record& rec) { read_fields<false>(text, pos, rec); }

void read_dos_record_into(std::string_view text, std::size_t pos, raw_record& rec) { read_fields<true>(text, pos, rec); }

raw_record read_record(std::string_view text, std::size_t pos) {
    raw_record rec;
    read_record_into(text, pos, rec);
    return rec;
}
