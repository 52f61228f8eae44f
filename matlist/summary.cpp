// The material summary's lines and its plain table.
#include "summary.h"

#include "leading_number.h"
#include "length_inches.h"
#include "list_writer.h"
#include "ordering.h"
#include "people_text.h"
#include "plain_table.h"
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

void make_summary_lines(project_parts& project, bool two_threads, summary_lines& lines) {
    parts_job& job = project.job;
    job.mode = 'T';
    order_parts(job, two_threads);
    list_sink quant, mark;
    quant.discard = mark.discard = true;
    // Room for a line per part, only as much of it touched as there are lines.
    begin_people_rows(lines.rows, job);
    write_lists(job, quant, mark, &lines.rows);

    // The lines take the parts the walk lists, in material order, as many as each counts:
    // every part but a length item without a length, which the walk passes over.
    const auto length_class = flags_of(job, f_class_code, length_class_code);
    const auto zero_measure = flags_of(job, f_measure, zero_length);
    // The last line counted for each drawing, so that a drawing is counted once a line.
    std::vector<std::uint32_t> counted_in(project.drawing_start.size(), UINT32_MAX);
    lines.drawings.assign(lines.rows.lines.size(), 0);
    std::size_t place = 0;
    for (std::size_t k = 0; k < lines.rows.lines.size(); ++k) {
        for (std::uint32_t n = lines.rows.lines[k].parts; n > 0; ++place) {
            const std::uint32_t r = job.part_order[place];
            const part_row& row = ordered_row(job, place);
            if (length_class[row.text[f_class_code]] && zero_measure[row.text[f_measure]]) continue;
            --n;
            const std::size_t d = drawing_of_row(project, r);
            if (counted_in[d] != k) {
                counted_in[d] = std::uint32_t(k);
                ++lines.drawings[k];
            }
        }
    }
}

/* ---- The plain table ---- */

// The table goes out in pieces of this size.
constexpr std::size_t table_piece = 1 << 16;
// Room in a row for its section, figures and spaces: far more than they take.
constexpr std::size_t table_row_room = 256;

namespace {

// A column of texts of the table: each distinct text as a cell, and how wide it shows.
struct text_column {
    text_forms forms;
    std::vector<std::uint32_t> width;  // by text id
};

}  // namespace

static void make_cell(std::string& out, std::string_view cp437) { out += cell_text(cp437); }

static text_column column_of(const parts_job& job, text_field field) {
    text_column column{make_text_forms(job, field, make_cell), {}};
    const std::size_t count = job.field_texts[field].spans.size();
    column.width.resize(count);
    for (std::size_t id = 0; id < count; ++id) column.width[id] = std::uint32_t(shown_width(form_of(column.forms, std::uint32_t(id))));
    return column;
}

static std::string_view section_word(char section) {
    return section == 'S' ? "SHOP" : section == 'F' ? "FIELD" : "";
}

// The line's quantity, or for a length line the length its parts add up to.
static char* put_figure(char* at, const listed_line& line) {
    std::int64_t sixteenths;
    if (!line.length_line) return put_count(at, line.quantity);
    if (!line_sixteenths(line, sixteenths)) return put(at, "(-)");
    return put_length_text(at, sixteenths);
}

static char* put_padding(char* at, std::size_t n) {
    std::memset(at, ' ', n);
    return at + n;
}

bool write_summary_table(std::FILE* out, const parts_job& job, const summary_lines& lines) {
    static const char* const names[] = {"section", "quantity", "size", "description",
                                        "measure", "rating",   "material", "drawings"};
    constexpr int columns = 8;
    const text_field fields[] = {f_text_a, f_description, f_measure, f_text_b, f_text_c};
    text_column texts[5] = {column_of(job, f_text_a), column_of(job, f_description), column_of(job, f_measure),
                            column_of(job, f_text_b), column_of(job, f_text_c)};
    std::size_t width[columns];
    for (int c = 0; c < columns; ++c) width[c] = std::strlen(names[c]);
    char figure[table_row_room];
    for (std::size_t k = 0; k < lines.rows.lines.size(); ++k) {
        const listed_line& line = lines.rows.lines[k];
        const part_row& row = job.parts[line.row];
        width[0] = std::max(width[0], section_word(line.section).size());
        width[1] = std::max(width[1], std::size_t(put_figure(figure, line) - figure));
        for (int t = 0; t < 5; ++t)
            if (!(fields[t] == f_measure && line.length_line))
                width[2 + t] = std::max<std::size_t>(width[2 + t], texts[t].width[row.text[fields[t]]]);
        width[7] = std::max(width[7], std::size_t(put_count(figure, lines.drawings[k]) - figure));
    }
    std::size_t row_size = table_row_room + form_slack;
    // A cell takes its column's width in characters, and a text up to its longest form in bytes.
    for (int c = 0; c < columns; ++c) row_size += width[c] + (c >= 2 && c < 7 ? texts[c - 2].forms.longest : 0);
    std::string buffer;
    buffer.reserve(table_piece + row_size);
    std::vector<char> room(row_size);

    // A row from its cells: each padded to its column, the figures to the right.
    auto put_row = [&](const std::string_view cell[columns], const std::size_t shown_as[columns]) {
        char* at = room.data();
        for (int c = 0; c < columns; ++c) {
            const std::size_t shown = shown_as[c];
            if (c > 0) at = put(at, "  ");
            const bool right = c == 1 || c == 7;
            if (right) at = put_padding(at, width[c] - shown);
            at = put(at, cell[c]);
            if (!right && c + 1 < columns) at = put_padding(at, width[c] - shown);
        }
        while (at > room.data() && at[-1] == ' ') --at;
        *at++ = '\n';
        buffer.append(room.data(), std::size_t(at - room.data()));
    };
    std::string_view cell[columns];
    std::size_t shown[columns];
    for (int c = 0; c < columns; ++c) {
        cell[c] = names[c];
        shown[c] = cell[c].size();
    }
    put_row(cell, shown);
    char drawings[24];
    for (std::size_t k = 0; k < lines.rows.lines.size(); ++k) {
        const listed_line& line = lines.rows.lines[k];
        const part_row& row = row_of_line(job, lines.rows, k);
        cell[0] = section_word(line.section);
        cell[1] = std::string_view(figure, std::size_t(put_figure(figure, line) - figure));
        for (int t = 0; t < 5; ++t) {
            const bool blank = fields[t] == f_measure && line.length_line;
            const std::uint32_t id = row.text[fields[t]];
            cell[2 + t] = blank ? std::string_view() : form_of(texts[t].forms, id);
            shown[2 + t] = blank ? 0 : texts[t].width[id];
        }
        cell[7] = std::string_view(drawings, std::size_t(put_count(drawings, lines.drawings[k]) - drawings));
        // The section, the figure and the count are ASCII.
        for (int c : {0, 1, 7}) shown[c] = cell[c].size();
        put_row(cell, shown);
        if (buffer.size() >= table_piece) {
            if (std::fwrite(buffer.data(), 1, buffer.size(), out) != buffer.size()) return false;
            buffer.clear();
        }
    }
    return std::fwrite(buffer.data(), 1, buffer.size(), out) == buffer.size() && std::fflush(out) == 0;
}
