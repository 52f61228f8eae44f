// The eight exchange passes done plainly, as the drafting side has always ordered the
// parts: the reference that the fast ordering is checked against. Quadratic.
#pragma once

#include "leading_number.h"
#include "parts_table.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace oracle {

inline int numeric_key(const parts_job& job, const part_row& r, text_field f) {
    return leading_integer(text_of(job, r, f));
}

// Whether rows a and b agree on the keys of passes 1 .. pass-1.
inline bool equal_before(const parts_job& job, const part_row& a, const part_row& b, int pass) {
    auto numeric = [&](const part_row& r, text_field f) { return numeric_key(job, r, f); };
    auto text = [&](const part_row& r, text_field f) { return text_of(job, r, f); };
    if (pass > 1 && a.category != b.category) return false;
    if (pass > 2 && numeric(a, f_class_code) != numeric(b, f_class_code)) return false;
    if (pass > 3 && text(a, f_sort_key) != text(b, f_sort_key)) return false;
    if (pass > 4 && numeric(a, f_text_a) != numeric(b, f_text_a)) return false;
    if (pass > 5 && text(a, f_text_b) != text(b, f_text_b)) return false;
    if (pass > 6 && text(a, f_description) != text(b, f_description)) return false;
    if (pass > 7 && text(a, f_measure) != text(b, f_measure)) return false;
    return true;
}

// Whether pass `pass` exchanges a with the row b after it.
inline bool exchange(const parts_job& job, const part_row& a, const part_row& b, int pass) {
    if (!equal_before(job, a, b, pass)) return false;
    auto numeric = [&](const part_row& r, text_field f) { return numeric_key(job, r, f); };
    auto text = [&](const part_row& r, text_field f) { return text_of(job, r, f); };
    switch (pass) {
    case 1: return a.category == 'F' && b.category == 'S';
    case 2: return numeric(a, f_class_code) > numeric(b, f_class_code);
    case 3: return text(a, f_sort_key) > text(b, f_sort_key);
    case 4: return numeric(a, f_text_a) > numeric(b, f_text_a);
    case 5: return text(a, f_text_b) > text(b, f_text_b);
    case 6: return text(a, f_description) > text(b, f_description);
    case 7: return text(a, f_measure) > text(b, f_measure);
    default: return text(a, f_text_c) > text(b, f_text_c);
    }
}

// The numbers of the rows (from 0, in file order) in the order that the passes give.
inline std::vector<std::uint32_t> order(const parts_job& job) {
    const part_rows& rows = job.parts;
    std::vector<std::uint32_t> order(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) order[i] = std::uint32_t(i);
    for (int pass = 1; pass <= 8; ++pass) {
        long exchanges;
        do {
            exchanges = 0;
            for (std::size_t i = 0; i + 1 < order.size(); ++i)
                if (exchange(job, rows[order[i]], rows[order[i + 1]], pass)) {
                    std::swap(order[i], order[i + 1]);
                    ++exchanges;
                }
        } while (exchanges != 0);
    }
    return order;
}

}  // namespace oracle
