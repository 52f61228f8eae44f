// The material summary's lines and its plain table.
#include "summary.h"

#include "leading_number.h"
#include "length_inches.h"
#include "list_writer.h"
#include "ordering.h"
#include "plain_table.h"
#include "people_totals.h"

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
            const part_row& row = job.parts[r];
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

static std::string_view section_word(char section) {
    return section == 'S' ? "SHOP" : section == 'F' ? "FIELD" : "";
}

// The line's quantity, or for a length line the length its parts add up to.
static std::string summary_figure(const listed_line& line) {
    std::int64_t sixteenths;
    if (!line.length_line) return std::to_string(line.quantity);
    if (!line_sixteenths(line, sixteenths)) return "(-)";
    return length_text_of(sixteenths);
}

void write_summary_table(std::string& out, const parts_job& job, const summary_lines& lines) {
    std::vector<plain_row> rows;
    rows.reserve(lines.rows.lines.size() + 1);
    rows.push_back({"section", "quantity", "size", "description", "measure", "rating", "material", "drawings"});
    for (std::size_t k = 0; k < lines.rows.lines.size(); ++k) {
        const listed_line& line = lines.rows.lines[k];
        const part_row& row = job.parts[line.row];
        rows.push_back({std::string(section_word(line.section)), summary_figure(line),
                        cell_text(text_of(job, row, f_text_a)), cell_text(text_of(job, row, f_description)),
                        line.length_line ? std::string() : cell_text(text_of(job, row, f_measure)),
                        cell_text(text_of(job, row, f_text_b)), cell_text(text_of(job, row, f_text_c)),
                        std::to_string(lines.drawings[k])});
    }
    // The figures stand to the right of their columns.
    write_plain_rows(out, rows, {false, true, false, false, false, false, false, true});
}
