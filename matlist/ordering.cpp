// Material order.
#include "ordering.h"

#include "leading_number.h"
#include "parts_table.h"
#include "processors.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

// The ordering's arrays for every row are filled before they are read: made without
// clearing, they cost only the fresh memory the system gives them.
template <typename T>
using unset_vector = std::vector<T, unset_allocator<T>>;

/* ---- Keys of distinct texts ---- */

// Each key becomes a dense rank per distinct text of its field, so that sorting
// compares integers and touches no text: for a text key the rank of the text in
// unsigned character order (the order of string_view comparison), for a numeric key
// the rank of its leading_integer, so that "7", "07" and "7x" share one.
struct key_ranks {
    std::vector<std::uint32_t> rank;  // by text id
    std::uint32_t count = 0;          // distinct ranks
};

static key_ranks ranks_of(const parts_job& job, text_field field, bool text) {
    const std::uint32_t count = std::uint32_t(job.field_texts[field].spans.size());
    std::vector<std::uint32_t> ids(count);
    for (std::uint32_t i = 0; i < count; ++i) ids[i] = i;
    key_ranks r;
    r.rank.resize(count);
    if (text) {
        std::sort(ids.begin(), ids.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return text_by_id(job, field, a) < text_by_id(job, field, b); });
        for (std::uint32_t i = 0; i < count; ++i) r.rank[ids[i]] = i;
        r.count = count;
        return r;
    }
    std::vector<std::int16_t> value(count);
    for (std::uint32_t id = 0; id < count; ++id) value[id] = leading_integer(text_by_id(job, field, id));
    std::stable_sort(ids.begin(), ids.end(), [&](std::uint32_t a, std::uint32_t b) { return value[a] < value[b]; });
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i > 0 && value[ids[i]] != value[ids[i - 1]]) ++r.count;
        r.rank[ids[i]] = r.count;
    }
    r.count += count > 0;
    return r;
}

/* ---- Sort keys ---- */

constexpr int key_count = 7;

// Pass order of the keys after the category; true for the text keys.
struct key_field {
    text_field field;
    bool text;
};
static constexpr key_field key_fields[key_count] = {
    {f_class_code, false}, {f_sort_key, true}, {f_text_a, false}, {f_text_b, true},
    {f_description, true}, {f_measure, true},  {f_text_c, true},
};

static int bits_for(std::uint64_t values) {
    int bits = 0;
    while (bits < 64 && (std::uint64_t(1) << bits) < values) ++bits;
    return bits;
}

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

/* ---- The order ---- */

static bool shop_or_field(char c) { return c == 'S' || c == 'F'; }

// The category of every row, in table order: the passes below read categories many
// times, and a byte each stays in the cache where the rows do not.
static unset_vector<char> categories_of_rows(const part_rows& parts) {
    unset_vector<char> categories(parts.size());
    for (std::size_t i = 0; i < parts.size(); ++i) categories[i] = parts[i].category;
    return categories;
}

// Pass 1: in each maximal run of 'S'/'F' rows, the 'S' rows first, each kind in file
// order; rows of other categories stay where they are.
static std::vector<std::uint32_t> after_category_pass(const unset_vector<char>& categories) {
    const std::size_t n = categories.size();
    std::vector<std::uint32_t> order;
    order.reserve(n);
    std::size_t i = 0;
    while (i < n) {
        if (!shop_or_field(categories[i])) {
            order.push_back(std::uint32_t(i++));
            continue;
        }
        std::size_t end = i;
        while (end < n && shop_or_field(categories[end])) ++end;
        for (std::size_t j = i; j < end; ++j)
            if (categories[j] == 'S') order.push_back(std::uint32_t(j));
        for (std::size_t j = i; j < end; ++j)
            if (categories[j] == 'F') order.push_back(std::uint32_t(j));
        i = end;
    }
    return order;
}

// Calls sort_run(p, end) for every maximal run [p, end) of equal category in order.
template <typename Sort>
static void for_each_run(const std::vector<std::uint32_t>& order, const unset_vector<char>& categories, Sort sort_run) {
    const std::size_t n = order.size();
    for (std::size_t p = 0, end; p < n; p = end) {
        char category = categories[order[p]];
        for (end = p + 1; end < n && categories[order[end]] == category; ++end) {
        }
        if (end - p > 1) sort_run(p, end);
    }
}

// Sorts values[0, n) stably by their bits from low to high (high at most 64), by a
// least significant digit radix sort through scratch (at least n long): a few linear
// passes where a comparison sort of a million values needs twenty. The bits below low
// are not looked at: they keep the order they have.
constexpr int digit_bits = 11;
constexpr std::size_t digit_values = std::size_t(1) << digit_bits;

static void radix_sort(std::uint64_t* values, std::size_t n, int low, int high, std::uint64_t* scratch) {
    const int digits = (high - low + digit_bits - 1) / digit_bits;
    if (digits <= 0) return;
    // All the digits' counts in one pass over the values.
    std::vector<std::size_t> counts(std::size_t(digits) * digit_values, 0);
    for (std::size_t i = 0; i < n; ++i)
        for (int d = 0; d < digits; ++d)
            ++counts[std::size_t(d) * digit_values + ((values[i] >> (low + d * digit_bits)) & (digit_values - 1))];
    std::uint64_t* from = values;
    std::uint64_t* to = scratch;
    for (int d = 0; d < digits; ++d) {
        std::size_t* count = counts.data() + std::size_t(d) * digit_values;
        const int shift = low + d * digit_bits;
        // A digit that is the same in every value leaves the order as it is.
        if (count[(from[0] >> shift) & (digit_values - 1)] == n) continue;
        std::size_t place = 0;
        for (std::size_t v = 0; v < digit_values; ++v) {
            std::size_t c = count[v];
            count[v] = place;
            place += c;
        }
        for (std::size_t i = 0; i < n; ++i) to[count[(from[i] >> shift) & (digit_values - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != values) std::copy(from, from + n, values);
}

// Sorts values[0, n) by their bits below high (at most 64) in place, with no room
// beside them: a most significant digit radix sort, which moves each value into its
// digit's bucket by exchanges, then sorts each bucket by the next digit. Unstable, so
// the values to be sorted must differ (each holds its row's index). Short buckets go to
// std::sort.
constexpr std::size_t shortest_in_place_run = 512;

static void radix_sort_in_place(std::uint64_t* values, std::size_t n, int high) {
    while (n >= shortest_in_place_run && high > 0) {
        const int shift = std::max(0, high - digit_bits);
        const std::uint64_t mask = (std::uint64_t(1) << (high - shift)) - 1;
        std::vector<std::size_t> next(digit_values + 1, 0);
        for (std::size_t i = 0; i < n; ++i) ++next[((values[i] >> shift) & mask) + 1];
        // A digit that is the same in every value leaves the order as it is.
        if (next[((values[0] >> shift) & mask) + 1] == n) {
            high = shift;
            continue;
        }
        for (std::size_t v = 1; v <= digit_values; ++v) next[v] += next[v - 1];
        // next[v]: the first place of bucket v not yet holding a value of it; its end is
        // where bucket v + 1 begins.
        std::vector<std::size_t> end(next.begin() + 1, next.end());
        for (std::size_t v = 0; v < digit_values; ++v) {
            while (next[v] < end[v]) {
                std::uint64_t value = values[next[v]];
                std::size_t digit = (value >> shift) & mask;
                while (digit != v) {
                    std::swap(value, values[next[digit]++]);
                    digit = (value >> shift) & mask;
                }
                values[next[v]++] = value;
            }
        }
        for (std::size_t v = 0, from = 0; v < digit_values; from = end[v++])
            if (end[v] - from > 1) radix_sort_in_place(values + from, end[v] - from, shift);
        return;
    }
    std::sort(values, values + n);
}

// Runs shorter than this go to std::sort: the radix sort's counting costs more there.
constexpr std::size_t shortest_radix_run = 4096;

// The half of [0, n) that run_halves gives to half 0 or 1.
static std::pair<std::size_t, std::size_t> half_of(std::size_t n, int half) {
    return half == 0 ? std::pair<std::size_t, std::size_t>{0, n / 2} : std::pair<std::size_t, std::size_t>{n / 2, n};
}

// The ranks of the seven keys, and where each stands in a packed row: the index in the
// lowest bits, the last key above it, the first key highest.
struct packed_keys {
    key_ranks ranks[key_count];
    int shift[key_count];
    int total = 0;  // bits in all
};

static packed_keys keys_of(const parts_job& job) {
    packed_keys keys;
    keys.total = bits_for(job.parts.size());
    for (int k = key_count - 1; k >= 0; --k) {
        keys.ranks[k] = ranks_of(job, key_fields[k].field, key_fields[k].text);
        keys.shift[k] = keys.total;
        keys.total += bits_for(keys.ranks[k].count);
    }
    return keys;
}

using place_run = std::pair<std::size_t, std::size_t>;  // places [first, second) of the order

// Pass 1's runs on the packed rows: split(i, end) puts the 'S' rows of each maximal run
// [i, end) of 'S'/'F' rows first and returns how many there are; keep(i, end) leaves each
// run of one other category where it stands. Returns the runs of equal category after it
// that hold more than one row.
template <typename Keep, typename Split>
static std::vector<place_run> category_runs(const unset_vector<char>& categories, Keep keep, Split split) {
    const std::size_t n = categories.size();
    std::vector<place_run> runs;
    for (std::size_t i = 0, end; i < n; i = end) {
        end = i + 1;
        if (!shop_or_field(categories[i])) {
            // Neighbours of one other category are a run too; they stay where they are.
            while (end < n && categories[end] == categories[i]) ++end;
            keep(i, end);
            if (end - i > 1) runs.emplace_back(i, end);
            continue;
        }
        while (end < n && shop_or_field(categories[end])) ++end;
        const std::size_t shop = split(i, end);
        if (shop > 1) runs.emplace_back(i, i + shop);
        if (end - i - shop > 1) runs.emplace_back(i + shop, end);
    }
    return runs;
}

// Pass 1 on the packed rows, from spare (in file order) into packed: in each maximal run
// of 'S'/'F' rows the 'S' rows first, each kind in file order, every other row where it
// stands.
static std::vector<place_run> category_pass(const unset_vector<char>& categories, const std::uint64_t* spare,
                                            std::uint64_t* packed) {
    return category_runs(
        categories, [&](std::size_t i, std::size_t end) { std::copy(spare + i, spare + end, packed + i); },
        [&](std::size_t i, std::size_t end) {
            const std::size_t shop = std::size_t(std::count(&categories[i], &categories[0] + end, 'S'));
            // Each row to the next place of its kind, with no branch on the kind.
            std::size_t to[2] = {i + shop, i};  // [0] field, [1] shop
            for (std::size_t j = i; j < end; ++j) {
                const bool is_shop = categories[j] == 'S';
                packed[to[is_shop]++] = spare[j];
            }
            return shop;
        });
}

// Pass 1 in place on the packed rows in file order: in each maximal run of 'S'/'F' rows
// the 'S' rows first, but each kind in no particular order, since every run is then
// sorted on the whole packed row, its index too.
static std::vector<place_run> category_pass_in_place(const unset_vector<char>& categories, std::uint64_t* packed,
                                                     std::uint64_t index_mask) {
    return category_runs(
        categories, [](std::size_t, std::size_t) {},
        [&](std::size_t i, std::size_t end) {
            const std::uint64_t* field = std::partition(
                packed + i, packed + end, [&](std::uint64_t v) { return categories[v & index_mask] == 'S'; });
            return std::size_t(field - (packed + i));
        });
}

// The order when every row's keys and index fit in one 64-bit integer (a real job's few
// distinct texts need few bits): the rows packed in file order (by two threads), put
// through pass 1, and each run sorted as integers.
static void order_packed(parts_job& job, const packed_keys& keys, bool two_threads, order_memory memory) {
    const part_rows& parts = job.parts;
    const std::size_t n = parts.size();
    const bool lean = memory == order_memory::lean;
    const int index_bits = keys.shift[key_count - 1];
    const std::uint64_t index_mask = index_bits >= 64 ? ~0ull : (1ull << index_bits) - 1;
    unset_vector<std::uint64_t> spare(lean ? 0 : n), packed(n);
    unset_vector<char> categories(n);
    std::uint64_t* const file_order = lean ? packed.data() : spare.data();
    run_halves(two_threads, [&](int half) {
        const auto [from, to] = half_of(n, half);
        for (std::size_t i = from; i < to; ++i) {
            const part_row& row = parts[i];
            std::uint64_t v = i;
            for (int k = 0; k < key_count; ++k)
                v |= std::uint64_t(keys.ranks[k].rank[row.text[key_fields[k].field]]) << keys.shift[k];
            file_order[i] = v;
            categories[i] = row.category;
        }
    });
    std::vector<place_run> runs = lean ? category_pass_in_place(categories, packed.data(), index_mask)
                                       : category_pass(categories, spare.data(), packed.data());

    // The runs are sorted apart, so they are shared between the halves, each run whole,
    // the longest first to the half that has less so far. A run's radix sort works
    // through the same places of spare, which no other run uses.
    std::vector<place_run> shares[2];
    std::stable_sort(runs.begin(), runs.end(),
                     [](const auto& a, const auto& b) { return a.second - a.first > b.second - b.first; });
    std::size_t shared[2] = {0, 0};
    for (const auto& run : runs) {
        const int half = shared[1] < shared[0] ? 1 : 0;
        shares[half].push_back(run);
        shared[half] += run.second - run.first;
    }
    run_halves(two_threads, [&](int half) {
        for (const auto& [p, end] : shares[half]) {
            if (lean) {
                radix_sort_in_place(packed.data() + p, end - p, keys.total);
                continue;
            }
            if (end - p < shortest_radix_run) {
                std::sort(packed.begin() + long(p), packed.begin() + long(end));
                continue;
            }
            // The rows of a run stand in file order, and the radix sort is stable: the
            // index bits need no pass of their own.
            radix_sort(packed.data() + p, end - p, keys.shift[key_count - 1], keys.total, spare.data() + p);
        }
    });
    // What the sort worked through goes before the order takes its own room.
    unset_vector<std::uint64_t>().swap(spare);
    unset_vector<char>().swap(categories);
    std::vector<std::uint32_t>& order = job.part_order;
    order.clear();
    order.reserve(n);
    for (std::size_t p = 0; p < n; ++p) order.push_back(std::uint32_t(packed[p] & index_mask));
}

// The order by entries of all seven keys, where they do not fit in 64 bits.
static void order_by_entries(parts_job& job, const packed_keys& keys) {
    const part_rows& parts = job.parts;
    const unset_vector<char> categories = categories_of_rows(parts);
    std::vector<std::uint32_t> order = after_category_pass(categories);
    const std::size_t n = order.size();
    unset_vector<sort_entry> entries(n);
    for (std::size_t p = 0; p < n; ++p) {
        const part_row& row = parts[order[p]];
        for (int k = 0; k < key_count; ++k) entries[p].key[k] = keys.ranks[k].rank[row.text[key_fields[k].field]];
        entries[p].index = order[p];
    }
    for_each_run(order, categories, [&](std::size_t p, std::size_t end) {
        std::sort(entries.begin() + long(p), entries.begin() + long(end), entry_before);
    });
    for (std::size_t p = 0; p < n; ++p) order[p] = entries[p].index;
    job.part_order.swap(order);
}

// Fewer rows than this are ordered by one thread: a second one costs more to start
// than it saves.
constexpr std::size_t two_thread_rows = 50000;

void order_parts(parts_job& job) { order_parts(job, two_processors() && job.parts.size() >= two_thread_rows); }

void order_parts(parts_job& job, bool two_threads, order_memory memory) {
    const std::size_t n = job.parts.size();
    if (n > UINT32_MAX) throw std::length_error("too many parts");
    if (n < 2) {
        job.part_order.assign(n, 0);
        return;
    }
    // Each run of equal category, in the order after pass 1, is sorted on its own; its
    // rows stand there in file order, so the index breaks ties stably.
    const packed_keys keys = keys_of(job);
    if (keys.total <= 64)
        order_packed(job, keys, two_threads, memory);
    else
        order_by_entries(job, keys);
}
