// The material list and the mark file.
#include "list_writer.h"

#include "leading_number.h"
#include "length_mark_text.h"
#include "people_lists.h"

#include <memory>

/* ---- The walk's state ---- */

// A flag for each distinct text of a field.
struct text_flags {
    std::unique_ptr<bool[]> flag;  // by text id
    bool operator[](std::uint32_t id) const { return flag[id]; }
};

// One walk of the table, made at its start and passed to what the walk calls. Two walks
// at once (one for each file, in two threads) have one each.
struct list_walk {
    const parts_job& job;
    // Whether each distinct class code makes a length item, and each distinct measure
    // reads as the integer 0, so that the walk reads no text to tell length items and
    // skipped parts.
    text_flags length_class;
    text_flags zero_measure;
    // Counters, wide enough that no count can wrap; changed as material lines close.
    std::int64_t quantity = 1;      // parts merged so far into the current material line
    std::int64_t item_number = 1;   // number of the next material line that is no length line
    std::int64_t mark_counter = 0;  // number of the next length line, through mark_letters
    float length_total = 0;         // mode T: summed lengths of the current length line so far
    bool length_section = false;    // a length item has been seen in this category
    // Whether shop / field parts were loaded; cleared once the FIELD heading is written.
    bool shop_seen = false;
    bool field_seen = false;
    people_rows* people = nullptr;  // where the lines for the CSV and HTML lists go, or null
};

static text_flags flags_of_texts(const parts_job& job, text_field field, bool (*test)(std::string_view)) {
    const std::size_t count = job.field_texts[field].spans.size();
    text_flags flags{std::make_unique<bool[]>(count)};
    for (std::size_t id = 0; id < count; ++id) flags.flag[id] = test(text_by_id(job, field, std::uint32_t(id)));
    return flags;
}

static bool length_class_code(std::string_view text) { return leading_integer(text) == 17; }
static bool zero_length(std::string_view text) { return leading_integer(text) == 0; }

/* ---- Parts ---- */

static bool length_row(const list_walk& walk, const part_row& row) { return walk.length_class[row.text[f_class_code]]; }
static bool skipped_row(const list_walk& walk, const part_row& row) {
    return length_row(walk, row) && walk.zero_measure[row.text[f_measure]];
}

// The next part after place i of the material order that is not skipped, or the
// table's size. Skipped parts are passed over in every comparison, so that a summed
// length is never lost behind one and the FIELD heading follows the last shop line that
// is written.
static std::size_t next_listed(const list_walk& walk, std::size_t i) {
    const std::size_t count = walk.job.parts.size();
    while (++i < count && skipped_row(walk, ordered_row(walk.job, i))) {
    }
    return i;
}

// Whether row a's material line ends before the row at place b (b = the table's size:
// no next part).
static bool closes_line(const list_walk& walk, const part_row& a, std::size_t b, bool with_measure) {
    if (b >= walk.job.parts.size()) return true;
    const part_row& next = ordered_row(walk.job, b);
    if (a.category != next.category) return true;
    for (int f = 0; f < text_field_count; ++f) {
        if (f == f_measure && !with_measure) continue;
        if (a.text[f] != next.text[f]) return true;  // equal texts have equal ids
    }
    return false;
}

/* ---- Headings ---- */

static void put_lines(list_sink& sink, const char* const* lines, int count) {
    for (int k = 0; k < count; ++k) put_line(sink, lines[k]);
}

static void shop_heading(list_sink& quant) {
    static const char* const lines[] = {"", "", "", "SHOP MATERIAL", "", "", ""};
    put_lines(quant, lines, 7);
}

static void field_heading(list_sink& quant, char mode) {
    static const char* const lines_i[] = {"", "", "", "", "", "", "", "", "", "", "FIELD MATERIAL", "", "", ""};
    static const char* const lines_t[] = {"(-)", "(-)", "(-)", "(-)", "(-)", "(-)", "(-)",
                                          "(-)", "(-)", "(-)", "FIELD MATERIAL", "(-)", "(-)", "(-)"};
    put_lines(quant, mode == 'T' ? lines_t : lines_i, 14);
}

/* ---- Blocks ---- */

static void tell_people(const list_walk& walk, const part_row& row, std::size_t place, bool length_line,
                        float length) {
    if (walk.people) add_people_line(*walk.people, row, place, length_row(walk, row), length_line, length);
}

static void put_mark(list_sink& sink, const list_walk& walk, const part_row& row) {
    if (length_row(walk, row))
        put_line(sink, mark_letters(walk.mark_counter));
    else
        put_number_line(sink, walk.item_number);
}

// A text of the row as a line; only a field that has a line feed in some text needs
// the search for it.
static void put_field(list_sink& quant, const parts_job& job, const part_row& row, text_field field) {
    if (job.field_texts[field].line_breaks)
        put_line(quant, text_of(job, row, field));
    else
        put_plain_line(quant, text_of(job, row, field));
}

static void put_block(list_sink& quant, const list_walk& walk, const part_row& row, std::string_view line5) {
    const parts_job& job = walk.job;
    put_number_line(quant, walk.quantity);
    put_mark(quant, walk, row);
    put_field(quant, job, row, f_text_a);
    put_field(quant, job, row, f_description);
    // Line 5 is the measure or a length made from it: a line feed can stand in it
    // only when one stands in some measure.
    if (job.field_texts[f_measure].line_breaks)
        put_line(quant, line5);
    else
        put_plain_line(quant, line5);
    put_field(quant, job, row, f_text_b);
    put_field(quant, job, row, f_text_c);
}

// After a block: the line's number is used up, and where the category changes the
// FIELD heading goes between the two kinds of material.
static void end_block(list_walk& walk, list_sink& quant, const part_row& row, std::size_t next) {
    walk.quantity = 1;
    if (length_row(walk, row))
        ++walk.mark_counter;
    else
        ++walk.item_number;
    if (walk.shop_seen && walk.field_seen &&
        (next >= walk.job.parts.size() || ordered_row(walk.job, next).category != row.category)) {
        field_heading(quant, walk.job.mode);
        if (walk.people) walk.people->section = 'F';
        walk.length_section = walk.shop_seen = walk.field_seen = false;
    }
}

// The block of the line that row (at place of the order) closes, with line 5 as the measure or as a length: in
// mode T the length summed over the line, else the row's own; and the line told to the
// lists for people. A walk for mark.in alone makes no block.
static void close_line(list_walk& walk, list_sink& quant, const part_row& row, std::size_t place, bool summing) {
    const bool blocks = !quant.discard;
    const std::string_view measure = text_of(walk.job, row, f_measure);
    if (summing) {
        float line_length = float(leading_real(measure) + double(walk.length_total));
        if (blocks) put_block(quant, walk, row, length_text(line_length));
        tell_people(walk, row, place, true, line_length);
        walk.length_total = 0;
    } else if (walk.length_section) {
        float length = float(leading_real(measure));
        if (blocks) put_block(quant, walk, row, length_text(length));
        tell_people(walk, row, place, true, length);
    } else {
        if (blocks) put_block(quant, walk, row, measure);
        tell_people(walk, row, place, false, 0);
    }
}

/* ---- The walk ---- */

void write_lists(const parts_job& job, list_sink& quant, list_sink& mark, people_rows* people) {
    list_walk walk{job,
                   flags_of_texts(job, f_class_code, length_class_code),
                   flags_of_texts(job, f_measure, zero_length)};
    walk.people = people;
    // The headings go by the categories of every part loaded, skipped length items
    // too: a category whose parts are all skipped still has its heading.
    walk.shop_seen = job.shop_seen;
    walk.field_seen = job.field_seen;
    if (walk.shop_seen && walk.field_seen) {
        shop_heading(quant);
        if (people) people->section = 'S';
    }

    // Whether the walk needs the material lines themselves, not only their numbers.
    const bool lines = !quant.discard || people;
    const std::size_t count = job.parts.size();
    for (std::size_t i = next_listed(walk, std::size_t(-1)); i < count;) {
        const part_row& row = ordered_row(job, i);
        std::size_t next = next_listed(walk, i);
        if (length_row(walk, row)) walk.length_section = true;
        if (people) ++people->parts;  // every listed part belongs to the line being built
        if (!mark.discard) {
            put_mark(mark, walk, row);
            put_real_line(mark, row.mark_value_1);
            put_real_line(mark, row.mark_value_2);
        }

        bool summing = job.mode == 'T' && walk.length_section;
        bool closes = closes_line(walk, row, next, !summing);
        if (!closes) {
            // The part joins the line being built.
            if (!summing)
                ++walk.quantity;
            else if (lines)
                walk.length_total =
                    float(double(walk.length_total) + leading_real(text_of(job, row, f_measure)));
        } else {
            // A walk for mark.in alone needs only the numbers that end_block counts.
            if (lines) close_line(walk, quant, row, i, summing);
            end_block(walk, quant, row, next);
        }
        if (quant.failed || mark.failed) return;
        i = next;
    }
}
