// The parts table's state and the tables of distinct texts.
#include "parts_table.h"

#include <cstring>
#include <stdexcept>

const text_field_info text_fields[text_field_count] = {
    {"class_code", class_code_capacity}, {"text_a", text_a_capacity},       {"sort_key", sort_key_capacity},
    {"text_b", text_b_capacity},         {"group_key", group_key_capacity}, {"measure", measure_capacity},
    {"text_c", text_c_capacity},         {"description", description_capacity},
};

text_table field_texts[text_field_count];
std::vector<part_row> parts;
bool shop_seen = false;
bool field_seen = false;
char mode = 0;

constexpr std::uint32_t no_text = UINT32_MAX;
constexpr std::size_t first_slots = 256;

void clear_parts() {
    parts = std::vector<part_row>();
    for (text_table& t : field_texts) t = text_table{};
    shop_seen = field_seen = false;
}

// A quick hash of a short text (at most a field's capacity), eight bytes at a time.
static std::uint32_t hash_of(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    if (n > 0) {
        // The last one to seven bytes, in pieces of fixed size (no byte loop).
        std::uint64_t w = 0;
        if (n >= 4) {
            std::uint32_t four;
            std::memcpy(&four, p, 4);
            w = four;
            p += 4;
            n -= 4;
        }
        if (n >= 2) {
            std::uint16_t two;
            std::memcpy(&two, p, 2);
            w = (w << 16) | two;
            p += 2;
            n -= 2;
        }
        if (n == 1) w = (w << 8) | static_cast<unsigned char>(*p);
        h = (h ^ w) * 0xc4ceb9fe1a85ec53ull;
    }
    h ^= h >> 29;
    h *= 0x94d049bb133111ebull;
    return std::uint32_t(h ^ (h >> 32));
}

static void grow(text_table& t) {
    std::vector<std::uint32_t> slots(t.slots.empty() ? first_slots : t.slots.size() * 2, no_text);
    std::size_t mask = slots.size() - 1;
    for (std::uint32_t id = 0; id < t.spans.size(); ++id) {
        std::size_t h = t.hashes[id] & mask;
        while (slots[h] != no_text) h = (h + 1) & mask;
        slots[h] = id;
    }
    t.slots.swap(slots);
}

std::uint32_t intern_text(text_field field, std::string_view text) {
    text_table& t = field_texts[field];
    if ((t.spans.size() + 1) * 2 > t.slots.size()) grow(t);
    std::uint32_t hash = hash_of(text);
    std::size_t mask = t.slots.size() - 1;
    for (std::size_t h = hash & mask;; h = (h + 1) & mask) {
        std::uint32_t id = t.slots[h];
        if (id == no_text) {
            if (t.store.size() + text.size() > UINT32_MAX) throw std::length_error("text store full");
            id = std::uint32_t(t.spans.size());
            t.spans.push_back(text_span{std::uint32_t(t.store.size()), std::uint32_t(text.size())});
            t.hashes.push_back(hash);
            t.store.append(text);
            if (std::memchr(text.data(), '\n', text.size())) t.line_breaks = true;
            t.slots[h] = id;
            return id;
        }
        if (t.hashes[id] != hash) continue;
        const text_span& s = t.spans[id];
        if (s.length == text.size() && std::memcmp(t.store.data() + s.offset, text.data(), text.size()) == 0)
            return id;
    }
}
