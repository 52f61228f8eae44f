// The parts table's state.
#include "parts_table.h"

const text_field_info text_fields[text_field_count] = {
    {"class_code", class_code_capacity}, {"text_a", text_a_capacity},       {"sort_key", sort_key_capacity},
    {"text_b", text_b_capacity},         {"group_key", group_key_capacity}, {"measure", measure_capacity},
    {"text_c", text_c_capacity},         {"description", description_capacity},
};

std::string parts_text;
std::vector<part_row> parts;
bool shop_seen = false;
bool field_seen = false;
char mode = 0;
