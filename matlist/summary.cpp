// The material summary's lines and its plain table.
#include "summary.h"

#include "leading_number.h"
#include "length_inches.h"
#include "list_writer.h"
#include "ordering.h"
#include "people_text.h"
#include "plain_table.h"
#include "processors.h"
#include "people_totals.h"

#include <algorithm>
#include <cstring>
#include <memory>

/* ---- The lines ---- */

// Whether each distinct text of a field passes test.
static std::unique_ptr<bool[]> flags_of(const parts_job& job, text_field field, bool (*test)(std::string_view)) {
    const std::size_t count = job.field_texts[field].spans.size();
    auto flags = std::make_unique<bool[]>(count);
    for (std::size_t id = 0; id < count; ++id) flags[id] = test(text_by_id(job, field, std::uint32_t(id)));
    return flags;
}

static bool length_class_code(std::string_view text) { return leading_integer(text) == 17; }
static bool zero_length(std::string_view text) { return leading_integer(text) == 0; }

namespace {

// What counting the drawings of some lines needs, and where it marks the texts shown.
struct line_count {
    const project_parts& project;
    summary_lines& lines;
    const bool* length_class;  // by class code id: a length item; null when no part is skipped
    const bool* zero_measure;  // by measure id: no length
    std::vector<char>* shown;  // text_field_count flags by text id
};

}  // namespace

// Counts the drawings of lines first to last - 1 and marks the texts they show. A line
// takes the places of the order after the line before it up to its own closing row's,
// but for parts passed over (where length_class is set, some are).
static void count_drawings(const line_count& c, std::size_t first, std::size_t last) {
    const parts_job& job = c.project.job;
    std::vector<closed_line>& closed = c.lines.rows.closed;
    // The last line counted for each drawing, so that a drawing is counted once a line.
    std::vector<std::uint32_t> counted_in(c.project.drawing_start.size(), UINT32_MAX);
    std::size_t place = first == 0 ? 0 : closed[first - 1].place + std::size_t(1);
    for (std::size_t k = first; k < last; ++k) {
        closed_line& line = closed[k];
        // The closing row some lines on is asked of the memory meanwhile.
        if (k + row_lookahead < last) prefetch_row(&job.parts[job.part_order[closed[k + row_lookahead].place]]);
        std::uint32_t drawings = 0;
        for (; place <= line.place; ++place) {
            const std::uint32_t r = job.part_order[place];
            if (c.length_class) {
                const part_row& row = ordered_row(job, place);
                if (c.length_class[row.text[f_class_code]] && c.zero_measure[row.text[f_measure]]) continue;
            }
            const std::size_t d = drawing_of_row(c.project, r);
            if (counted_in[d] != k) {
                counted_in[d] = std::uint32_t(k);
                ++drawings;
            }
        }
        line.drawings = drawings;
        // The row that closes the line: its texts are the line's.
        const part_row& row = job.parts[job.part_order[line.place]];
        for (int f = 0; f < text_field_count; ++f)
            if (f != f_measure || !line.length_line) c.shown[f][row.text[f]] = 1;
    }
}

bool summary_takes_drawings(std::size_t count, std::string& error) {
    if (count <= most_closed_drawings) return true;
    error = "matlist: a summary takes at most " + std::to_string(most_closed_drawings) + " drawings";
    return false;
}

// Fewer lines than this are counted by one thread.
constexpr std::size_t two_thread_lines = 50000;

void make_summary_lines(project_parts& project, bool two_threads, summary_lines& lines) {
    parts_job& job = project.job;
    job.mode = 'T';
    // The lines the summary keeps take less room than the ordering's radix sort needs
    // beside the table: ordered in the lean way, the ordering is not what sets its peak.
    order_parts(job, two_threads, order_memory::lean);
    list_sink quant, mark;
    quant.discard = mark.discard = true;
    // Room for a line per part, only as much of it touched as there are lines: the pages
    // are not made ready ahead (as a drawing's lists have them), since a project's
    // materials mostly merge into far fewer lines than parts.
    people_rows& rows = lines.rows;
    rows.closed_lines = true;
    rows.closed.reserve(job.parts.size());
    rows.closed_lengths.reserve(job.parts.size());
    write_lists(job, quant, mark, &rows);

    // Where every line's parts fill the places up to its closing row, no part is passed
    // over within the lines and none needs to be looked at.
    const std::size_t total = rows.closed.size();
    const bool none_skipped = rows.closed_apart.empty();
    const auto length_class = flags_of(job, f_class_code, length_class_code);
    const auto zero_measure = flags_of(job, f_measure, zero_length);
    std::vector<char> shown[2][text_field_count];
    for (auto& half : shown)
        for (int f = 0; f < text_field_count; ++f) half[f].assign(job.field_texts[f].spans.size(), 0);
    const line_count count[2] = {
        {project, lines, none_skipped ? nullptr : length_class.get(), zero_measure.get(), shown[0]},
        {project, lines, none_skipped ? nullptr : length_class.get(), zero_measure.get(), shown[1]}};
    const std::size_t middle = two_threads && total >= two_thread_lines ? total / 2 : total;
    run_halves(middle < total, [&](int half) {
        if (half == 0)
            count_drawings(count[0], 0, middle);
        else
            count_drawings(count[1], middle, total);
    });
    for (int f = 0; f < text_field_count; ++f) {
        lines.shown[f] = std::move(shown[0][f]);
        for (std::size_t id = 0; id < lines.shown[f].size(); ++id) lines.shown[f][id] |= shown[1][f][id];
    }
}

/* ---- The plain table ---- */

// The table goes out in pieces of this size.
constexpr std::size_t table_piece = 1 << 16;
// Room in a row for its section, figures and spaces: far more than they take.
constexpr std::size_t table_row_room = 256;
constexpr int table_columns = 8;
static const char* const column_names[table_columns] = {"section", "quantity", "size",     "description",
                                                        "measure", "rating",   "material", "drawings"};
// The texts of the table, in its order from its third column.
static const text_field text_columns[] = {f_text_a, f_description, f_measure, f_text_b, f_text_c};
constexpr int text_column_count = 5;

// A column of texts: each distinct text as its cell, padded to the column's width and
// followed by the two spaces before the next column.
static text_forms padded_cells(const parts_job& job, text_field field, const std::vector<char>& shown,
                               std::size_t& width) {
    const text_forms plain = make_text_forms(job, field, [](std::string& out, std::string_view cp437) {
        out += cell_text(cp437);
    });
    const std::size_t count = job.field_texts[field].spans.size();
    std::vector<std::uint32_t> text_width(count);
    for (std::uint32_t id = 0; id < count; ++id) {
        text_width[id] = std::uint32_t(shown_width(form_of(plain, id)));
        if (shown[id]) width = std::max<std::size_t>(width, text_width[id]);
    }
    text_forms padded;
    padded.starts.reserve(count + 1);
    for (std::uint32_t id = 0; id < count; ++id) {
        padded.starts.push_back(std::uint32_t(padded.store.size()));
        padded.store += form_of(plain, id);
        padded.store.append(width - std::min<std::size_t>(width, text_width[id]) + 2, ' ');
        padded.longest = std::max<std::size_t>(padded.longest, padded.store.size() - padded.starts.back());
    }
    padded.starts.push_back(std::uint32_t(padded.store.size()));
    padded.store.append(short_form, '\0');  // what put_form may read past the last form
    return padded;
}

static std::string_view section_word(char section) {
    return section == 'S' ? "SHOP" : section == 'F' ? "FIELD" : "";
}

// The line's quantity, or for a length line the length its parts add up to.
static char* put_figure(char* at, const closed_line_facts& line) {
    std::int64_t sixteenths;
    if (!line.length_line) return put_count(at, line_quantity(line, 'T'));
    if (!line_sixteenths(line, sixteenths)) return put(at, "(-)");
    return put_length_text(at, sixteenths);
}

static char* put_padding(char* at, std::size_t n) {
    std::memset(at, ' ', n);
    return at + n;
}

// A text padded on the left (right) to width, then the two spaces before the next column.
static char* put_right(char* at, std::string_view text, std::size_t width) {
    return put(put(put_padding(at, width - text.size()), text), "  ");
}
static char* put_left(char* at, std::string_view text, std::size_t width) {
    return put(put_padding(put(at, text), width - text.size()), "  ");
}

bool write_summary_table(std::FILE* out, const parts_job& job, const summary_lines& lines) {
    std::size_t width[table_columns];
    for (int c = 0; c < table_columns; ++c) width[c] = std::strlen(column_names[c]);
    char figure[table_row_room];
    closed_line_reader sizes{job, lines.rows, false};
    for (std::size_t k = 0; k < lines.rows.closed.size(); ++k) {
        const closed_line_facts line = next_closed_line(sizes);
        width[0] = std::max(width[0], section_word(line.section).size());
        width[1] = std::max(width[1], std::size_t(put_figure(figure, line) - figure));
        width[7] = std::max(width[7], std::size_t(put_count(figure, line.drawings) - figure));
    }
    text_forms cells[text_column_count];
    for (int t = 0; t < text_column_count; ++t)
        cells[t] = padded_cells(job, text_columns[t], lines.shown[text_columns[t]], width[2 + t]);

    std::size_t row_size = table_row_room + width[0] + width[1] + width[7];
    for (const text_forms& column : cells) row_size += column.longest + form_slack;
    std::vector<char> room(row_size);
    char* const row_start = room.data();
    std::string buffer;
    buffer.reserve(table_piece + row_size);

    char* at = put_left(row_start, column_names[0], width[0]);
    at = put_right(at, column_names[1], width[1]);
    for (int t = 0; t < text_column_count; ++t) at = put_left(at, column_names[2 + t], width[2 + t]);
    at = put_right(at, column_names[7], width[7]);
    at[-2] = '\n';
    buffer.append(row_start, std::size_t(at - 1 - row_start));
    // A length line shows no measure: its cell is blank.
    const std::string blank_measure(width[4] + 2, ' ');
    closed_line_reader reader{job, lines.rows};
    for (std::size_t k = 0; k < lines.rows.closed.size(); ++k) {
        const closed_line_facts line = next_closed_line(reader);
        const part_row& row = *line.row;
        at = put_left(row_start, section_word(line.section), width[0]);
        at = put_right(at, std::string_view(figure, std::size_t(put_figure(figure, line) - figure)), width[1]);
        for (int t = 0; t < text_column_count; ++t) {
            if (text_columns[t] == f_measure && line.length_line)
                at = put(at, blank_measure);
            else
                at = put_form(at, cells[t], row.text[text_columns[t]]);
        }
        at = put_right(at, std::string_view(figure, std::size_t(put_count(figure, line.drawings) - figure)),
                       width[7]);
        // The drawings end the row, with no spaces after them.
        at[-2] = '\n';
        buffer.append(row_start, std::size_t(at - 1 - row_start));
        if (buffer.size() >= table_piece) {
            if (std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size()) return false;
            buffer.clear();
        }
    }
    return std::fwrite(buffer.data(), 1, buffer.size(), out) == buffer.size() && std::fflush(out) == 0;
}
