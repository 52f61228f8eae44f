// Material order.
#include "ordering.h"

#include "leading_number.h"
#include "parts_table.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stdexcept>

/* ---- Ranks of text keys ---- */

// Each text key is replaced by the rank of its text among the distinct texts of that
// field, so that sorting compares small integers and touches no text.

constexpr std::uint32_t no_entry = UINT32_MAX;

// Distinct texts of one field, found through an open-addressing table of their ids.
struct distinct_texts {
    std::vector<std::string_view> texts;  // by id
    std::vector<std::uint32_t> slots;     // ids, or no_entry; size a power of two
};

static void grow(distinct_texts& d) {
    std::vector<std::uint32_t> slots(d.slots.empty() ? 1024 : d.slots.size() * 2, no_entry);
    std::size_t mask = slots.size() - 1;
    for (std::uint32_t id = 0; id < d.texts.size(); ++id) {
        std::size_t h = std::hash<std::string_view>{}(d.texts[id]) & mask;
        while (slots[h] != no_entry) h = (h + 1) & mask;
        slots[h] = id;
    }
    d.slots.swap(slots);
}

static std::uint32_t text_id(distinct_texts& d, std::string_view text) {
    if ((d.texts.size() + 1) * 2 > d.slots.size()) grow(d);
    std::size_t mask = d.slots.size() - 1;
    std::size_t h = std::hash<std::string_view>{}(text) & mask;
    while (d.slots[h] != no_entry) {
        if (d.texts[d.slots[h]] == text) return d.slots[h];
        h = (h + 1) & mask;
    }
    std::uint32_t id = std::uint32_t(d.texts.size());
    d.texts.push_back(text);
    d.slots[h] = id;
    return id;
}

// rank[id]: the place of text id among the distinct texts in unsigned character order
// (the order of string_view comparison).
static std::vector<std::uint32_t> ranks_of(const distinct_texts& d) {
    std::vector<std::uint32_t> ids(d.texts.size());
    for (std::uint32_t i = 0; i < ids.size(); ++i) ids[i] = i;
    std::sort(ids.begin(), ids.end(), [&](std::uint32_t a, std::uint32_t b) { return d.texts[a] < d.texts[b]; });
    std::vector<std::uint32_t> rank(ids.size());
    for (std::uint32_t r = 0; r < ids.size(); ++r) rank[ids[r]] = r;
    return rank;
}

/* ---- Sort keys ---- */

constexpr int key_count = 7;

// One row's keys 2 to 8 in pass order, and its place in the file for stability.
struct sort_entry {
    std::uint32_t key[key_count];
    std::uint32_t index;
};

static bool entry_before(const sort_entry& a, const sort_entry& b) {
    for (int k = 0; k < key_count; ++k)
        if (a.key[k] != b.key[k]) return a.key[k] < b.key[k];
    return a.index < b.index;
}

static std::uint32_t numeric_key(std::string_view text) {
    return std::uint32_t(std::int32_t(leading_integer(text)) + 32768);
}

// Pass order of the keys after the category; true for the text keys.
struct key_field {
    text_field field;
    bool text;
};
static constexpr key_field key_fields[key_count] = {
    {f_class_code, false}, {f_sort_key, true}, {f_text_a, false}, {f_text_b, true},
    {f_description, true}, {f_measure, true},  {f_text_c, true},
};

static std::vector<sort_entry> make_entries() {
    const std::size_t n = parts.size();
    std::vector<sort_entry> entries(n);
    for (int k = 0; k < key_count; ++k) {
        text_field field = key_fields[k].field;
        if (!key_fields[k].text) {
            for (std::size_t i = 0; i < n; ++i) entries[i].key[k] = numeric_key(text_of(parts[i], field));
            continue;
        }
        distinct_texts d;
        for (std::size_t i = 0; i < n; ++i) entries[i].key[k] = text_id(d, text_of(parts[i], field));
        std::vector<std::uint32_t> rank = ranks_of(d);
        for (std::size_t i = 0; i < n; ++i) entries[i].key[k] = rank[entries[i].key[k]];
    }
    for (std::size_t i = 0; i < n; ++i) entries[i].index = std::uint32_t(i);
    return entries;
}

/* ---- The order ---- */

static bool shop_or_field(char c) { return c == 'S' || c == 'F'; }

// Pass 1: in each maximal run of 'S'/'F' rows, the 'S' rows first, each kind in file
// order; rows of other categories stay where they are.
static std::vector<std::uint32_t> after_category_pass() {
    const std::size_t n = parts.size();
    std::vector<std::uint32_t> order;
    order.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        if (!shop_or_field(parts[i].category)) {
            order.push_back(std::uint32_t(i++));
            continue;
        }
        std::size_t end = i;
        while (end < n && shop_or_field(parts[end].category)) ++end;
        for (std::size_t j = i; j < end; ++j)
            if (parts[j].category == 'S') order.push_back(std::uint32_t(j));
        for (std::size_t j = i; j < end; ++j)
            if (parts[j].category == 'F') order.push_back(std::uint32_t(j));
        i = end;
    }
    return order;
}

// Moves row order[p] to place p for every p, following each cycle once.
static void apply_order(std::vector<std::uint32_t>& order) {
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) continue;
        part_row held = parts[start];
        std::size_t p = start;
        while (order[p] != start) {
            std::size_t from = order[p];
            parts[p] = parts[from];
            order[p] = std::uint32_t(p);
            p = from;
        }
        parts[p] = held;
        order[p] = std::uint32_t(p);
    }
}

void order_parts() {
    const std::size_t n = parts.size();
    if (n < 2) return;
    if (n > UINT32_MAX) throw std::length_error("too many parts");
    std::vector<std::uint32_t> order = after_category_pass();
    std::vector<sort_entry> entries = make_entries();
    // Each run of equal category, in the order after pass 1, is sorted on its own; its
    // rows stand there in file order, so the index breaks ties stably.
    std::vector<sort_entry> run;
    std::size_t p = 0;
    while (p < n) {
        std::size_t end = p + 1;
        while (end < n && parts[order[end]].category == parts[order[p]].category) ++end;
        if (end - p > 1) {
            run.clear();
            for (std::size_t q = p; q < end; ++q) run.push_back(entries[order[q]]);
            std::sort(run.begin(), run.end(), entry_before);
            for (std::size_t q = p; q < end; ++q) order[q] = run[q - p].index;
        }
        p = end;
    }
    apply_order(order);
}
