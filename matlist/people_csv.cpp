// The material list as CSV.
#include "people_csv.h"

#include "length_inches.h"
#include "length_mark_text.h"
#include "people_text.h"
#include "report_csv.h"

#include <cstring>

// Room in a row for what is not a text of the table: separators, counts, marks, lengths.
constexpr std::size_t csv_row_room = 256;

// A length as text; a negative one, which begins with '-', kept text as a formula's start
// is (formula_start).
static char* put_csv_length_text(char* at, std::int64_t sixteenths) {
    // The text is written one byte further on, which leaves at[0] free for the apostrophe without
    // knowing beforehand whether one is needed.
    char* end = put_length_text(at + 1, sixteenths);  // no comma or quote can stand in it
    if (formula_start(at[1])) {
        at[0] = '\'';
        return end;
    }
    // No apostrophe is needed, so the text slides back over the spare byte. With a text of 5
    // characters end is at + 6: 5 bytes move and the row goes on at at + 5.
    std::memmove(at, at + 1, std::size_t(end - at - 1));
    return end - 1;
}

// A section that is neither 'S' nor 'F' gives an empty cell.
static std::string_view section_name(char section) {
    return section == 'S' ? "SHOP" : section == 'F' ? "FIELD" : "";
}

// Ends the row that the pieces' row began, at at.
static void end_row(list_pieces& out, char* at) {
    *at++ = '\r';
    *at++ = '\n';
    end_list_row(out, at);
}

void write_csv_list(list_sink& sink, const parts_job& job, const people_rows& rows) {
    // The forms come before the pieces because the longest form of each text column goes into the
    // room asked for below.
    const text_forms size = make_text_forms(job, f_text_a, make_report_csv_text);
    const text_forms description = make_text_forms(job, f_description, make_report_csv_text);
    const text_forms rating = make_text_forms(job, f_text_b, make_report_csv_text);
    const text_forms material = make_text_forms(job, f_text_c, make_report_csv_text);
    const text_forms measure = make_text_forms(job, f_measure, make_report_csv_measure);
    list_pieces out;
    // The loop below writes through a bare pointer and does not check for space itself, so this
    // sum has to cover the longest possible row: a new text column needs its longest form added
    // here, while counts and separators draw on csv_row_room.
    begin_list_pieces(out, sink,
                      size.longest + description.longest + rating.longest + material.longest + measure.longest +
                          csv_row_room + form_slack);

    // These have to be the file's first bytes: further on, the mark would count as a character of
    // the text.
    put_list_text(out, report_byte_order_mark);
    put_list_text(out, "section,item,quantity,pieces,size,description,length,inches,rating,material\r\n");
    line_numbers numbers;
    for (const listed_line& line : rows.lines) {
        char* at = put(out.at, section_name(line.section));
        *at++ = ',';
        // The numbering carries over from line to line in numbers, so this is called once for each
        // line, in list order, whichever way the number is then written.
        const std::uint32_t number = next_line_number(numbers, line);
        at = line.letters ? put(at, mark_letters(number)) : put_count(at, number);
        *at++ = ',';
        at = put_count(at, line_quantity(line, job.mode));
        *at++ = ',';
        at = put_count(at, line.parts);
        *at++ = ',';
        at = put_form(at, size, line.text[l_size]);
        *at++ = ',';
        at = put_form(at, description, line.text[l_description]);
        *at++ = ',';
        std::int64_t sixteenths;
        // Three cases fill the two columns length and inches, and each writes just the one comma
        // between them; the comma after inches follows the branches. A measure M thus gives "M,,"
        // and an unknown length "(-),,", both with an empty inches cell.
        if (!line.length_line) {
            at = put_form(at, measure, line.text[l_measure]);
            *at++ = ',';
        } else if (line_sixteenths(line, sixteenths)) {
            at = put_csv_length_text(at, sixteenths);
            *at++ = ',';
            at = put_inches(at, sixteenths);
        } else {
            at = put(at, "(-),");
        }
        *at++ = ',';
        at = put_form(at, rating, line.text[l_rating]);
        *at++ = ',';
        at = put_form(at, material, line.text[l_material]);
        end_row(out, at);
    }
    // The last rows may still be held in out, so it is handed on once more after the loop.
    hand_list_piece(out);
}

// Section rows and length rows share one header; the first cell tells which kind a row is, and
// cells that do not apply to it stay empty.
void write_csv_totals(list_sink& sink, const parts_job& job, const people_totals& totals) {
    const text_forms size = make_text_forms(job, f_text_a, make_report_csv_text);
    const text_forms description = make_text_forms(job, f_description, make_report_csv_text);
    const text_forms material = make_text_forms(job, f_text_c, make_report_csv_text);
    list_pieces out;
    begin_list_pieces(out, sink, size.longest + description.longest + material.longest + csv_row_room + form_slack);

    put_list_text(out, report_byte_order_mark);
    put_list_text(out, "total,section,size,description,material,lines,parts,length,inches\r\n");
    for (const section_total& s : totals.sections) {
        char* at = put(out.at, "section,");
        at = put(at, section_name(s.section));
        // The first comma ends the section cell, the other three leave size, description and
        // material empty. With 3 lines and 7 parts the whole row is "section,SHOP,,,,3,7,,": eight
        // commas, nine fields.
        at = put(at, ",,,,");
        at = put_count(at, s.lines);
        *at++ = ',';
        at = put_count(at, s.parts);
        end_row(out, put(at, ",,"));
    }
    for (const length_item_total& item : totals.length_items) {
        // The second comma leaves the section cell empty, as a length item names no section.
        char* at = put(out.at, "length,,");
        at = put_form(at, size, item.size);
        *at++ = ',';
        at = put_form(at, description, item.description);
        *at++ = ',';
        at = put_form(at, material, item.material);
        *at++ = ',';
        at = put_count(at, item.lines);
        *at++ = ',';
        at = put_count(at, item.pieces);
        *at++ = ',';
        if (item.known) {
            at = put_csv_length_text(at, item.sixteenths);
            *at++ = ',';
            at = put_inches(at, item.sixteenths);
        } else {
            at = put(at, "(-),");
        }
        end_row(out, at);
    }
    hand_list_piece(out);
}
