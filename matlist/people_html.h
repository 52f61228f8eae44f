// The material list as one printable HTML5 page: inline style, no scripts, nothing
// fetched; it prints on A4 and Letter alike.
#pragma once

#include "list_sink.h"
#include "people_totals.h"

#include <string>
#include <string_view>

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

/* ---- What every page of matlist shares (the drawing's list, a project's summary) ---- */

// A page's head up to its own rules of style: the doctype, the title element ("TITLE
// &middot; WHAT, MADE"), the printed sheets' margins with the title and the date, and
// the rules of style every page keeps. The page's own rules follow, then page_head_end.
// Pre: title and made are UTF-8.
void append_page_head(std::string& out, const std::string& title, std::string_view what, const std::string& made);
// Ends the style sheet and the head, and opens the body.
extern const char* const page_head_end;

// A text of the table (code page 437) as HTML text; a measure the same, but "(-)" on a
// line that is no length line is no value and shows nothing.
void make_html_text(std::string& out, std::string_view cp437);
void make_html_measure(std::string& out, std::string_view cp437);

// The heading of a section's table: "SHOP MATERIAL", "FIELD MATERIAL", or "MATERIAL"
// for a list without sections.
const char* section_heading(char section);
