// The parts table's rows and the tables of distinct texts.
#include "parts_table.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include <sys/mman.h>

// Holds the text fields' names and capacities, and manages the memory of the rows and the tables
// of distinct texts. A text's id is its index in spans and hashes; its bytes lie in store, and
// slots finds the id from the hash by linear probing. Ids stay valid when slots grows.
const text_field_info text_fields[text_field_count] = {
    {"class code", class_code_capacity}, {"size", text_a_capacity},          {"sort key", sort_key_capacity},
    {"rating", text_b_capacity},         {"group key", group_key_capacity}, {"measure", measure_capacity},
    {"material", text_c_capacity},       {"description", description_capacity},
};

// A power of two, which doubling keeps, so that size - 1 serves as the mask.
constexpr std::size_t first_slots = 256;

// Tables at least this large are given large pages where the system has them.
constexpr std::size_t large_table_bytes = std::size_t(8) << 20;
constexpr std::uintptr_t large_page_bytes = std::uintptr_t(2) << 20;

void reserve_rows_in(part_rows& rows, std::size_t n) {
    rows.reserve(n);
    const std::size_t bytes = rows.capacity() * sizeof(part_row);
    if (bytes < large_table_bytes) return;
    // Only the whole large pages inside the table; a system without them ignores the advice.
    const auto start = reinterpret_cast<std::uintptr_t>(rows.data());
    // The start rounds up and the end down: a table from 3 MiB to 13 MiB has 4 to 12 MiB advised.
    const std::uintptr_t from = (start + large_page_bytes - 1) & ~(large_page_bytes - 1);
    const std::uintptr_t to = (start + bytes) & ~(large_page_bytes - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void release_rows_past_size(part_rows& rows) {
    const std::size_t bytes = rows.capacity() * sizeof(part_row);
    if (bytes < large_table_bytes) return;
    const auto start = reinterpret_cast<std::uintptr_t>(rows.data());
    // Begins at the first large page wholly past the last row, since pages given back lose their
    // contents; the capacity stays.
    const std::uintptr_t from = (start + rows.size() * sizeof(part_row) + large_page_bytes - 1) & ~(large_page_bytes - 1);
    const std::uintptr_t to = (start + bytes) & ~(large_page_bytes - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

static void grow(text_table& t) {
    std::vector<text_slot> slots(t.slots.empty() ? first_slots : t.slots.size() * 2, text_slot{no_text_id, 0});
    std::size_t mask = slots.size() - 1;
    // The texts are already distinct, so their kept hashes place them without comparing bytes.
    for (std::uint32_t id = 0; id < t.spans.size(); ++id) {
        std::size_t h = t.hashes[id] & mask;
        while (slots[h].id != no_text_id) h = (h + 1) & mask;
        slots[h] = text_slot{id, t.hashes[id]};
    }
    t.slots.swap(slots);
}

std::uint32_t add_hashed_text(text_table& t, std::string_view text, std::uint32_t hash) {
    // Keeps slots at most half full, so the probe below always ends at a free one: with 256 slots,
    // 128 texts held give 258 > 256 and double them.
    if ((t.spans.size() + 1) * 2 > t.slots.size()) grow(t);
    std::size_t mask = t.slots.size() - 1;
    for (std::size_t h = hash & mask;; h = (h + 1) & mask) {
        const text_slot slot = t.slots[h];
        if (slot.id == no_text_id) {
            // Spans hold 32-bit offsets; checked before the first push, so a throw leaves no
            // half-added text.
            if (t.store.size() + text.size() > UINT32_MAX) throw std::length_error("text store full");
            std::uint32_t id = std::uint32_t(t.spans.size());
            t.spans.push_back(text_span{std::uint32_t(t.store.size()), std::uint32_t(text.size())});
            t.hashes.push_back(hash);
            t.store.append(text);
            if (std::memchr(text.data(), '\n', text.size())) t.line_breaks = true;
            t.slots[h] = text_slot{id, hash};
            return id;
        }
        if (slot.hash != hash) continue;
        const text_span& s = t.spans[slot.id];
        if (s.length == text.size() && same_bytes(t.store.data() + s.offset, text.data(), text.size())) return slot.id;
    }
}
