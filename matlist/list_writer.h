// The material list (quant.in) and the mark file (mark.in), from a job's ordered table.
#pragma once

#include "list_sink.h"
#include "parts_table.h"

struct people_rows;

// Walks the job's table once in its mode ('I' or 'T'): one mark entry per part that is
// not skipped into mark, one seven-line block per material line into quant, with the
// SHOP and FIELD headings when both kinds of material were loaded (shop_seen and
// field_seen). Two walks may run at once in two threads, each keeping one of the files
// (the other's sink set to discard). Pre: the job is ordered; its mode is 'I' or 'T'.
// With people, every heading, listed part and material line is also told there
// (people_lists.h), by a walk that writes either file or both; of two walks at once,
// only one may be given people.
void write_lists(const parts_job& job, list_sink& quant, list_sink& mark, people_rows* people = nullptr);
