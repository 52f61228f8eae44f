// The change between two revisions of a drawing.
#include "compare.h"

#include "length_inches.h"
#include "list_writer.h"
#include "ordering.h"
#include "parts_table.h"
#include "people_lists.h"
#include "people_text.h"
#include "people_totals.h"
#include "plain_table.h"
#include "processors.h"
#include "report_csv.h"
#include "report_file.h"
#include "summary_load.h"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <unordered_map>

// Sums the material lines of two parts files into one figure per material, pairs the materials by
// a text key and reports those whose figures differ. compare_main drives it: it loads both jobs,
// has compare_revisions find the differences, then writes the CSV and after it the table. A figure
// is a count or a number of sixteenths of an inch, and travels with a flag that is false when it
// cannot be given. compare_revisions sets the mode and does the ordering itself, so the jobs must
// reach it loaded but not yet ordered.
constexpr int exit_same = 0;
constexpr int exit_different = 1;
constexpr int exit_trouble = 2;
constexpr const char* compare_usage = "Usage: matlist compare OLD NEW [--csv FILE]\n";

/* ---- The materials of a revision ---- */

namespace {

// A material's figure in one revision, summed over its lines.
struct material_figure {
    compared_material material;
    std::int64_t figure = 0;
    bool known = true;
};

// A revision's materials in the order of their first lines, and where each is.
struct revision_materials {
    std::vector<material_figure> list;
    std::unordered_map<std::string, std::size_t> by_key;
};

}  // namespace

// The key of a material: its texts one after another, each after a '|', which no
// text of parts.txt can hold.
static std::string material_key(const compared_material& m) {
    // The second letter keeps a length material apart from a counted one with the same texts. A
    // counted shop material whose first two texts are X and Y starts SQ|X|Y.
    std::string key{m.category, m.length_line ? 'L' : 'Q'};
    for (const std::string& text : m.texts) {
        key += '|';
        key += text;
    }
    return key;
}

// The lines matlist T makes of the job, summed by material.
static revision_materials materials_of(parts_job& job, bool two_threads) {
    job.mode = 'T';
    order_parts(job, two_threads);
    list_sink quant, mark;
    quant.discard = mark.discard = true;
    people_rows rows;
    rows.closed_lines = true;
    write_lists(job, quant, mark, &rows);

    revision_materials materials;
    closed_line_reader reader{job, rows};
    for (std::size_t k = 0; k < rows.closed.size(); ++k) {
        const closed_line_facts line = next_closed_line(reader);
        const part_row& row = *line.row;
        compared_material m;
        m.category = row.category;
        m.length_line = line.length_line;
        for (int f = 0; f < text_field_count; ++f) m.texts[f] = std::string(text_of(job, row, text_field(f)));
        // Left in, the measure would give every different length a key of its own, and nothing
        // would add up.
        if (m.length_line) m.texts[f_measure].clear();
        // A key already present keeps its first index; a new one gets the index that the push_back
        // below then fills, so the third distinct material gets 2. The key must be built before m
        // is moved from.
        auto [at, added] = materials.by_key.try_emplace(material_key(m), materials.list.size());
        if (added) materials.list.push_back({std::move(m)});
        material_figure& item = materials.list[at->second];
        std::int64_t figure = line_quantity(line, 'T');
        // For a length line the sixteenths replace the quantity. Once known is false it stays
        // false and adding stops, so the figure is then only a partial sum, not to be shown or
        // compared. Lines of 100 and 92 sixteenths give 192, one foot.
        if (line.length_line && !line_sixteenths(line, figure)) item.known = false;
        if (item.known && !add_sixteenths(item.figure, figure)) item.known = false;
    }
    return materials;
}

/* ---- The comparison ---- */

std::vector<material_difference> compare_revisions(parts_job& old_job, parts_job& new_job) {
    const bool two_threads = two_processors();
    const revision_materials old_materials = materials_of(old_job, two_threads);
    const revision_materials new_materials = materials_of(new_job, two_threads);

    // Every material of either revision once, the old ones first.
    std::vector<material_difference> all;
    for (const material_figure& m : old_materials.list) {
        material_difference d{m.material, material_change::removed, m.figure, 0, m.known, true};
        auto in_new = new_materials.by_key.find(material_key(m.material));
        if (in_new != new_materials.by_key.end()) {
            const material_figure& n = new_materials.list[in_new->second];
            // At this point changed only means present in both; pairs with equal figures are
            // dropped in the last loop.
            d.change = material_change::changed;
            d.new_figure = n.figure;
            d.new_known = n.known;
        }
        all.push_back(std::move(d));
    }
    for (const material_figure& m : new_materials.list)
        if (!old_materials.by_key.count(material_key(m.material)))
            all.push_back({m.material, material_change::added, 0, m.figure, true, m.known});

    // Their material order: the ordering of a table with one row per material.
    parts_job order;
    // Row k stands for all[k], so each material must give exactly one row; part_order then holds
    // indices into all. The texts are interned afresh in this table's own field_texts.
    for (const material_difference& d : all) {
        part_row row{};
        for (int f = 0; f < text_field_count; ++f) row.text[f] = intern_text(order.field_texts[f], d.material.texts[f]);
        row.category = d.material.category;
        order.parts.push_back(row);
    }
    order_parts(order, false);

    std::vector<material_difference> differences;
    for (std::uint32_t k : order.part_order) {
        const material_difference& d = all[k];
        // Drops a pair when both figures are unknown, or both known and equal: 40 and 40 goes, 40
        // and 0 stays, and so does known against unknown. Added and removed materials pass
        // whatever their figure, even 0.
        if (d.change == material_change::changed && d.old_known == d.new_known &&
            (!d.old_known || d.old_figure == d.new_figure))
            continue;
        differences.push_back(d);
    }
    return differences;
}

/* ---- Writing ---- */

static std::string figure_text(const material_difference& d, std::int64_t figure, bool known) {
    if (!known) return "(-)";
    return d.material.length_line ? length_text_of(figure) : std::to_string(figure);
}

// The new figure less the old, with its sign; "(-)" where either length has no text.
static std::string change_text(const material_difference& d) {
    if (!d.old_known || !d.new_known) return "(-)";
    std::int64_t change;
    // The lowest value is ruled out along with the overflows because negating it below would
    // itself overflow.
    if (__builtin_sub_overflow(d.new_figure, d.old_figure, &change) || change == INT64_MIN) return "(-)";
    const char* sign = change < 0 ? "-" : "+";
    // The size is written without its sign, since length text puts a minus on each nonzero part.
    // From 208 to 200 sixteenths gives -0 1/2'', and an added material with figure 0 gives +0.
    return sign + figure_text(d, change < 0 ? -change : change, true);
}

static const char* change_word(material_change change) {
    return change == material_change::added ? "added" : change == material_change::removed ? "removed" : "changed";
}

static std::string section_word(char category) {
    return category == 'S' ? "SHOP" : category == 'F' ? "FIELD" : "";
}

void write_compare_table(std::string& out, const std::vector<material_difference>& differences) {
    std::vector<plain_row> rows;
    rows.push_back({"", "old", "new", "change", "section", "size", "description", "measure", "rating", "material"});
    for (const material_difference& d : differences) {
        const compared_material& m = d.material;
        // The cells follow the name row above, ten in each. A lone dash marks the revision that
        // has none of the material, while (-) marks a figure that cannot be given.
        rows.push_back({change_word(d.change),
                        d.change == material_change::added ? "-" : figure_text(d, d.old_figure, d.old_known),
                        d.change == material_change::removed ? "-" : figure_text(d, d.new_figure, d.new_known),
                        change_text(d), section_word(m.category), cell_text(m.texts[f_text_a]),
                        cell_text(m.texts[f_description]), cell_text(m.texts[f_measure]), cell_text(m.texts[f_text_b]),
                        cell_text(m.texts[f_text_c])});
    }
    // One flag per column, true for the three figure columns; a new column needs its flag here
    // too.
    write_plain_rows(out, rows, {false, true, true, true, false, false, false, false, false, false});
}

// A figure or a change in a CSV cell: a count as a plain number (a change with its sign
// only when it is negative), a length as its text, kept text where it would begin like
// a formula.
static std::string csv_figure(const material_difference& d, std::string text) {
    if (!d.material.length_line) return !text.empty() && text[0] == '+' ? text.substr(1) : text;
    return !text.empty() && formula_start(text[0]) ? "'" + text : text;
}

void write_compare_csv(list_sink& out, const std::vector<material_difference>& differences) {
    std::string& b = out.buffer;
    b += report_byte_order_mark;
    b += "change,old,new,section,size,description,measure,rating,material\r\n";
    for (const material_difference& d : differences) {
        const compared_material& m = d.material;
        // This column holds the difference in figures, not the words of the table; an added or
        // removed material shows by its empty old or new cell.
        b += csv_figure(d, change_text(d));
        b += ',';
        if (d.change != material_change::added) b += csv_figure(d, figure_text(d, d.old_figure, d.old_known));
        b += ',';
        if (d.change != material_change::removed) b += csv_figure(d, figure_text(d, d.new_figure, d.new_known));
        b += ',';
        b += section_word(m.category);
        // This order must match the column names above: f_text_a falls under size, f_text_b under
        // rating and f_text_c under material.
        for (text_field f : {f_text_a, f_description, f_measure, f_text_b, f_text_c}) {
            b += ',';
            // A measure of "(-)" is no value, as in the drawing list.
            if (!(f == f_measure && m.texts[f] == "(-)")) make_report_csv_text(b, m.texts[f]);
        }
        b += "\r\n";
        flush_people_piece(out);
    }
}

/* ---- The command line ---- */

static int trouble(const std::string& line, bool with_usage = false) {
    std::fprintf(stderr, "%s\n%s", line.c_str(), with_usage ? compare_usage : "");
    return exit_trouble;
}

int compare_main(int count, char** args) {
    std::vector<std::string> revisions;
    report_file csv, no_html;
    for (int k = 0; k < count; ++k) {
        const std::string word = args[k];
        if (word == "--csv" || word.rfind("--csv=", 0) == 0) {
            // A bare --csv takes the next word as the name and moves k past it, so the loop does
            // not read it as a revision; --csv=a.csv loses its first six characters. A missing
            // name comes out empty and is refused next.
            std::string name = word == "--csv" ? (k + 1 < count ? args[++k] : "") : word.substr(6);
            if (name.empty()) return trouble("matlist: --csv needs a file name", true);
            if (!csv.name.empty()) return trouble("matlist: --csv given twice", true);
            csv.name = name;
        } else if (word.rfind("--", 0) == 0) {
            return trouble("matlist: unknown option " + word, true);
        } else {
            revisions.push_back(word);
        }
    }
    if (revisions.size() != 2) return trouble("matlist: compare needs two revisions, OLD and NEW", true);
    try {
        const std::string old_file = parts_file_of(revisions[0]), new_file = parts_file_of(revisions[1]);
        file_id out_id, in_id;
        // The files are compared by identity rather than by name, so another path to the same file
        // is also caught, and this happens before anything is loaded or written.
        if (!csv.name.empty() && file_id_of(csv.name, out_id))
            for (const std::string& input : {old_file, new_file})
                if (file_id_of(input, in_id) && in_id == out_id)
                    return trouble("matlist: " + csv.name + " is the parts file " + input);
        parts_job old_job, new_job;
        std::string error;
        if (!load_one_parts_file(old_file, old_job, error)) return trouble("matlist: cannot read " + old_file + ": " + error);
        if (!load_one_parts_file(new_file, new_job, error)) return trouble("matlist: cannot read " + new_file + ": " + error);
        const std::vector<material_difference> differences = compare_revisions(old_job, new_job);
        // The report is finished before the table is printed, so a failure here leaves standard
        // output empty. no_html never gets a name and only fills its place in the call.
        if (!write_report(csv, [&](list_sink& sink) { write_compare_csv(sink, differences); }, error) ||
            !commit_reports(csv, no_html, error))
            return trouble(error);
        std::string table;
        if (!differences.empty()) write_compare_table(table, differences);
        // With no differences the table is empty, and writing 0 of 0 bytes counts as success. The
        // flush brings out a late write error while the exit code can still be 2.
        if (std::fwrite(table.data(), 1, table.size(), stdout) != table.size() || std::fflush(stdout) != 0)
            return trouble("matlist: cannot write the changes to the standard output");
        return differences.empty() ? exit_same : exit_different;
    } catch (const std::bad_alloc&) {
        return trouble("matlist: out of memory");
    } catch (const std::length_error&) {
        return trouble("matlist: out of memory");
    }
}
