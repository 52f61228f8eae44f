// The material list and the mark file.
#include "list_writer.h"

#include "leading_number.h"
#include "length_mark_text.h"
#include "people_lists.h"

/* ---- Parts ---- */

// Whether each distinct class code makes a length item, and each distinct measure
// reads as the integer 0; set at the start of write_lists, so that the walk reads no
// text to tell length items and skipped parts. The state of a walk is the thread's own:
// the two files may be written by two walks at once, one in each thread.
static thread_local std::vector<char> length_class;
static thread_local std::vector<char> zero_measure;

static bool length_row(const part_row& row) { return length_class[row.text[f_class_code]]; }
static bool skipped_row(const part_row& row) { return length_row(row) && zero_measure[row.text[f_measure]]; }

static void tell_texts() {
    length_class.assign(field_texts[f_class_code].spans.size(), 0);
    for (std::size_t id = 0; id < length_class.size(); ++id)
        length_class[id] = leading_integer(text_by_id(f_class_code, std::uint32_t(id))) == 17;
    zero_measure.assign(field_texts[f_measure].spans.size(), 0);
    for (std::size_t id = 0; id < zero_measure.size(); ++id)
        zero_measure[id] = leading_integer(text_by_id(f_measure, std::uint32_t(id))) == 0;
}

// The next part after place i of the material order that is not skipped, or parts.size(). Skipped parts are
// passed over in every comparison, so that a summed length is never lost behind one
// and the FIELD heading follows the last shop line that is written.
static std::size_t next_listed(std::size_t i) {
    while (++i < parts.size() && skipped_row(ordered_row(i))) {
    }
    return i;
}

// Whether row a's material line ends before the row at place b (b = parts.size(): no
// next part).
static bool closes_line(const part_row& a, std::size_t b, bool with_measure) {
    if (b >= parts.size()) return true;
    const part_row& next = ordered_row(b);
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

static void field_heading(list_sink& quant) {
    static const char* const lines_i[] = {"", "", "", "", "", "", "", "", "", "", "FIELD MATERIAL", "", "", ""};
    static const char* const lines_t[] = {"(-)", "(-)", "(-)", "(-)", "(-)", "(-)", "(-)",
                                          "(-)", "(-)", "(-)", "FIELD MATERIAL", "(-)", "(-)", "(-)"};
    put_lines(quant, mode == 'T' ? lines_t : lines_i, 14);
}

/* ---- The walk ---- */

// Counters of one walk; set at its start (wide enough that no count can wrap).
static thread_local std::int64_t quantity;     // parts merged so far into the current material line
static thread_local std::int64_t item_number;  // number of the next material line that is no length line
static thread_local std::int64_t mark_counter; // number of the next length line, through mark_letters
static thread_local float length_total;        // mode T: summed lengths of the current length line so far
static thread_local bool length_section;       // a length item has been seen in this category
// Whether the walk lists shop / field parts; set at its start from shop_seen and
// field_seen's rule, cleared once the FIELD heading is written.
static thread_local bool shop_listed;
static thread_local bool field_listed;

/* ---- The lists for people ---- */

// Where the walk tells its lines for the CSV and HTML lists, or null; set by write_lists.
// The walk's own, as its counters are: of two walks at once only one tells the lines.
static thread_local people_rows* people;

static void tell_people(const part_row& row, bool length_line, float length) {
    if (people)
        add_people_line(*people, row, quantity, length_row(row) ? mark_counter : item_number, length_row(row),
                        length_line, length);
}

static void put_mark(list_sink& sink, const part_row& row) {
    if (length_row(row))
        put_line(sink, mark_letters(mark_counter));
    else
        put_number_line(sink, item_number);
}

// A text of the row as a line; only a field that has a line feed in some text needs
// the search for it.
static void put_field(list_sink& quant, const part_row& row, text_field field) {
    if (field_texts[field].line_breaks)
        put_line(quant, text_of(row, field));
    else
        put_plain_line(quant, text_of(row, field));
}

static void put_block(list_sink& quant, const part_row& row, std::string_view line5) {
    put_number_line(quant, quantity);
    put_mark(quant, row);
    put_field(quant, row, f_text_a);
    put_field(quant, row, f_description);
    // Line 5 is the measure or a length made from it: a line feed can stand in it
    // only when one stands in some measure.
    if (field_texts[f_measure].line_breaks)
        put_line(quant, line5);
    else
        put_plain_line(quant, line5);
    put_field(quant, row, f_text_b);
    put_field(quant, row, f_text_c);
}

// After a block: the line's number is used up, and where the category changes the
// FIELD heading goes between the two kinds of material.
static void end_block(list_sink& quant, const part_row& row, std::size_t next) {
    quantity = 1;
    if (length_row(row))
        ++mark_counter;
    else
        ++item_number;
    if (shop_listed && field_listed && (next >= parts.size() || ordered_row(next).category != row.category)) {
        field_heading(quant);
        if (people) people->section = 'F';
        length_section = shop_listed = field_listed = false;
    }
}

// The block of the line that row closes, with line 5 as the measure or as a length: in
// mode T the length summed over the line, else the row's own; and the line told to the
// lists for people. A walk for mark.in alone makes no block.
static void close_line(list_sink& quant, const part_row& row, bool summing) {
    const bool blocks = !quant.discard;
    if (summing) {
        float line_length = float(leading_real(text_of(row, f_measure)) + double(length_total));
        if (blocks) put_block(quant, row, length_text(line_length));
        tell_people(row, true, line_length);
        length_total = 0;
    } else if (length_section) {
        float length = float(leading_real(text_of(row, f_measure)));
        if (blocks) put_block(quant, row, length_text(length));
        tell_people(row, true, length);
    } else {
        if (blocks) put_block(quant, row, text_of(row, f_measure));
        tell_people(row, false, 0);
    }
}

void write_lists(list_sink& quant, list_sink& mark, people_rows* also) {
    people = also;
    // The headings are for material that is listed: a category whose parts are all
    // skipped has no lines, and no heading of its own.
    tell_texts();
    shop_listed = field_listed = false;
    for (const part_row& row : parts) {
        if (skipped_row(row)) continue;
        if (row.category == 'S') shop_listed = true;
        if (row.category == 'F') field_listed = true;
    }
    if (shop_listed && field_listed) {
        shop_heading(quant);
        if (people) people->section = 'S';
    }
    quantity = 1;
    item_number = 1;
    mark_counter = 0;
    length_total = 0;
    length_section = false;

    // Whether the walk needs the material lines themselves, not only their numbers.
    const bool lines = !quant.discard || people;
    for (std::size_t i = next_listed(std::size_t(-1)); i < parts.size(); ) {
        const part_row& row = ordered_row(i);
        std::size_t next = next_listed(i);
        if (length_row(row)) length_section = true;
        if (people) ++people->parts;  // every listed part belongs to the line being built
        if (!mark.discard) {
            put_mark(mark, row);
            put_real_line(mark, row.mark_value_1);
            put_real_line(mark, row.mark_value_2);
        }

        bool summing = mode == 'T' && length_section;
        bool closes = closes_line(row, next, !summing);
        if (!closes) {
            // The part joins the line being built.
            if (!summing)
                ++quantity;
            else if (lines)
                length_total = float(double(length_total) + leading_real(text_of(row, f_measure)));
        } else {
            // A walk for mark.in alone needs only the numbers that end_block counts.
            if (lines) close_line(quant, row, summing);
            end_block(quant, row, next);
        }
        if (quant.failed || mark.failed) return;
        i = next;
    }
}
