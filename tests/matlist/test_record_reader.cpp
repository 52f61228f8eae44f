// The record reader: the 23 conversions on one record at a time.
#include "record_reader.h"

#include "matlist_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

struct reader_case {
    const char* name;
    std::string text;
    // Expected texts of the eight fields, in record order.
    std::vector<std::string> fields;
    float value_1, value_2;
    char category;
    int stored;
    read_status status;
    std::size_t next;  // npos: the end of the text
};

std::string field_text(const std::string& text, const raw_field& f) { return text.substr(f.offset, f.length); }

const std::size_t end_of_text = std::string::npos;

const std::vector<reader_case> reader_cases = {
    {"the drafting side's layout", "~17|~~4|~~K1|~~B|~~G1|~~120|~~C|~12.5,34.25~~TEXT|~~S~\n",
     {"17", "4", "K1", "B", "G1", "120", "C", "TEXT"}, 12.5f, 34.25f, 'S', 23, read_status::complete, 54},
    {"an empty field stores nothing and the read goes on", "~5|~~|~~K|~~B|~~G|~~(-)|~~C|~1,2~~D|~~F~\n",
     {"5", "", "K", "B", "G", "(-)", "C", "D"}, 1, 2, 'F', 22, read_status::complete, 40},
    {"every field empty", "~|~~|~~|~~|~~|~~|~~|~0,0~~|~~S~", {"", "", "", "", "", "", "", ""}, 0, 0, 'S', 15,
     read_status::complete, end_of_text},
    {"a blank after the separator is the category", "~5|~~4|~~K|~~B|~~G|~~(-)|~~C|~1,2~~D|~~ ~\n",
     {"5", "4", "K", "B", "G", "(-)", "C", "D"}, 1, 2, ' ', 23, read_status::complete, 41},
    {"a blank ends a separator early and begins the next field", "~5| 4|~~K|~~B|~~G|~~(-)|~~C|~1,2~~D|~~S~\n",
     {"5", " 4", "K", "B", "G", "(-)", "C", "D"}, 1, 2, 'S', 23, read_status::complete, 40},
    {"a separator of three takes the category's place", "~5|~~4|~~K|~~B|~~G|~~(-)|~~C|~1,2~~D|S~\n",
     {"5", "4", "K", "B", "G", "(-)", "C", "D"}, 1, 2, '\n', 22, read_status::complete, 40},
    {"a separator takes what follows the bar, up to three", "~5|abcdef|~~K|~~B|~~G|~~(-)|~~C|~1,2~~D|~~S~\n",
     {"5", "cdef", "K", "B", "G", "(-)", "C", "D"}, 1, 2, 'S', 23, read_status::complete, 44},
    {"line breaks inside a field stay in it", "\n\n ~5|~~4\n5|~~K|~~B|~~G|~~(-)|~~C|~1,2~~two\r\nlines|~~S\n~",
     {"5", "4\n5", "K", "B", "G", "(-)", "C", "two\r\nlines"}, 1, 2, 'S', 23, read_status::complete, end_of_text},
    {"the record spread over lines", "~5\n|~~4|~~K|~~B|~~G|~~(-)|~~C|~\n1\n,\n2\n~~D|~~S~",
     {"5\n", "4", "K", "B", "G", "(-)", "C", "D"}, 1, 2, 'S', 23, read_status::complete, end_of_text},
    {"blanks instead of the filler around the reals", "~5|~~4|~~K|~~B|~~G|~~(-)|~~C|   -1.5e2 , +.25 ~~D|~~S",
     {"5", "4", "K", "B", "G", "(-)", "C", "D"}, -150, 0.25f, 'S', 22, read_status::complete, end_of_text},
    {"no comma: the character between the reals is any non-blank", "~5|~~4|~~K|~~B|~~G|~~(-)|~~C|~12.5 34.25~~D|~~S~",
     {"5", "4", "K", "B", "G", "(-)", "C", "D"}, 12.5f, 4.25f, 'S', 23, read_status::complete, end_of_text},
    {"an exponent without digits is no part of the number", "~5|~~4|~~K|~~B|~~G|~~(-)|~~C|~1e,2~~D|~~S~",
     {"5", "4", "K", "B", "G", "(-)", "C", ""}, 1, 0, 0, 17, read_status::mismatch, 32},
    {"a letter where a real is due stops the read there", "~5|~~4|~~K|~~B|~~G|~~(-)|~~C|~x,2~~D|~~S~\n",
     {"5", "4", "K", "B", "G", "(-)", "C", ""}, 0, 0, 0, 15, read_status::mismatch, 30},
    {"a sign alone is no number", "~5|~~4|~~K|~~B|~~G|~~(-)|~~C|~1,-x~~D|~~S~\n",
     {"5", "4", "K", "B", "G", "(-)", "C", ""}, 1, 0, 0, 17, read_status::mismatch, 32},
    {"the text ends inside a field", "~5|~~4|~~K|~~B", {"5", "4", "K", "B", "", "", "", ""}, 0, 0, 0, 8,
     read_status::cut_short, end_of_text},
    {"the text ends before the category", "~5|~~4|~~K|~~B|~~G|~~(-)|~~C|~1,2~~D|~~",
     {"5", "4", "K", "B", "G", "(-)", "C", "D"}, 1, 2, 0, 21, read_status::cut_short, end_of_text},
    {"the text ends right after the category", "~5|~~4|~~K|~~B|~~G|~~(-)|~~C|~1,2~~D|~~F",
     {"5", "4", "K", "B", "G", "(-)", "C", "D"}, 1, 2, 'F', 22, read_status::complete, end_of_text},
    {"no bar at all: the first field takes the rest", "~~~ lots of text", {"~~ lots of text", "", "", "", "", "", "", ""},
     0, 0, 0, 2, read_status::cut_short, end_of_text},
    {"nothing but blanks is the end of input", " \n\t\r\n\v\f ", {"", "", "", "", "", "", "", ""}, 0, 0, 0, 0,
     read_status::end_of_input, end_of_text},
    {"nothing at all", "", {"", "", "", "", "", "", "", ""}, 0, 0, 0, 0, read_status::end_of_input, end_of_text},
    {"only separators", "||||||||||||||||||||||||||||||||", {"", "", "", "", "", "", "", ""}, 0, 0, 0, 8,
     read_status::mismatch, 21},
    {"a NUL is a character like any other to the reader", std::string("~5\0|~~4|~~K|~~B|~~G|~~(-)|~~C|~1,2~~D|~~S~", 42),
     {std::string("5\0", 2), "4", "K", "B", "G", "(-)", "C", "D"}, 1, 2, 'S', 23, read_status::complete, end_of_text},
};

TEST(RecordReader, Conversions) {
    for (const reader_case& c : reader_cases) {
        SCOPED_TRACE(c.name);
        raw_record r = read_record(c.text, 0);
        ASSERT_EQ(c.fields.size(), std::size_t(text_field_count));
        for (int f = 0; f < text_field_count; ++f)
            EXPECT_EQ(field_text(c.text, r.text[f]), c.fields[std::size_t(f)]) << text_fields[f].name;
        EXPECT_EQ(r.mark_value_1, c.value_1);
        EXPECT_EQ(r.mark_value_2, c.value_2);
        EXPECT_EQ(r.category, c.category);
        EXPECT_EQ(r.stored, c.stored);
        EXPECT_EQ(int(r.status), int(c.status));
        EXPECT_EQ(r.next, c.next == end_of_text ? c.text.size() : c.next);
        if (r.status == read_status::mismatch || r.status == read_status::cut_short) {
            EXPECT_EQ(r.stop_offset, r.next);
        }
    }
}

// A read that stops leaves the character that did not match for the next read, which
// takes it as its lead token: records are not brought back into step at line breaks.
TEST(RecordReader, NextReadStartsWhereTheLastStopped) {
    std::string text = "~5|~~4|~~K|~~B|~~G|~~(-)|~~C|~x,2~~D|~~S~\n~6|~~4|~~K|~~B|~~G|~~(-)|~~C|~1,2~~D|~~S~\n";
    raw_record first = read_record(text, 0);
    ASSERT_EQ(int(first.status), int(read_status::mismatch));
    EXPECT_EQ(text[first.next], 'x');
    raw_record second = read_record(text, first.next);
    // Lead token 'x', then the first field runs from ",2~~D" to the next bar; the
    // separator takes the bar and "~~", so the next field runs over the line break.
    EXPECT_EQ(field_text(text, second.text[f_class_code]), ",2~~D");
    EXPECT_EQ(field_text(text, second.text[f_text_a]), "S~\n~6");
}

// The reals are read as a formatted read reads them: rounded once, straight to a
// 32-bit real, with infinity for a number too large.
TEST(RecordReader, RealsAreRoundedOnceToSinglePrecision) {
    struct real_case {
        const char* text;
        float value;
    } cases[] = {
        {"0.1", 0.1f},
        {"16777217", 16777216.0f},
        {"1.00000005960464477539062500000001", 1.00000012f},  // just above a tie: up
        {"1e39", HUGE_VALF},
        {"-1e39", -HUGE_VALF},
        {"1e-50", 0.0f},
        {"123456789012345678901234567890", 1.23456789e29f},
    };
    for (const real_case& c : cases) {
        std::string text = std::string("~5|~~4|~~K|~~B|~~G|~~(-)|~~C|~") + c.text + ",2~~D|~~S~";
        raw_record r = read_record(text, 0);
        EXPECT_EQ(r.mark_value_1, c.value) << c.text;
        EXPECT_EQ(int(r.status), int(read_status::complete)) << c.text;
    }
}

}  // namespace

namespace {

// Each field ends at the first bar after its start, wherever that bar stands among the
// eight bytes the reader looks at in one go, and at the end of a text cut short.
TEST(RecordReader, FieldsEndAtTheirBar) {
    std::mt19937 rng(18);
    for (int round = 0; round < 2000; ++round) {
        record_fields r;
        auto text = [&](std::size_t longest) {
            std::string t(rng() % (longest + 1), 'a');
            for (char& c : t) c = char(' ' + 1 + rng() % 90);
            for (char& c : t)
                if (c == '|') c = '!';
            return t;
        };
        r.class_code = text(9);
        r.text_a = text(17);
        r.sort_key = text(3);
        r.description = text(40);
        r.text_c = text(24);
        const std::string line = record_line(r);
        // Cut anywhere, so that fields end within the last eight bytes of the text and
        // some are never reached.
        for (std::size_t cut : {line.size(), line.size() - 5, std::size_t(rng() % line.size())}) {
            std::string_view view(line.data(), cut);
            raw_record rec = read_record(view, 0);
            if (cut == line.size()) {
                const std::string* expected[] = {&r.class_code, &r.text_a, &r.sort_key, &r.text_b,
                                                 &r.group_key,  &r.measure, &r.text_c, &r.description};
                for (int f = 0; f < text_field_count; ++f)
                    ASSERT_EQ(view.substr(rec.text[f].offset, rec.text[f].length), *expected[f]) << line;
            }
            for (const raw_field& f : rec.text) {
                if (f.length == 0) continue;
                ASSERT_LE(f.offset + f.length, view.size()) << line;
                ASSERT_EQ(view.substr(f.offset, f.length).find('|'), std::string_view::npos) << line;
                ASSERT_TRUE(f.offset + f.length == view.size() || view[f.offset + f.length] == '|') << line;
            }
        }
    }
}

}  // namespace
