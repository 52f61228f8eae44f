// The material list and the mark file in both modes, from small tables in memory.
#include "matlist_fixture.h"

#include <gtest/gtest.h>

namespace {

// One material block with the fixture's usual texts.
std::string block(std::string quantity, std::string mark, std::string line5, std::string description = "D") {
    // A block is seven lines. The third, sixth and seventh are the text_a, text_b and text_c that
    // record_fields starts with, so a part with other texts needs its block spelled out. line5 is
    // the measure as loaded, or the formatted length on a length line.
    return quantity + "\r\n" + mark + "\r\n4\r\n" + description + "\r\n" + line5 + "\r\nT6\r\nT7\r\n";
}
// One group of the mark file: the mark, then value_1 and value_2 with six decimals. A group is
// expected for each part that is not skipped, so three parts merged into one block still give
// three groups with the same mark.
std::string marks(std::string mark, std::string value = "1") {
    return mark + "\r\n" + value + ".000000\r\n" + value + ".000000\r\n";
}
// Headings fill whole blocks of seven lines: this one takes seven (three empty, the title, three
// empty) and the FIELD headings take fourteen, with ten lines before the title. It is the same in
// both modes, while mode T fills the empty lines of the FIELD heading with "(-)".
const std::string shop_heading = "\r\n\r\n\r\nSHOP MATERIAL\r\n\r\n\r\n\r\n";
const std::string field_heading_i = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nFIELD MATERIAL\r\n\r\n\r\n\r\n";
const std::string field_heading_t =
    "(-)\r\n(-)\r\n(-)\r\n(-)\r\n(-)\r\n(-)\r\n(-)\r\n(-)\r\n(-)\r\n(-)\r\nFIELD MATERIAL\r\n(-)\r\n(-)\r\n(-)\r\n";

// Fields without a parameter keep the fixture's values, so two calls with equal arguments give
// identical parts.
record_fields part(char category, std::string class_code, std::string measure = "(-)", std::string text_b = "T6") {
    record_fields r;
    r.category = category;
    r.class_code = class_code;
    r.measure = measure;
    r.text_b = text_b;
    return r;
}

record_fields described(record_fields r, std::string description) {
    r.description = description;
    return r;
}

// The records of one case in file order, with the exact bytes expected in both files. name is
// printed when a check fails.
struct list_case {
    const char* name;
    char mode;
    std::vector<record_fields> rows;
    std::string quant, mark;
};

// The rows pass through the loader and the ordering too, so expected blocks stand in sorted order.
// Measures compare as text, which puts "(-)" and "0.5" ahead of "12" and "120" wherever a case
// lists them. In mode T the lengths of the parts that are not skipped add up: 120 + 60 inches make
// 15'-0'', and 10 + 2 make 1'-0''.
TEST(ListWriter, Cases) {
    // Differs from part('S', "5") in text_b alone, which is enough to start a new line with the
    // next mark.
    auto other_b = [](std::string t) {
        record_fields r = part('S', "5");
        r.text_b = t;
        return r;
    };
    // In the case with class 18, the shop part follows a length item, so its "(-)" is written as
    // the length 0, yet it takes a number as its mark, not a letter. The FIELD heading ends that
    // state, and the field part shows "(-)" again.
    const list_case cases[] = {
        {"no parts: both files empty", 'I', {}, "", ""},
        {"only shop parts: no heading", 'I', {part('S', "5"), part('S', "7")},
         block("1", "1", "(-)") + block("1", "2", "(-)"), marks("1") + marks("2")},
        {"only field parts: no heading", 'T', {part('F', "5")}, block("1", "1", "(-)"), marks("1")},
        {"three identical parts: one line", 'T', {part('S', "5"), part('S', "5"), part('S', "5")},
         block("3", "1", "(-)"), marks("1") + marks("1") + marks("1")},
        {"skipped length items write nothing", 'I',
         {part('S', "17", "0.5"), part('S', "17", "(-)"), part('S', "17", ""), part('S', "5")}, block("1", "1", "(-)"),
         marks("1")},
        {"numbers for other lines, letters for length lines", 'I',
         {part('S', "5"), other_b("T9"), part('S', "17", "12"), part('S', "17", "24")},
         block("1", "1", "(-)") + "1\r\n2\r\n4\r\nD\r\n(-)\r\nT9\r\nT7\r\n" + block("1", "A", "1'-0''") +
             block("1", "B", "2'-0''"),
         marks("1") + marks("2") + marks("A") + marks("B")},
        {"mode I: after a length item every line of the category is a length line", 'I',
         {part('S', "17", "12"), part('S', "18"), part('F', "18")},
         shop_heading + block("1", "A", "1'-0''") + block("1", "1", "0") + field_heading_i + block("1", "2", "(-)"),
         marks("A") + marks("1") + marks("2")},
        {"mode T: lengths of a line are summed, quantity 1", 'T',
         {part('S', "17", "120"), part('S', "17", "60"), part('S', "17", "0.5")}, block("1", "A", "15'-0''"),
         marks("A") + marks("A")},
        {"mode T: a skipped part last keeps the sum", 'T',
         {part('S', "17", "120"), part('S', "17", "60"), part('S', "17", "(-)")}, block("1", "A", "15'-0''"),
         marks("A") + marks("A")},
        {"mode T: a skipped part between two summed ones", 'T',
         {part('S', "17", "10"), part('S', "17", "(-)"), part('S', "17", "2")}, block("1", "A", "1'-0''"),
         marks("A") + marks("A")},
        {"a skipped last shop part: the FIELD heading still comes before the field lines", 'I',
         {part('S', "5"), part('S', "17", "(-)"), part('F', "5")},
         shop_heading + block("1", "1", "(-)") + field_heading_i + block("1", "2", "(-)"), marks("1") + marks("2")},
        {"the same in mode T", 'T', {part('S', "17", "12"), part('S', "17", "(-)"), part('F', "17", "12")},
         shop_heading + block("1", "A", "1'-0''") + field_heading_t + block("1", "B", "1'-0''"),
         marks("A") + marks("B")},
        // The headings go by the categories loaded, skipped parts too: where a category's
        // parts are all skipped, the other's lines stand between the two headings.
        {"shop parts that are all skipped: both headings", 'I', {part('S', "17", "(-)"), part('F', "5")},
         shop_heading + block("1", "1", "(-)") + field_heading_i, marks("1")},
        {"shop parts all skipped, mode T", 'T', {part('S', "17", "(-)"), part('F', "17", "12")},
         shop_heading + block("1", "A", "1'-0''") + field_heading_t, marks("A")},
        {"field parts that are all skipped: both headings", 'I', {part('S', "5"), part('F', "17", "0.5")},
         shop_heading + block("1", "1", "(-)") + field_heading_i, marks("1")},
        {"field parts all skipped, mode T", 'T', {part('S', "17", "12"), part('F', "17", "")},
         shop_heading + block("1", "A", "1'-0''") + field_heading_t, marks("A")},
        {"every part skipped, both categories: the SHOP heading alone", 'I',
         {part('S', "17", "(-)"), part('F', "17", "(-)")}, shop_heading, ""},
        {"the FIELD heading clears the length section", 'T',
         {part('S', "17", "12"), part('F', "5"), part('F', "5")},
         shop_heading + block("1", "A", "1'-0''") + field_heading_t + block("2", "1", "(-)"),
         marks("A") + marks("1") + marks("1")},
        // The description is compared like every other text: parts that differ in it
        // alone are two lines, in either mode, and length items' lengths are not summed.
        {"parts that differ only in their description: two lines", 'I',
         {described(part('S', "5"), "D1"), described(part('S', "5"), "D2")},
         block("1", "1", "(-)", "D1") + block("1", "2", "(-)", "D2"), marks("1") + marks("2")},
        {"differ only in their description, mode T", 'T',
         {described(part('S', "5"), "D1"), described(part('S', "5"), "D2")},
         block("1", "1", "(-)", "D1") + block("1", "2", "(-)", "D2"), marks("1") + marks("2")},
        {"length items that differ only in their description: lengths not summed", 'T',
         {described(part('S', "17", "12"), "D1"), described(part('S', "17", "24"), "D2")},
         block("1", "A", "1'-0''", "D1") + block("1", "B", "2'-0''", "D2"), marks("A") + marks("B")},
        {"group_key separates lines but is never written", 'I',
         [] {
             record_fields a = part('S', "5"), b = part('S', "5");
             // The two parts now differ only in a text that appears in neither block, so just the
             // marks 1 and 2 show that they were kept apart.
             b.group_key = "G2";
             return std::vector<record_fields>{a, b};
         }(),
         block("1", "1", "(-)") + block("1", "2", "(-)"), marks("1") + marks("2")},
    };
    for (const list_case& c : cases) {
        std::string text;
        for (const record_fields& r : c.rows) text += record_line(r);
        list_output out = lists_in_memory(text, c.mode);
        EXPECT_EQ(out.quant, c.quant) << c.name;
        EXPECT_EQ(out.mark, c.mark) << c.name;
        // Skipped parts must not raise warnings either: they are left out of the lists silently.
        EXPECT_EQ(out.warnings, "") << c.name;
    }
}

// More than 1499 parts are all listed, and the length lines past the old letters get
// marks of three capital letters.
TEST(ListWriter, NoPartLimitAndMarksPast1638) {
    std::string text;
    const int lines = 1700;
    for (int i = 0; i < lines; ++i) {
        // The measures run from 1000 to 2699, all of four digits, so comparing them as text gives
        // the numeric order. As they all differ, each part gets a line of its own.
        record_fields r = part('S', "17", std::to_string(1000 + i));  // text order = file order
        text += record_line(r);
    }
    list_output out = lists_in_memory(text, 'I');
    std::string quant_marks, mark_marks;
    std::vector<std::string> q;
    std::size_t start = 0;
    // Cuts the list at each CR LF and keeps empty lines, so that line k of block i is q[7 * i +
    // k], counted from 0. Text after the last CR LF would not be collected.
    for (std::size_t end; (end = out.quant.find("\r\n", start)) != std::string::npos; start = end + 2)
        q.push_back(out.quant.substr(start, end - start));
    // With shop parts only there is no heading to shift the blocks. A wrong count must stop the
    // test here, since the fixed indexes below would read past the end.
    ASSERT_EQ(q.size(), std::size_t(7 * lines));
    EXPECT_EQ(q[7 * 0 + 1], "A");
    // 26 single letters and 26 * 26 pairs use up 702 marks, so the first letter then runs on past
    // Z in ASCII, beginning with "[".
    EXPECT_EQ(q[7 * 702 + 1], "[A");
    // The first character goes from A to "~", 62 characters, so the pairs end after 26 + 62 * 26 =
    // 1638 marks, the last at index 1637.
    EXPECT_EQ(q[7 * 1637 + 1], "~Z");
    EXPECT_EQ(q[7 * 1638 + 1], "AAA");
    // 1699 - 1638 = 61 = 2 * 26 + 9, which gives C and J after the leading A.
    EXPECT_EQ(q[7 * 1699 + 1], "ACJ");
    // 224 * 12 = 2688, which leaves 11 inches.
    EXPECT_EQ(q[7 * 1699 + 4], "224'-11''");  // 2699 inches
    // The mark file has to carry the three-letter marks too, with AAB directly after the group of
    // AAA.
    EXPECT_NE(out.mark.find("\r\nAAA\r\n1.000000\r\n1.000000\r\nAAB\r\n"), std::string::npos);
}

}  // namespace
