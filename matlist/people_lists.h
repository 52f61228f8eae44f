// The material list for people: the lines of quant.in gathered during a walk of the
// table, so that a spreadsheet list (CSV) and a printable page (HTML) show the
// very lines of quant.in, merged as there, with totals that quant.in has not.
#pragma once

#include "parts_table.h"

#include <cstdint>
#include <vector>

// One material line of quant.in. Counts fit in 32 bits, since the table holds fewer
// than 2^32 parts.
struct listed_line {
    std::uint32_t row;       // the table row that closed the line: its texts are the line's
    std::uint32_t quantity;  // line 1 of the block
    std::uint32_t parts;     // the parts merged into the line (in mode T a length line's
                             // quantity stays 1 however many it sums)
    std::uint32_t number;    // the item number, or the mark counter where letters stand
    float length;            // the length that line 5 gives, when length_line
    char section;            // 'S' under the SHOP heading, 'F' under FIELD, 0 without headings
    bool letters;            // a length item: marked by letters
    bool length_line;        // line 5 is the text of length; else the measure as it stands
};

// What the list writer tells as it walks: set up by begin_people_rows, filled by the
// writer (section at each heading, parts at each part listed, a line at each block).
struct people_rows {
    std::vector<listed_line> lines;
    char section = 0;         // the heading the next line stands under
    std::uint32_t parts = 0;  // parts listed so far in the line being built
};

// Pre: rows is new.
inline void begin_people_rows(people_rows& rows, const parts_job& job) {
    rows.lines.reserve(job.parts.size());  // a line holds one part or more
}

// The block of the material line that ends at row, just written to quant.in. Pre: the
// line's parts are counted in rows.parts.
inline void add_people_line(people_rows& rows, const parts_job& job, const part_row& row, std::int64_t quantity,
                            std::int64_t number, bool letters, bool length_line, float length) {
    rows.lines.push_back({std::uint32_t(&row - job.parts.data()), std::uint32_t(quantity), rows.parts,
                          std::uint32_t(number), length, rows.section, letters, length_line});
    rows.parts = 0;
}

// The table row of line k, the row some lines further on asked of the memory meanwhile
// (the rows stand scattered over the table, in file order).
inline const part_row& row_of_line(const parts_job& job, const people_rows& rows, std::size_t k) {
    if (k + row_lookahead < rows.lines.size()) prefetch_row(&job.parts[rows.lines[k + row_lookahead].row]);
    return job.parts[rows.lines[k].row];
}
