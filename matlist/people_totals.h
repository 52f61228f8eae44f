// The totals under the lists for people: per section the material lines and parts,
// per length item (same size, description and material) the total length and pieces.
#pragma once

#include "length_inches.h"
#include "people_lists.h"

#include <cstdint>
#include <vector>

struct section_total {
    char section;         // as in listed_line
    std::uint64_t lines;  // material lines
    std::uint64_t parts;  // parts merged into them
};

struct length_item_total {
    std::uint32_t size, description, material;  // text ids of the item's first line
    std::uint64_t lines;       // the item's material lines
    std::uint64_t pieces;      // the parts merged into them
    std::int64_t sixteenths;   // the length of all its pieces, when known
    bool known;                // false when a line's length has no text or the sum does not fit
};

struct people_totals {
    std::vector<section_total> sections;        // in list order
    std::vector<length_item_total> length_items; // in the order of their first lines
};

// Pre: rows as the list writer left them.
people_totals count_totals(const parts_job& job, const people_rows& rows);

// The length of a line in sixteenths; false when its text is "(-)".
template <typename Line>
inline bool line_sixteenths(const Line& line, std::int64_t& sixteenths) {
    return line.length_line && length_sixteenths(line.length, sixteenths);
}
