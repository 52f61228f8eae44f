// The parts table: one row per part read from parts.txt, in table order.
//
// The texts of a row are views into parts_text, the whole of parts.txt as read (DOS line
// ends translated), each already cut to its field's capacity, so a row is small and
// the table needs no text buffers of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
    const char* name;
    std::size_t capacity;
};
extern const text_field_info text_fields[text_field_count];

/* ---- Rows ---- */

// A text of a row: where it starts in parts_text and how long it is (at most a
// capacity, so eight bits hold it).
struct text_span {
    std::uint64_t offset : 56;
    std::uint64_t length : 8;
};

struct part_row {
    text_span text[text_field_count];  // indexed by text_field
    float mark_value_1;
    float mark_value_2;
    char category;  // 'S' shop, 'F' field, anything else is neither; '\0' when the record ended before it
};

/* ---- Program state ---- */

// The translated text of parts.txt; set by the loader, never changed afterwards.
extern std::string parts_text;
// The table: rows in file order after loading, in material order after order_parts.
extern std::vector<part_row> parts;
// Whether a loaded part has category 'S' / 'F'; set by the loader, cleared by the list
// writer once it has written the FIELD heading.
extern bool shop_seen;
extern bool field_seen;
// The first character of the command-line argument: 'I' or 'T'.
extern char mode;

inline std::string_view text_of(const part_row& row, text_field field) {
    const text_span& s = row.text[field];
    return std::string_view(parts_text).substr(s.offset, s.length);
}
