// Material order: shop before field material, then class code and six further keys.
#pragma once

#include "parts_table.h"

// Sets the job's part_order to the rows of its table (which stays in file order) in the
// order that the eight exchange passes give:
//   1 category (only an 'F' row before an 'S' row is exchanged), 2 class_code (numeric),
//   3 sort_key, 4 text_a (numeric), 5 text_b, 6 description, 7 measure, 8 text_c
// (text keys by unsigned character code), each pass exchanging neighbours only when
// they agree on every earlier key; rows equal on all keys keep their file order.
//
// The passes are quadratic; the same order comes from this: pass 1 is a stable
// partition of each run of 'S'/'F' rows (a row of any other category never moves and
// splits the table), after which the categories stand fixed, and the later passes
// amount to a stable sort of each run of equal category by the seven keys in turn.
void order_parts(parts_job& job);
// How the order is made where a row's keys pack into one number: fast, through a radix
// sort that needs room for two numbers per row at once; or lean, sorting each run in
// place, a little slower but with room for one number per row, for a caller whose
// largest use of memory would otherwise be the ordering's.
enum class order_memory { fast, lean };
// The same, with the work shared between two threads when two_threads (the order is
// the same either way, and the same by either memory).
void order_parts(parts_job& job, bool two_threads, order_memory memory = order_memory::fast);
