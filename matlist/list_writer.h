// The material list (quant.in) and the mark file (mark.in), from the ordered table.
#pragma once

#include "list_sink.h"
#include "parts_table.h"

struct people_rows;

// A length item has class code 17; one whose measure reads as the integer 0 ("(-)",
// empty, below one inch) is skipped: it writes nothing and counts nothing.
bool is_length_item(const part_row& row);
bool is_skipped(const part_row& row);

// Walks the table once in mode 'I' or 'T': one mark entry per part that is not
// skipped into mark, one seven-line block per material line into quant, with the SHOP
// and FIELD headings when both kinds of material are listed. Clears shop_seen and
// field_seen as it goes. Pre: the table is in material order; mode is 'I' or 'T'.
// With people, every heading, mark entry and block is also told there (people_lists.h).
void write_lists(list_sink& quant, list_sink& mark, people_rows* people = nullptr);
