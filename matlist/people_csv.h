// The material list as CSV for spreadsheets (RFC 4180, UTF-8 with a byte-order mark,
// CR LF line ends), and its totals as a CSV of their own.
#pragma once

#include "list_sink.h"
#include "people_totals.h"

// One table: the header row, then one row per material line of quant.in in its order,
// nothing else. The pieces column counts the parts of the line (in mode T a length
// line's quantity stays 1), so that its sum over a section is the section's parts.
void write_csv_list(list_sink& out, const parts_job& job, const people_rows& rows);

// The header row, one row per section and one per length item; every row has the same
// nine fields.
void write_csv_totals(list_sink& out, const parts_job& job, const people_totals& totals);
