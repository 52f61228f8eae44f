// The material list as CSV.
#include "people_csv.h"

#include "length_inches.h"
#include "length_mark_text.h"
#include "people_text.h"

#include <charconv>

// The file goes out in pieces of about this size.
constexpr std::size_t csv_piece = 1 << 16;

static void make_csv_text(std::string& out, std::string_view cp437) {
    std::string utf8;
    append_cp437_as_utf8(utf8, cp437);
    append_csv_field(out, utf8);
}

// A measure as it stands on a line that is no length line; "(-)" is no value.
static void make_csv_measure(std::string& out, std::string_view cp437) {
    if (cp437 != "(-)") make_csv_text(out, cp437);
}

static const char* section_name(char section) {
    return section == 'S' ? "SHOP" : section == 'F' ? "FIELD" : "";
}

static void append_count(std::string& out, std::uint64_t value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

static void end_row(list_sink& out) {
    out.buffer += "\r\n";
    if (out.buffer.size() >= csv_piece) flush_sink(out);
}

void write_csv_list(list_sink& out, const people_rows& rows, const people_totals& totals) {
    text_forms size = make_text_forms(f_text_a, make_csv_text);
    text_forms description = make_text_forms(f_description, make_csv_text);
    text_forms rating = make_text_forms(f_text_b, make_csv_text);
    text_forms material = make_text_forms(f_text_c, make_csv_text);
    text_forms measure = make_text_forms(f_measure, make_csv_measure);
    std::string& b = out.buffer;

    b += "section,item,quantity,size,description,length,inches,rating,material";
    end_row(out);
    for (const listed_line& line : rows.lines) {
        const part_row& row = parts[line.row];
        b += section_name(line.section);
        b += ',';
        if (line.letters)
            b += mark_letters(line.number);
        else
            append_count(b, line.number);
        b += ',';
        append_count(b, line.quantity);
        b += ',';
        b += form_of(size, row.text[f_text_a]);
        b += ',';
        b += form_of(description, row.text[f_description]);
        b += ',';
        std::int64_t sixteenths;
        if (!line.length_line) {
            b += form_of(measure, row.text[f_measure]);
            b += ',';
        } else if (line_sixteenths(line, sixteenths)) {
            append_length_text(b, sixteenths);  // no comma or quote can stand in it
            b += ',';
            append_inches(b, sixteenths);
        } else {
            b += "(-),";
        }
        b += ',';
        b += form_of(rating, row.text[f_text_b]);
        b += ',';
        b += form_of(material, row.text[f_text_c]);
        end_row(out);
    }

    b += ",,,,,,,,";  // the empty row, with its nine fields
    end_row(out);
    b += "total,section,size,description,material,lines,parts,length,inches";
    end_row(out);
    for (const section_total& s : totals.sections) {
        b += "section,";
        b += section_name(s.section);
        b += ",,,,";
        append_count(b, s.lines);
        b += ',';
        append_count(b, s.parts);
        b += ",,";
        end_row(out);
    }
    for (const length_item_total& item : totals.length_items) {
        const part_row& row = parts[item.row];
        b += "length,,";
        b += form_of(size, row.text[f_text_a]);
        b += ',';
        b += form_of(description, row.text[f_description]);
        b += ',';
        b += form_of(material, row.text[f_text_c]);
        b += ',';
        append_count(b, item.lines);
        b += ',';
        append_count(b, item.pieces);
        b += ',';
        if (item.known) {
            append_length_text(b, item.sixteenths);
            b += ',';
            append_inches(b, item.sixteenths);
        } else {
            b += "(-),";
        }
        end_row(out);
    }
}
