// Helpers for the matlist tests: records in the drafting side's layout, and the whole
// load-order-write pipeline run in memory.
#pragma once

#include "load_warnings.h"
#include "parts_table.h"

#include <string>

// One parts.txt record with tildes as the separators' filler and a CR LF line end.
struct record_fields {
    std::string class_code = "5", text_a = "4", sort_key = "K", text_b = "T6", group_key = "G",
                measure = "(-)", text_c = "T7", value_1 = "1", value_2 = "1", description = "D";
    char category = 'S';
};
std::string record_line(const record_fields& r);

// The seven parts of the worked example of the material list, in a file order that
// the ordering has to put right: the shop parts of class 5, then the length items 120,
// 120, 60, then the field parts.
std::string worked_example_parts();

// Loads the bytes of a parts.txt (as the file holds them: CR LF line ends, maybe a
// Ctrl-Z) into job, which is new, with the warnings (dropped when none is given).
void load_job_from_bytes(parts_job& job, const std::string& bytes, load_warnings* warnings = nullptr);

struct list_output {
    std::string quant, mark;
    std::string warnings;  // as the program writes them
};
// Loads the bytes of a parts.txt, orders them and writes both lists in mode m.
list_output lists_in_memory(const std::string& bytes, char m);
