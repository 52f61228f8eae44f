// Helpers for the matlist tests: records in the drafting side's layout, and the whole
// load-order-write pipeline run in memory.
#pragma once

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

struct list_output {
    std::string quant, mark;
};
// Loads the bytes of a parts.txt, orders them and writes both lists in mode m.
list_output lists_in_memory(const std::string& bytes, char m);
