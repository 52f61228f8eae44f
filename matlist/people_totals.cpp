// The totals under the lists for people.
#include "people_totals.h"

#include "length_inches.h"

#include <unordered_map>

namespace {

// Size, description and material: what makes lines of length items one item.
struct item_key {
    std::uint32_t size, description, material;
    bool operator==(const item_key&) const = default;
};
struct item_key_hash {
    std::size_t operator()(const item_key& k) const {
        std::uint64_t h = (std::uint64_t(k.size) << 32 | k.description) * 0x9E3779B97F4A7C15ull;
        return std::size_t((h ^ (h >> 29)) + k.material * 0xBF58476D1CE4E5B9ull);
    }
};

}  // namespace

people_totals count_totals(const parts_job& job, const people_rows& rows) {
    people_totals totals;
    std::unordered_map<item_key, std::size_t, item_key_hash> items;
    for (const listed_line& line : rows.lines) {
        if (totals.sections.empty() || totals.sections.back().section != line.section)
            totals.sections.push_back({line.section, 0, 0});
        section_total& s = totals.sections.back();
        ++s.lines;
        s.parts += line.parts;

        if (!line.letters) continue;
        item_key key{line.text[l_size], line.text[l_description], line.text[l_material]};
        auto [at, added] = items.try_emplace(key, totals.length_items.size());
        if (added) totals.length_items.push_back({key.size, key.description, key.material, 0, 0, 0, true});
        length_item_total& item = totals.length_items[at->second];
        ++item.lines;
        item.pieces += line.parts;
        // A line gives the length of one piece, quantity times (in mode T the summed
        // length at quantity 1).
        std::int64_t length;
        if (!line_sixteenths(line, length) ||
            __builtin_mul_overflow(length, std::int64_t(line_quantity(line, job.mode)), &length) ||
            !add_sixteenths(item.sixteenths, length))
            item.known = false;
    }
    return totals;
}
