// The loader reads parts.txt a piece at a time: wherever the pieces end (inside a
// field, between the CR and the LF of a line end, inside a number), the table and the
// messages must be those of the whole text read at once.
#include "dosfs.h"
#include "matlist_fixture.h"
#include "messages.h"
#include "messages_testing.h"
#include "parts_loader.h"
#include "parts_table.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace std::string_literals;

// Every row of the table as one line of text: fields, reals and category.
std::string table_dump() {
    std::string dump;
    for (const part_row& row : parts) {
        for (int f = 0; f < text_field_count; ++f) {
            dump += text_of(row, text_field(f));
            dump += '|';
        }
        char values[64];
        std::snprintf(values, sizeof values, "%a,%a,%d\n", double(row.mark_value_1), double(row.mark_value_2),
                      int(row.category));
        dump += values;
    }
    return dump;
}

// A file that meets every rule of the reader: CR LF and LF line ends, a lone CR, a line
// break inside a field and where the category stands, a record over two lines, two
// records on one line, blank runs,
// a NUL in a field, text over capacity, numbers that end in "e+", a record that stops
// matching; it ends in a record cut short and a Ctrl-Z with bytes behind it.
std::string awkward_file() {
    std::string text;
    for (int round = 0; round < 3; ++round) {
        record_fields r;
        r.class_code = round == 1 ? "17" : "5";
        r.measure = round == 2 ? "(-)" : "120.5";
        text += record_line(r);
        r.text_b = "B\r\nwith a line break";
        r.value_1 = "1e+";
        r.value_2 = "2.5e";
        text += record_line(r);
        r.text_b = "lone\rCR";
        r.description = std::string(90, 'D');
        r.category = 'F';
        std::string line = record_line(r);
        text += line.substr(0, line.size() - 2) + "\n";  // a LF alone
        r.description = "NUL\0inside"s;
        r.group_key = std::string(3, '\0');
        text += record_line(r) + "   \r\n\r\n\t ";
        r = record_fields{};
        r.value_1 = "x";  // stops matching here
        text += record_line(r);
        std::string two = record_line(record_fields{});
        text += two.substr(0, two.size() - 2) + " " + two;  // two on one line
        std::string spread = record_line(record_fields{});
        text += spread.substr(0, 20) + "\r\n" + spread.substr(20);  // one over two lines
        // A line end where the category stands (read as the character LF), and a CR
        // before it (the CR itself).
        std::string broken = record_line(record_fields{});
        const std::size_t category = broken.size() - 4;
        text += broken.substr(0, category) + "\r\n" + broken.substr(category);
        text += broken.substr(0, category) + "\r\r\n" + broken.substr(category);
        r = record_fields{};
        r.description = "CR\r\r\nLF";
        text += record_line(r);
    }
    text += "~5|~~4|~~K|~~T6|~~G|~~(-)\r\n";  // cut short
    text += "\x1a~5|~~4|~~K|~~T6|~~G|~~(-)|~~T7|~1,1~~D|~~S~\r\n";
    return text;
}

TEST(Loader, PiecesReadAsTheWholeText) {
    const std::string bytes = awkward_file();
    hold_warnings(true);
    load_parts_from_text(dos_text_from_bytes(bytes));
    const std::string whole = table_dump();
    take_held_warnings();
    ASSERT_GT(parts.size(), 20u);

    scratch_dir dir;
    write_file(dir.at("parts.txt"), bytes);
    std::string first_warnings;
    for (bool two_threads : {false, true})
        for (std::size_t piece : {4, 5, 6, 7, 8, 11, 13, 16, 64, 100, 4096, 1 << 20}) {
            SCOPED_TRACE("pieces of " + std::to_string(piece) + (two_threads ? ", two threads" : ", one thread"));
            std::string error;
            ASSERT_TRUE(load_parts_file(dir.at("parts.txt"), piece, two_threads, error)) << error;
            EXPECT_EQ(table_dump(), whole);
            std::string warnings = take_held_warnings();
            if (first_warnings.empty()) first_warnings = warnings;
            EXPECT_EQ(warnings, first_warnings);
        }
    hold_warnings(false);
    EXPECT_NE(first_warnings.find("stops matching at byte"), std::string::npos) << first_warnings;
    EXPECT_NE(first_warnings.find("stops at the end of the file"), std::string::npos) << first_warnings;
}

// With two threads the second half starts at a line chosen before either half is read:
// wherever that is (inside a record over two lines, among blank lines, after a Ctrl-Z
// that ends the text before it), the table and the messages are those of one thread,
// and the part numbers of the second half's messages count the first half's parts.
TEST(Loader, HalvesReadAsTheWholeText) {
    std::string regular;
    for (int i = 0; i < 40; ++i) {
        record_fields r;
        r.class_code = std::to_string(i % 7);
        r.description = i % 5 == 0 ? std::string(80, 'L') : "D" + std::to_string(i);
        regular += record_line(r);
    }
    const std::string files[] = {
        regular + awkward_file(),
        // A Ctrl-Z before the middle: what follows it is no part of the text.
        regular.substr(0, regular.size() / 3) + "\x1a" + regular + regular,
    };
    for (const std::string& bytes : files) {
        scratch_dir dir;
        write_file(dir.at("parts.txt"), bytes);
        hold_warnings(true);
        std::string one_error;
        ASSERT_TRUE(load_parts_file(dir.at("parts.txt"), 4096, false, one_error)) << one_error;
        const std::string whole = table_dump();
        const std::string whole_warnings = take_held_warnings();
        int joined_count = 0, read_on_count = 0;
        for (std::size_t piece : {16, 4096})
            for (std::size_t split = 0; split < bytes.size(); split += piece == 16 ? 1 : 11) {
                SCOPED_TRACE("pieces of " + std::to_string(piece) + ", halves from byte " + std::to_string(split));
                std::string error;
                bool joined = false;
                ASSERT_TRUE(load_parts_file(dir.at("parts.txt"), piece, true, split, error, &joined)) << error;
                ASSERT_EQ(table_dump(), whole);
                ASSERT_EQ(take_held_warnings(), whole_warnings);
                ++(joined ? joined_count : read_on_count);
            }
        hold_warnings(false);
        EXPECT_GT(joined_count, 0);
        EXPECT_GT(read_on_count, 0);
    }
}

// A record longer than many pieces (a megabyte field) is read whole.
TEST(Loader, RecordLongerThanManyPieces) {
    record_fields big;
    big.description = std::string(1 << 20, 'D');
    const std::string bytes = record_line(record_fields{}) + record_line(big) + record_line(record_fields{});
    hold_warnings(true);
    load_parts_from_text(dos_text_from_bytes(bytes));
    const std::string whole = table_dump();
    scratch_dir dir;
    write_file(dir.at("parts.txt"), bytes);
    for (bool two_threads : {false, true}) {
        std::string error;
        ASSERT_TRUE(load_parts_file(dir.at("parts.txt"), 16, two_threads, error)) << error;
        EXPECT_EQ(parts.size(), 3u);
        EXPECT_EQ(table_dump(), whole);
    }
    take_held_warnings();
    hold_warnings(false);
}

}  // namespace
