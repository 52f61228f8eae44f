// The material list as CSV for spreadsheets (RFC 4180, UTF-8, CR LF line ends).
#pragma once

#include "list_sink.h"
#include "people_totals.h"

// The header row, one row per material line of quant.in in its order, an empty row,
// and the totals: a header row of their own, one row per section and one per length
// item. Every row has the same nine fields.
void write_csv_list(list_sink& out, const parts_job& job, const people_rows& rows, const people_totals& totals);
