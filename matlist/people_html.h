// The material list as one printable HTML5 page: inline style, no scripts, nothing
// fetched; it prints on A4 and Letter alike.
#pragma once

#include "list_sink.h"
#include "people_totals.h"

#include <string>

struct html_page_facts {
    std::string title;   // the page's title, on every printed sheet too (UTF-8)
    std::string source;  // the parts file, as the page names it (UTF-8)
    std::string made;    // when the list was made: "2026-12-31 09:30"
    char mode;           // 'I' or 'T'
};

// A title, one table per section with the columns of the CSV list (the section
// heading and the column names repeated at the top of every printed page, no row split
// across pages), and the totals. Every printed sheet carries the title and the date in
// its top margin and "Page N of M" in its bottom one.
void write_html_list(list_sink& out, const parts_job& job, const people_rows& rows, const people_totals& totals,
                     const html_page_facts& facts);
