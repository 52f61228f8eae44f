// The parts table: one row per part read from parts.txt, in file order as loaded and in
// material order once ordered.
//
// A row holds the ids of its texts (each already cut to its field's capacity) in the
// tables of distinct texts, so a row is small and equal texts are stored once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/* ---- Field capacities: the widths the drafting side writes and reads ---- */

constexpr std::size_t class_code_capacity = 4;
constexpr std::size_t text_a_capacity = 15;
constexpr std::size_t sort_key_capacity = 12;
constexpr std::size_t text_b_capacity = 16;
constexpr std::size_t group_key_capacity = 11;
constexpr std::size_t measure_capacity = 17;
constexpr std::size_t text_c_capacity = 20;
constexpr std::size_t description_capacity = 77;

// The eight text fields in the order in which they stand in a record.
enum text_field : int { f_class_code, f_text_a, f_sort_key, f_text_b, f_group_key, f_measure, f_text_c, f_description };
constexpr int text_field_count = 8;

struct text_field_info {
    const char* name;  // as messages name the field
    std::size_t capacity;
};
extern const text_field_info text_fields[text_field_count];

/* ---- Texts ---- */

// Where a text stands in its table's store.
struct text_span {
    std::uint32_t offset;
    std::uint32_t length;
};

// One place of a text table's hash table: an id, or no_text_id when empty.
struct text_slot {
    std::uint32_t id;
    std::uint32_t hash;
};
constexpr std::uint32_t no_text_id = UINT32_MAX;

// The distinct texts of one field, each kept once: rows hold a text's id. Equal
// texts have equal ids, so rows are compared without touching text, and the few
// hundred texts of a real job stay in the cache however long the file is.
struct text_table {
    std::string store;                 // the distinct texts one after another
    std::vector<text_span> spans;      // by id: where the text stands in store
    std::vector<std::uint32_t> hashes; // by id
    // Open-addressing table of ids; size a power of two. A slot holds its text's hash
    // too, so that a probe reads no other table until the hashes agree.
    std::vector<text_slot> slots;
    bool line_breaks = false;          // some text holds a line feed
};

/* ---- Rows ---- */

struct part_row {
    std::uint32_t text[text_field_count];  // text ids, indexed by text_field
    float mark_value_1;
    float mark_value_2;
    char category;  // 'S' shop, 'F' field, anything else is neither; '\0' when the record ended before it
};

// An allocator that leaves the rows it makes room for unset, so that a table can be given
// its length before its rows are filled in: two threads then fill two stretches of it.
template <typename T>
struct unset_allocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = unset_allocator<U>;
    };
    unset_allocator() = default;
    template <typename U>
    unset_allocator(const unset_allocator<U>&) noexcept {}
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using part_rows = std::vector<part_row, unset_allocator<part_row>>;

/* ---- The job ---- */

// One drawing's parts: what the loader reads from its parts.txt, the material order of
// them, and the mode its lists are written in. Made new for each parts.txt; the loader
// fills it, order_parts orders it, the list writer and the lists for people read it.
struct parts_job {
    text_table field_texts[text_field_count];  // the distinct texts of each field; by the loader
    part_rows parts;                           // the rows in file order; by the loader
    // The rows of the table in material order, by their place in it (and in parts.txt,
    // from 0); set by order_parts.
    std::vector<std::uint32_t> part_order;
    char mode = 0;            // the first character of the command-line argument: 'I' or 'T'
    bool shop_seen = false;   // some loaded part has category 'S'; by the loader
    bool field_seen = false;  // some loaded part has category 'F'; by the loader

    parts_job() = default;
    parts_job(const parts_job&) = delete;
    parts_job& operator=(const parts_job&) = delete;
};

// Asks the memory for a row before it is needed: both of the cache lines it may stand
// across, since a row is not a whole number of them.
inline void prefetch_row(const part_row* row) {
    __builtin_prefetch(row);
    __builtin_prefetch(reinterpret_cast<const char*>(row) + sizeof(part_row) - 1);
}

// The row at place i of the material order. The order is read ahead of the walk, so the
// row some places further on is asked of the memory before it is needed: the rows
// stand scattered over the table and each would otherwise be waited for in turn.
constexpr std::size_t row_lookahead = 16;
inline const part_row& ordered_row(const parts_job& job, std::size_t i) {
    if (i + row_lookahead < job.part_order.size()) prefetch_row(&job.parts[job.part_order[i + row_lookahead]]);
    return job.parts[job.part_order[i]];
}

// Room for n rows in rows, which hold fewer. A large table gets large pages where the
// system gives them on request: a fault for each small page of tens of megabytes costs
// more than the rows' filling.
void reserve_rows_in(part_rows& rows, std::size_t n);
// Gives the system back the memory of the whole pages past the rows' size (up to their
// capacity), which the table touched before it shrank: only a large table's pages.
void release_rows_past_size(part_rows& rows);
// The id of text among the texts of table, adding it when new.
inline std::uint32_t intern_text(text_table& table, std::string_view text);
// The same, given text_hash(text).
inline std::uint32_t intern_hashed_text(text_table& table, std::string_view text, std::uint32_t hash);
// The same, out of line: also adds the text, growing the table as it needs.
std::uint32_t add_hashed_text(text_table& table, std::string_view text, std::uint32_t hash);

// A quick hash of a short text, eight bytes at a time: from hash_start, hash_word for each
// whole eight bytes in turn (read as a little-endian number), hash_tail for the one to
// seven bytes left (zero-padded), then hash_end with the length.
constexpr std::uint64_t hash_start = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t hash_word(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0xff51afd7ed558ccdull;
    return h ^ (h >> 32);
}
constexpr std::uint64_t hash_tail(std::uint64_t h, std::uint64_t w) { return (h ^ w) * 0xc4ceb9fe1a85ec53ull; }
constexpr std::uint32_t hash_end(std::uint64_t h, std::size_t length) {
    h ^= length;
    h ^= h >> 29;
    h *= 0x94d049bb133111ebull;
    return std::uint32_t(h ^ (h >> 32));
}
constexpr std::uint32_t empty_text_hash = hash_end(hash_start, 0);

// The n bytes at p (1 to 7) as a little-endian number, zero-padded; two loads that
// overlap where n is 4 or more.
inline std::uint64_t short_bytes(const char* p, std::size_t n) {
    if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        return std::uint64_t(a) | std::uint64_t(b) << (8 * (n - 4));
    }
    std::uint64_t w = static_cast<unsigned char>(p[0]);
    if (n > 1) w |= std::uint64_t(static_cast<unsigned char>(p[1])) << 8;
    if (n > 2) w |= std::uint64_t(static_cast<unsigned char>(p[2])) << 16;
    return w;
}

inline std::uint32_t text_hash(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = hash_start;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = hash_word(h, w);
    }
    if (n > 0) h = hash_tail(h, short_bytes(p, n));
    return hash_end(h, text.size());
}

inline std::string_view text_in(const text_table& t, std::uint32_t id) {
    const text_span& s = t.spans[id];
    return std::string_view(t.store.data() + s.offset, s.length);
}
inline std::string_view text_by_id(const parts_job& job, text_field field, std::uint32_t id) {
    return text_in(job.field_texts[field], id);
}
inline std::string_view text_of(const parts_job& job, const part_row& row, text_field field) {
    return text_by_id(job, field, row.text[field]);
}

// Whether the n bytes at a and b are equal. Texts are short, and comparing them here
// in words (overlapping at the end) costs less than a call of memcmp.
inline bool same_bytes(const char* a, const char* b, std::size_t n) {
    if (n >= 8) {
        std::uint64_t x, y;
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return false;
        }
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&y, b + n - 8, 8);
        return x == y;
    }
    if (n >= 4) {
        std::uint32_t x1, y1, x2, y2;
        std::memcpy(&x1, a, 4);
        std::memcpy(&y1, b, 4);
        std::memcpy(&x2, a + n - 4, 4);
        std::memcpy(&y2, b + n - 4, 4);
        return x1 == y1 && x2 == y2;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// A text already in the table is found here, in the caller: nearly every text of a
// long file is one seen before, and the lookup costs less than a call.
inline std::uint32_t intern_hashed_text(text_table& table, std::string_view text, std::uint32_t hash) {
    const text_table& t = table;
    if (!t.slots.empty()) {
        const std::size_t mask = t.slots.size() - 1;
        for (std::size_t h = hash & mask;; h = (h + 1) & mask) {
            const text_slot slot = t.slots[h];
            if (slot.id == no_text_id) break;
            if (slot.hash != hash) continue;
            const text_span& s = t.spans[slot.id];
            if (s.length == text.size() && same_bytes(t.store.data() + s.offset, text.data(), text.size()))
                return slot.id;
        }
    }
    return add_hashed_text(table, text, hash);
}

inline std::uint32_t intern_text(text_table& table, std::string_view text) {
    return intern_hashed_text(table, text, text_hash(text));
}
