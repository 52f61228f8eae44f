// The findings of a file being edited, kept up to date as its lines change, for the
// table view: on a large catalog a check of the whole text after every edit would take
// a noticeable part of a second.
//
// A line's findings come from its own text and from what the check gathers across the
// data lines: how many have each number of fields, per field how many hold a number
// there and which do not, and the lines that hold each key. A changed line takes its old
// part out of those and puts its new part in, and then the findings are taken anew for
// its own line and for the lines whose findings depend on what changed (the lines with
// the same key, the one line without a number in a field, all lines of a field count
// when the usual count changes). After any changes the findings are those that
// check_catalog gives for the text of the slots.
#pragma once

#include "check.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

// A cell of the key table, one for each key of the data lines: the key's hash, the
// slot plus one of the first line with it (0: a free cell), and when more lines have it
// their group plus one (0: none).
struct live_key_cell {
    std::uint64_t hash;
    std::uint32_t first_plus_one;
    std::uint32_t group_plus_one;
};

// Where a data line's key stands in its slot.
struct live_key_place {
    std::uint8_t start;
    std::uint8_t length;
};

struct live_check {
    bool follows = false;                 // changes are followed line by line: the slots are the text as the check loads it
    std::size_t body_start = 0;           // the first slot after the header
    std::size_t body_end = 0;             // the end line's slot, or the slot count without one
    bool has_end = false;                 // the last slot is the end line
    int last_line = 1;                    // the last slot's line (1 for no slots)
    std::vector<int> line_of_slot;        // the file's line (from 1) each slot begins or goes on with
    std::vector<int> first_slot;          // first_slot[L]: line L's first slot; at the back the slot count
    std::vector<std::int16_t> fields;     // per slot: a data line's fields (its words but the first and last), -1 for other lines
    std::vector<live_key_place> key_at;   // per slot: a data line's key
    int first_data_slot = -1;             // the first data line's slot; -1 for none
    std::vector<std::string> parameter_names;  // the names of the parameter lines before it
    std::vector<int> count_times;         // count_times[c]: the data lines with c fields
    std::vector<std::uint32_t> count_first;  // the first of them (while there is one)
    int usual = 0;                        // the field count most data lines have, of equals the one met first
    std::vector<int> present, numbers;    // per field (from 1): the data lines that have it, and hold a number there
    std::vector<std::uint64_t> not_number_sum;  // per field: the sum of the slots that hold no number there
    std::vector<live_key_cell> keys;      // the data lines' keys, open addressed, a power of two in size
    std::vector<std::vector<std::uint32_t>> key_groups;  // the slots of each key more lines have, in order
    std::vector<std::uint32_t> free_groups;  // groups no key uses now
    std::map<int, std::vector<check_finding>> findings;  // the findings by line, of the lines that have any
    std::size_t finding_count = 0;        // the findings of all lines
};

// Checks the slots (the text of a file as loaded: buffer.h) whole. When they are not as
// a load of their text gives them (an edit put a carriage return or a second line into
// a slot), the text is loaded and checked, and changes are not followed.
// With `words`, each data line's words are handed on as they are read (slot order), for
// a caller that needs them too.
using live_words = std::function<void(std::size_t slot, const std::vector<word_span>& words)>;
void live_check_start(live_check& check, std::span<const std::string> slots, const live_words& words = {});

// Follows the change of slot n from `before` to its text in the slots now, adding to
// `lines` the lines whose findings may have changed (taken anew by live_check_refresh,
// once after a step of several changes). False when the change is not one a
// line's part can follow (a line that becomes or stops being a data line, a header line,
// the end line, a line end added or taken away): the state is then out of date, and
// live_check_start must check the slots whole.
bool live_check_change(live_check& check, std::span<const std::string> slots, std::size_t n, const std::string& before,
                       std::vector<int>& lines);

// Takes the findings of the lines anew (sorted, each line once, as it returns them).
void live_check_refresh(live_check& check, std::span<const std::string> slots, std::vector<int>& lines);

// All findings in line order, as check_catalog gives them.
std::vector<check_finding> live_findings(const live_check& check);
