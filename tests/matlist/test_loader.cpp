// The loader reads parts.txt a piece at a time: wherever the pieces end (inside a
// field, between the CR and the LF of a line end, inside a number), the table and the
// messages must be those of the whole text read at once.
#include "dosfs.h"
#include "matlist_fixture.h"
#include "parts_loader.h"
#include "parts_table.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace std::string_literals;

// Every row of the table as one line of text: fields, reals and category; then the flags.
std::string table_dump(const parts_job& job) {
    std::string dump;
    for (const part_row& row : job.parts) {
        for (int f = 0; f < text_field_count; ++f) {
            dump += text_of(job, row, text_field(f));
            dump += '|';
        }
        char values[64];
        std::snprintf(values, sizeof values, "%a,%a,%d\n", double(row.mark_value_1), double(row.mark_value_2),
                      int(row.category));
        dump += values;
    }
    dump += job.shop_seen ? "shop " : "";
    dump += job.field_seen ? "field" : "";
    return dump;
}

// The warnings with their lines but not their places, which the text loader counts in
// the text without CRs.
std::string lines_of(const load_warnings& warnings) {
    std::string lines;
    for (const load_warning& w : warnings)
        lines += std::to_string(w.line) + ":" + std::to_string(int(w.problem)) + ":" + std::to_string(w.field) + " ";
    return lines;
}

// Loads the file into a new job; the table's dump and the warnings.
struct file_load {
    std::string dump;
    load_warnings warnings;
    bool joined = false;
};
file_load load_file(const std::string& path, const load_settings& settings) {
    parts_job job;
    file_load result;
    std::string error;
    EXPECT_TRUE(load_parts_file(path, settings, job, result.warnings, error, &result.joined)) << error;
    result.dump = table_dump(job);
    return result;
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
    parts_job from_text;
    load_warnings text_warnings;
    load_job_from_bytes(from_text, bytes, &text_warnings);
    const std::string whole = table_dump(from_text);
    ASSERT_GT(from_text.parts.size(), 20u);

    scratch_dir dir;
    write_file(dir.at("parts.txt"), bytes);
    load_warnings first_warnings;
    for (bool two_threads : {false, true})
        for (std::size_t piece : {4, 5, 6, 7, 8, 11, 13, 16, 64, 100, 4096, 1 << 20}) {
            SCOPED_TRACE("pieces of " + std::to_string(piece) + (two_threads ? ", two threads" : ", one thread"));
            file_load got = load_file(dir.at("parts.txt"), {piece, two_threads, no_split});
            EXPECT_EQ(got.dump, whole);
            if (first_warnings.empty()) first_warnings = got.warnings;
            EXPECT_EQ(got.warnings, first_warnings);
        }
    // The lines are those of the text, where a CR LF is one line end as in the file.
    EXPECT_EQ(lines_of(first_warnings), lines_of(text_warnings));
    int mismatches = 0, cut_short = 0;
    for (const load_warning& w : first_warnings) {
        mismatches += w.problem == load_problem::stops_matching;
        cut_short += w.problem == load_problem::cut_short;
    }
    EXPECT_GT(mismatches, 0);
    EXPECT_EQ(cut_short, 1);
}

// With two threads the second half starts at a line chosen before either half is read:
// wherever that is (inside a record over two lines, among blank lines, after a Ctrl-Z
// that ends the text before it), the table and the warnings are those of one thread.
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
        const file_load whole = load_file(dir.at("parts.txt"), {4096, false, no_split});
        int joined_count = 0, read_on_count = 0;
        for (std::size_t piece : {16, 4096})
            for (std::size_t split = 0; split < bytes.size(); split += piece == 16 ? 1 : 11) {
                SCOPED_TRACE("pieces of " + std::to_string(piece) + ", halves from byte " + std::to_string(split));
                const file_load got = load_file(dir.at("parts.txt"), {piece, true, split});
                ASSERT_EQ(got.dump, whole.dump);
                ASSERT_EQ(got.warnings, whole.warnings);
                ++(got.joined ? joined_count : read_on_count);
            }
        EXPECT_GT(joined_count, 0);
        EXPECT_GT(read_on_count, 0);
    }
}

// A record longer than many pieces (a megabyte field) is read whole.
TEST(Loader, RecordLongerThanManyPieces) {
    record_fields big;
    big.description = std::string(1 << 20, 'D');
    const std::string bytes = record_line(record_fields{}) + record_line(big) + record_line(record_fields{});
    parts_job from_text;
    load_job_from_bytes(from_text, bytes);
    const std::string whole = table_dump(from_text);
    scratch_dir dir;
    write_file(dir.at("parts.txt"), bytes);
    for (bool two_threads : {false, true}) {
        const file_load got = load_file(dir.at("parts.txt"), {16, two_threads, no_split});
        EXPECT_EQ(got.dump, whole);
        EXPECT_EQ(got.warnings.size(), 1u);
    }
    EXPECT_EQ(from_text.parts.size(), 3u);
}

}  // namespace
