// The material list for people: the lines of quant.in gathered during a walk of the
// table, so that a spreadsheet list (CSV) and a printable page (HTML) show the
// very lines of quant.in, merged as there, with totals that quant.in has not.
#pragma once

#include "parts_table.h"

#include <cstdint>
#include <thread>
#include <vector>

// The texts a line shows, in the order of the lists' columns.
enum listed_text : int { l_size, l_description, l_measure, l_rating, l_material };
constexpr int listed_text_count = 5;
// The field of the table that each listed text comes from.
constexpr text_field listed_fields[listed_text_count] = {f_text_a, f_description, f_measure, f_text_b, f_text_c};

// One material line of quant.in, with the ids of the texts it shows, so that the lists
// read the lines one after another and never the rows, which stand scattered over the
// table. Counts fit in 32 bits, since the table holds fewer than 2^32 parts.
struct listed_line {
    std::uint32_t text[listed_text_count];  // text ids of the row that closed the line
    std::uint32_t parts;     // the parts merged into the line (in mode T a length line's
                             // quantity stays 1 however many it sums)
    float length;            // the length that line 5 gives, when length_line
    char section;            // 'S' under the SHOP heading, 'F' under FIELD, 0 without headings
    bool letters;            // a length item: marked by letters
    bool length_line;        // line 5 is the text of length; else the measure as it stands
};

// Line 1 of the block: the parts merged, but 1 on a length line of mode T, which sums
// them.
inline std::uint32_t line_quantity(const listed_line& line, char mode) {
    return mode == 'T' && line.length_line ? 1 : line.parts;
}

// The item numbers and mark counters of the lines, counted as a list goes through them
// in order: each line uses up one of the two.
struct line_numbers {
    std::uint32_t item_number = 1;   // of the next line that is marked by a number
    std::uint32_t mark_counter = 0;  // of the next line that is marked by letters
};
// The number or mark counter of line, the next in order.
inline std::uint32_t next_line_number(line_numbers& numbers, const listed_line& line) {
    return line.letters ? numbers.mark_counter++ : numbers.item_number++;
}

// What the list writer tells as it walks: set up by begin_people_rows, filled by the
// writer (section at each heading, parts at each part listed, a line at each block).
struct people_rows {
    std::vector<listed_line> lines;
    char section = 0;         // the heading the next line stands under
    std::uint32_t parts = 0;  // parts listed so far in the line being built
    std::thread room_maker;   // asks the system for the lines' memory ahead of the walk
    // For the project summary and the compare, which show texts the lists for people do
    // not: the table (set by the caller before the walk) and, per line, the row that
    // closed it. Left empty for a drawing's lists, which read the lines alone.
    const part_row* closing_table = nullptr;
    std::vector<std::uint32_t> closing_rows;

    people_rows() = default;
    people_rows(const people_rows&) = delete;
    people_rows& operator=(const people_rows&) = delete;
    ~people_rows();
};

// Room for a line per part of job (a line holds one part or more). For a large job a
// thread of its own has the system give that memory its pages at once, while the
// table is ordered, so that the walk that gathers the lines takes no page fault for
// them; the lines' bytes are not touched by it. Pre: rows is new.
void begin_people_rows(people_rows& rows, const parts_job& job);

// The block of the material line that ends at row, just written to quant.in: its
// number and quantity follow from the lines before it and its parts. Pre: the line's
// parts are counted in rows.parts.
inline void add_people_line(people_rows& rows, const part_row& row, bool letters, bool length_line, float length) {
    listed_line& line = rows.lines.emplace_back();
    for (int t = 0; t < listed_text_count; ++t) line.text[t] = row.text[listed_fields[t]];
    line.parts = rows.parts;
    line.length = length;
    line.section = rows.section;
    line.letters = letters;
    line.length_line = length_line;
    if (rows.closing_table) rows.closing_rows.push_back(std::uint32_t(&row - rows.closing_table));
    rows.parts = 0;
}

// The table row that closed line k, the row some lines further on asked of the memory
// meanwhile (the rows stand scattered over the table, in file order). Pre: the rows were
// gathered with closing_table set.
inline const part_row& row_of_line(const parts_job& job, const people_rows& rows, std::size_t k) {
    if (k + row_lookahead < rows.closing_rows.size()) prefetch_row(&job.parts[rows.closing_rows[k + row_lookahead]]);
    return job.parts[rows.closing_rows[k]];
}
