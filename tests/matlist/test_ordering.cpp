// Material order against the plain exchange passes, on small tables built to meet
// every kind of tie and on many random ones.
#include "dosfs.h"
#include "matlist_fixture.h"
#include "ordering.h"
#include "ordering_oracle.h"
#include "parts_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// Loads the records, orders them both ways (in one thread and two, fast and lean), and
// compares row by row; rows are told apart by their place in the file, so equal rows
// must keep their order.
void expect_oracle_order(const std::string& parts_txt) {
    for (int way = 0; way < 4; ++way) {
        const bool two_threads = way & 1;
        const order_memory memory = way & 2 ? order_memory::lean : order_memory::fast;
        parts_job job;
        load_job_from_bytes(job, parts_txt);
        const std::vector<std::uint32_t> expected = oracle::order(job);
        const part_rows loaded = job.parts;
        order_parts(job, two_threads, memory);
        ASSERT_EQ(job.part_order.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(job.part_order[i], expected[i])
                << "row " << i << (two_threads ? " in two threads" : " in one thread")
                << (way & 2 ? ", lean" : ", fast") << " of\n" << parts_txt;
        // The table itself stays in file order: the writers read it through the order.
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(std::memcmp(&job.parts[i], &loaded[i], sizeof(part_row)), 0) << "row " << i;
    }
}

// The file-order numbers (value_1) of the ordered rows.
std::vector<std::string> ordered_values(const std::vector<record_fields>& rows) {
    std::string text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        record_fields r = rows[i];
        r.value_1 = std::to_string(i + 1);
        text += record_line(r);
    }
    parts_job job;
    load_job_from_bytes(job, text);
    order_parts(job);
    std::vector<std::string> values;
    for (std::uint32_t i : job.part_order) values.push_back(std::to_string(int(job.parts[i].mark_value_1)));
    return values;
}

record_fields with(char category, std::string class_code = "5") {
    record_fields r;
    r.category = category;
    r.class_code = class_code;
    return r;
}

TEST(Ordering, Cases) {
    using v = std::vector<std::string>;
    auto text_b = [](std::string t) {
        record_fields r;
        r.text_b = t;
        return r;
    };
    auto text_a = [](std::string t, std::string b) {
        record_fields r;
        r.text_a = t;
        r.text_b = b;
        return r;
    };
    auto group = [](std::string g, std::string v2) {
        record_fields r;
        r.group_key = g;
        r.value_2 = v2;
        return r;
    };
    struct order_case {
        const char* name;
        std::vector<record_fields> rows;
        v order;
    } cases[] = {
        {"nothing", {}, {}},
        {"one part", {with('F')}, {"1"}},
        {"shop before field, each in file order", {with('S'), with('F'), with('S'), with('F')}, {"1", "3", "2", "4"}},
        {"another category splits the table", {with('F'), with('X'), with('S')}, {"1", "2", "3"}},
        {"a blank category splits it too", {with('F'), with(' '), with('S'), with('F'), with('S')},
         {"1", "2", "3", "5", "4"}},
        {"class codes are numbers", {with('S', "10"), with('S', "9"), with('S', "09"), with('S', "-1")},
         {"4", "2", "3", "1"}},
        {"text_a numbers wrap at 16 bits", {text_a("65553", "A"), text_a("16", "B"), text_a("32768", "C")},
         {"3", "2", "1"}},
        {"a class code is cut to its four characters before it is read", {with('S', "65553"), with('S', "700")},
         {"2", "1"}},
        {"text_b is text", {text_b("9"), text_b("10"), text_b("")}, {"3", "2", "1"}},
        {"a number and the same number with a letter are equal for text_a",
         {text_a("2x", "B"), text_a("2", "A"), text_a("02", "A"), text_a("1y", "Z")}, {"4", "2", "3", "1"}},
        {"keys that are never keys keep file order", {group("G2", "9"), group("G1", "1"), group("G3", "5")},
         {"1", "2", "3"}},
        {"later categories never mix with earlier ones", {with('S', "9"), with('X', "1"), with('S', "1")},
         {"1", "2", "3"}},
    };
    for (const order_case& c : cases) EXPECT_EQ(ordered_values(c.rows), c.order) << c.name;
}

// Random tables from small pools of values that meet every tie the passes can make:
// other categories, "7" against "07" and "7x", numbers that wrap, empty fields.
TEST(Ordering, SameAsTheExchangePasses) {
    std::mt19937 rng(20261231);
    const std::vector<std::string> numbers = {"7", "07", "7x", "", "65543", "-65529", "17", "-1", "x", "32768", " 7"};
    const std::vector<std::string> texts = {"", "A", "B", "AB", "a", "10", "9", "(-)", "\x80", "\xff"};
    const std::vector<std::string> measures = {"(-)", "", "120", "60", "12", "0.5", "120.0"};
    const char categories[] = {'S', 'F', 'S', 'F', 'X', ' '};
    for (int table = 0; table < 4000; ++table) {
        // Every other table draws from the first three values only, for long runs of ties.
        std::size_t narrow = table % 2 ? 3 : 1000;
        auto pick = [&](const std::vector<std::string>& pool) { return pool[rng() % std::min(narrow, pool.size())]; };
        std::size_t n = rng() % 40;
        std::string text;
        for (std::size_t i = 0; i < n; ++i) {
            record_fields r;
            r.class_code = pick(numbers);
            r.text_a = pick(numbers);
            r.sort_key = pick(texts);
            r.text_b = pick(texts);
            r.group_key = pick(texts);
            r.measure = pick(measures);
            r.text_c = pick(texts);
            r.description = pick(texts);
            r.category = categories[rng() % sizeof categories];
            text += record_line(r);
        }
        expect_oracle_order(text);
        if (HasFatalFailure()) return;
    }
}

}  // namespace

namespace {

// A table whose keys have too many distinct texts to pack into one integer per row
// takes the other way of sorting; it must give the same order.
TEST(Ordering, ManyDistinctTextsSameAsTheExchangePasses) {
    std::mt19937 rng(99);
    auto word = [&](int pool) { return std::to_string(rng() % unsigned(pool)) + "w"; };
    std::string text;
    for (int i = 0; i < 2500; ++i) {
        record_fields r;
        r.class_code = std::to_string(rng() % 3);
        r.text_a = std::to_string(rng() % 3);
        r.sort_key = word(i % 3 ? 2500 : 2);  // a third of the rows tie on it
        r.text_b = word(2500);
        r.description = word(2500);
        r.measure = word(2500);
        r.text_c = word(2500);
        r.category = "SFSFSFSFSX"[rng() % 10];
        text += record_line(r);
    }
    expect_oracle_order(text);
}

}  // namespace

namespace {

// Runs long enough for the radix sorts of packed keys, from small pools so that many
// rows tie on every key and only their file order tells them apart: one of a single
// category, and shop and field rows mixed, which the lean way splits in place.
TEST(Ordering, LongRunSameAsTheExchangePasses) {
    for (const char* mix : {"S", "SFF"}) {
        SCOPED_TRACE(mix);
        std::mt19937 rng(4096);
        const std::vector<std::string> numbers = {"7", "07", "7x", "", "17", "-1", "3", "12"};
        const std::vector<std::string> texts = {"", "A", "B", "AB", "a", "(-)", "\xff"};
        auto pick = [&](const std::vector<std::string>& pool) { return pool[rng() % pool.size()]; };
        std::string text;
        for (int i = 0; i < 4500; ++i) {
            record_fields r;
            r.class_code = pick(numbers);
            r.text_a = pick(numbers);
            r.sort_key = pick(texts);
            r.text_b = pick(texts);
            r.description = pick(texts);
            r.measure = pick(texts);
            r.text_c = pick(texts);
            r.category = mix[rng() % std::strlen(mix)];
            text += record_line(r);
        }
        expect_oracle_order(text);
    }
}

}  // namespace
