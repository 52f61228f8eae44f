// The reader of one parts.txt record: the one fixed format of 23 conversions
//   %1s %[^|] %3s %[^|] %3s %[^|] %3s %[^|] %3s %[^|] %3s %[^|] %3s %[^|] %2s
//   %f %1s %f %2s %[^|] %3s %c %2s
// read by hand, so that an empty %[^|] field stores an empty text and the read goes on.
// Records are not tied to lines; one read starts where the last one stopped.
#pragma once

#include "parts_table.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// A text field as read: where it starts and how many characters the conversion took
// (up to the next vertical bar, without any limit). In 32 bits each: a text read in one
// piece is shorter than max_record_text.
struct raw_field {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};
constexpr std::size_t max_record_text = UINT32_MAX;

enum class read_status {
    end_of_input,  // nothing but blanks was left: no record
    complete,      // all conversions up to the category were made
    mismatch,      // a real was due and none stood there
    cut_short,     // the text ended before the category
};

struct raw_record {
    raw_field text[text_field_count];  // indexed by text_field; fields not reached stay empty
    float mark_value_1 = 0;
    float mark_value_2 = 0;
    char category = 0;
    int stored = 0;               // conversions that stored something (an empty field does not)
    read_status status = read_status::end_of_input;
    bool crs = false;             // read as DOS text: some field holds a CR
    std::size_t start = 0;        // where the first conversion began, past the leading blanks
    std::size_t next = 0;         // where the next read starts
    std::size_t stop_offset = 0;  // for mismatch and cut_short: where the read stopped
};

// Reads one record from text starting at pos. Pre: pos <= text.size() and
// text.size() <= max_record_text. Always makes
// progress: next > pos unless the status is end_of_input.
raw_record read_record(std::string_view text, std::size_t pos);
// The same into rec, which it sets whole: no record is copied.
void read_record_into(std::string_view text, std::size_t pos, raw_record& rec);
// The same on DOS text as a file holds it: a CR LF is one line end, which the
// conversions read as they read a LF (a blank; for %c, the character LF), and a record
// with a field that holds a CR is marked (crs) for the caller to make text of it.
// The record and its places are those that read_record_into gives on the text made of
// the same bytes (CR LF as LF), counted in bytes of the DOS text.
void read_dos_record_into(std::string_view text, std::size_t pos, raw_record& rec);
