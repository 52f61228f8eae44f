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

// A line as the summary and the compare keep it, smaller than a listed_line: its texts
// are those of the row that closed it, and its parts follow from the places of the
// lines' closing rows. Millions of lines stand in a project's summary at once.
constexpr int closed_drawing_bits = 28;
// The drawings a line can count, and so the drawings a summary takes.
constexpr std::uint32_t most_closed_drawings = (std::uint32_t(1) << closed_drawing_bits) - 1;
struct closed_line {
    std::uint32_t place;  // where the row that closed it stands in the material order
    std::uint32_t drawings : closed_drawing_bits;  // the drawings with parts in it; counted after the walk
    std::uint32_t section : 2;      // 0 without headings, 1 under SHOP, 2 under FIELD
    std::uint32_t letters : 1;      // as in listed_line
    std::uint32_t length_line : 1;  // as in listed_line
};
// The parts of a line that are fewer than the places from the line before it to its
// own: parts passed over (length items without a length) stand between.
struct parts_apart {
    std::uint32_t line;   // its index
    std::uint32_t parts;
};

// A closed line with all it shows, as a closed_line_reader gives it.
struct closed_line_facts {
    const part_row* row;     // the row that closed it
    std::uint32_t parts;     // as in listed_line
    std::uint32_t drawings;  // as in closed_line
    float length;            // as in listed_line
    char section;            // as in listed_line
    bool letters;            // as in listed_line
    bool length_line;        // as in listed_line
};

// Line 1 of the block: the parts merged, but 1 on a length line of mode T, which sums
// them.
template <typename Line>
inline std::uint32_t line_quantity(const Line& line, char mode) {
    return mode == 'T' && line.length_line ? 1 : line.parts;
}

// The item numbers and mark counters of the lines, counted as a list goes through them
// in order: each line uses up one of the two.
struct line_numbers {
    std::uint32_t item_number = 1;   // of the next line that is marked by a number
    std::uint32_t mark_counter = 0;  // of the next line that is marked by letters
};
// The number or mark counter of line, the next in order.
template <typename Line>
inline std::uint32_t next_line_number(line_numbers& numbers, const Line& line) {
    return line.letters ? numbers.mark_counter++ : numbers.item_number++;
}

// What the list writer tells as it walks: set up by begin_people_rows, filled by the
// writer (section at each heading, parts at each part listed, a line at each block).
struct people_rows {
    std::vector<listed_line> lines;  // a drawing's lists: every line whole
    char section = 0;         // the heading the next line stands under
    std::uint32_t parts = 0;  // parts listed so far in the line being built
    std::thread room_maker;   // asks the system for the lines' memory ahead of the walk
    // For the project summary and the compare, which show texts the lists for people do
    // not and keep millions of lines: set by the caller before the walk, the lines then
    // go to closed (with their lengths and odd part counts beside) instead of lines.
    bool closed_lines = false;
    std::vector<closed_line> closed;
    std::vector<float> closed_lengths;  // by length line of closed, in order
    std::vector<parts_apart> closed_apart;  // in the order of their lines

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

// The block of the material line that ends at row, at place of the material order,
// just written to quant.in: its number and quantity follow from the lines before it and
// its parts. Pre: the line's parts are counted in rows.parts.
inline void add_people_line(people_rows& rows, const part_row& row, std::size_t place, bool letters, bool length_line,
                            float length) {
    if (rows.closed_lines) {
        const std::uint32_t after = rows.closed.empty() ? 0 : rows.closed.back().place + 1;
        if (rows.parts != place + 1 - after) rows.closed_apart.push_back({std::uint32_t(rows.closed.size()), rows.parts});
        rows.closed.push_back({std::uint32_t(place), 0, std::uint32_t(rows.section == 'S' ? 1 : rows.section == 'F' ? 2 : 0),
                               letters, length_line});
        if (length_line) rows.closed_lengths.push_back(length);
        rows.parts = 0;
        return;
    }
    listed_line& line = rows.lines.emplace_back();
    for (int t = 0; t < listed_text_count; ++t) line.text[t] = row.text[listed_fields[t]];
    line.parts = rows.parts;
    line.length = length;
    line.section = rows.section;
    line.letters = letters;
    line.length_line = length_line;
    rows.parts = 0;
}

// The closed lines one after another from the first, each with its row, parts and
// length. The rows stand scattered over the table, in file order: with rows, the row
// some lines further on is asked of the memory meanwhile.
struct closed_line_reader {
    const parts_job& job;
    const people_rows& rows;
    bool with_rows = true;        // whether the caller reads the rows, asked of the memory ahead
    std::size_t line = 0;         // the next line
    std::size_t length_at = 0;    // its length among closed_lengths, when it has one
    std::size_t apart_at = 0;     // the next entry of closed_apart
};

inline closed_line_facts next_closed_line(closed_line_reader& reader) {
    const std::vector<closed_line>& closed = reader.rows.closed;
    const std::size_t k = reader.line++;
    const closed_line& line = closed[k];
    const std::uint32_t* order = reader.job.part_order.data();
    if (reader.with_rows && k + row_lookahead < closed.size())
        prefetch_row(&reader.job.parts[order[closed[k + row_lookahead].place]]);
    closed_line_facts facts;
    facts.row = &reader.job.parts[order[line.place]];
    facts.parts = line.place + 1 - (k == 0 ? 0 : closed[k - 1].place + 1);
    const std::vector<parts_apart>& apart = reader.rows.closed_apart;
    if (reader.apart_at < apart.size() && apart[reader.apart_at].line == k) facts.parts = apart[reader.apart_at++].parts;
    facts.drawings = line.drawings;
    facts.length = line.length_line ? reader.rows.closed_lengths[reader.length_at++] : 0;
    facts.section = "\0SF"[line.section];
    facts.letters = line.letters;
    facts.length_line = line.length_line;
    return facts;
}
