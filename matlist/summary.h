// The material summary of a project: the material lines that matlist T makes from all
// its drawings' parts in one table, each with the number of drawings it occurs in.
#pragma once

#include "list_sink.h"
#include "people_lists.h"
#include "summary_load.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct summary_lines {
    people_rows rows;  // the material lines, as the list writer tells them (closed lines)
    // By field, by text id: whether a line shows the text (a length line shows no
    // measure), so that the table's columns are as wide as the texts they show.
    std::vector<char> shown[text_field_count];
};

// False, with one line naming the limit, when a summary cannot count lines over so many
// drawings (see most_closed_drawings).
bool summary_takes_drawings(std::size_t count, std::string& error);

// Orders the project's table and walks it as matlist T does, gathering its lines
// without writing quant.in or mark.in. Pre: the project is loaded, of drawings that
// summary_takes_drawings takes; lines is new.
void make_summary_lines(project_parts& project, bool two_threads, summary_lines& lines);

// The summary as a plain table for a terminal: a row of column names, then one row per
// line (section, quantity or total length, the material's texts, drawings), the
// columns lined up, in UTF-8; false when the stream cannot take it.
bool write_summary_table(std::FILE* out, const parts_job& job, const summary_lines& lines);

// The summary as CSV (UTF-8, CR LF line ends): the columns of the drawing list, then
// drawings; one row per line.
void write_summary_csv(list_sink& out, const parts_job& job, const summary_lines& lines);

// The summary as one printable HTML page: the title, the drawings counted and when it
// was made ("2026-12-31 09:30"), a table per section; every printed sheet carries the
// title, the date and its page's number.
void write_summary_html(list_sink& out, const parts_job& job, const summary_lines& lines, const std::string& title,
                        const std::string& made, std::size_t drawing_count);

// matlist summary FOLDER... [--from LIST] [--csv FILE] [--html FILE] [--title TEXT];
// args are the words after "summary". Returns the exit code.
int summary_main(int count, char** args);
