// The small text makers: numbers at the start of a text, lengths in feet and inches,
// mark letters, and the "%d"/"%f" lines of the output files.
#include "leading_number.h"
#include "length_mark_text.h"
#include "list_sink.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>

namespace {

TEST(LeadingInteger, ReadsLikeTheDraftingSide) {
    struct {
        const char* text;
        int value;
    } cases[] = {
        {"17", 17},         {"017", 17},        {"17x", 17},     {" \t\n\v\f\r17", 17}, {"+17", 17},
        {"-17", -17},       {"", 0},            {"x17", 0},      {"- 17", 0},           {"(-)", 0},
        {"32767", 32767},   {"32768", -32768},  {"65553", 17},   {"-65519", 17},        {"65536", 0},
        {"1000000", 16960}, {"99999999999999999999", int(std::int16_t(std::uint16_t(0xFFFF)))},
    };
    for (const auto& c : cases) EXPECT_EQ(leading_integer(c.text), c.value) << '"' << c.text << '"';
}

TEST(LeadingReal, ReadsADecimalNumberOrGivesZero) {
    struct {
        const char* text;
        double value;
    } cases[] = {
        {"120", 120},   {"30.5", 30.5}, {" 0.5in", 0.5}, {"-2.5", -2.5}, {"+.5", 0.5}, {"5.", 5},
        {"1e2", 100},   {"1E+2x", 100}, {"1e", 1},       {"1e+", 1},     {"(-)", 0},   {"", 0},
        {".", 0},       {"-", 0},       {"inf", 0},      {"nan", 0},     {"0x10", 0},  {"\n12", 12},
    };
    for (const auto& c : cases) EXPECT_EQ(leading_real(c.text), c.value) << '"' << c.text << '"';
}

// The reader's reals, quick path or not, are what the C library's conversion gives,
// and end where the number's syntax ends.
TEST(ScanFloat, SameAsTheLibraryConversion) {
    std::mt19937 rng(11);
    auto digits = [&](int count) {
        std::string d;
        for (int k = 0; k < count; ++k) d += char('0' + rng() % 10);
        return d;
    };
    for (int k = 0; k < 300000; ++k) {
        std::string number;
        if (rng() % 3 == 0) number += "+-"[rng() % 2];
        number += digits(int(rng() % 12));
        if (rng() % 2) number += "." + digits(int(rng() % 14));
        if (rng() % 8 == 0) number += "e" + std::string(rng() % 2 ? "-" : "") + digits(int(rng() % 3));
        std::string text = number + ",x";
        float value = -12345;
        std::size_t end = scan_float(text, 0, value);
        ASSERT_EQ(end, scan_decimal(text, 0)) << text;
        if (end == 0) continue;
        float want = std::strtof(text.substr(0, end).c_str(), nullptr);
        ASSERT_TRUE(std::memcmp(&value, &want, sizeof value) == 0) << text << " gives " << value << ", not " << want;
    }
}

TEST(LengthText, FeetInchesAndSixteenths) {
    struct {
        float length;
        const char* text;
    } cases[] = {
        {0, "0"},
        {0.03f, "0"},
        {0.0625f, "0 1/16''"},
        {0.25f, "0 1/4''"},
        {5, "5''"},
        {5.5f, "5 1/2''"},
        {11.9375f, "11 15/16''"},
        {12, "1'-0''"},
        {12.0625f, "1'-0 1/16''"},
        {13.3f, "1'-1 1/4''"},
        {24.5f, "2'-0 1/2''"},
        {36, "3'-0''"},
        {120, "10'-0''"},
        {143.99f, "11'-11 15/16''"},
        {0.5f, "0 1/2''"},
        {0.75f, "0 3/4''"},
        {0.9375f, "0 15/16''"},
        {119999.9375f, "9999'-11 15/16''"},
        {120000, "10000'-0''"},
        {500000, "41666'-8''"},  // past the 16-bit feet of old: counted in full
        {-5, "-5''"},
        {-12.5f, "-1'-0 -1/2''"},
        {-0.0f, "0"},
        {HUGE_VALF, "(-)"},
        {-HUGE_VALF, "(-)"},
        {NAN, "(-)"},
        {1e30f, "(-)"},
    };
    for (const auto& c : cases) EXPECT_EQ(length_text(c.length), c.text) << c.length;
}

TEST(MarkLetters, TheOldMarksThenThreeLettersFrom1638) {
    struct {
        std::int64_t n;
        const char* letters;
    } cases[] = {
        {0, "A"},      {25, "Z"},      {26, "AA"},      {27, "AB"},      {51, "AZ"},       {52, "BA"},
        {701, "ZZ"},   {702, "[A"},    {1637, "~Z"},    {1638, "AAA"},   {1639, "AAB"},    {1663, "AAZ"},
        {1664, "ABA"}, {19213, "ZZZ"}, {19214, "AAAA"}, {19215, "AAAB"}, {476189, "ZZZZ"}, {476190, "AAAAA"},
    };
    for (const auto& c : cases) EXPECT_EQ(mark_letters(c.n), c.letters) << c.n;
}

// Every mark a length line can get is printable and its own: no DEL, no control codes
// or line breaks in quant.in, however many length lines there are.
TEST(MarkLetters, EveryMarkPrintableAndDistinct) {
    std::set<std::string> seen;
    for (std::int64_t n = 0; n < 500000; ++n) {
        std::string m = mark_letters(n);
        for (char c : m) ASSERT_TRUE(c >= 33 && c <= 126) << n;
        if (n >= first_long_mark) {
            for (char c : m) ASSERT_TRUE(c >= 'A' && c <= 'Z') << n;
        }
        ASSERT_TRUE(seen.insert(m).second) << n << " repeats " << m;
    }
}

// The lines of the output files are what printf's "%d\n" and "%f\n" would give, with
// CR LF, for every 32-bit real.
TEST(ListSink, NumbersAsPrintfWritesThem) {
    std::mt19937 rng(7);
    list_sink sink;
    std::string want;
    char buf[128];
    auto add_real = [&](float v) {
        put_real_line(sink, v);
        std::snprintf(buf, sizeof buf, "%f\r\n", double(v));
        want += buf;
    };
    // Ties at the sixth decimal go to even (1/128 = 0.0078125), as printf rounds them.
    for (float v : {0.0f, -0.0f, 12.5f, 0.0000005f, 0.0000015f, 2.5e-7f, -2.5e-7f, 0.0078125f, 0.0234375f, -0.0234375f,
                    1e-45f, 1099511627775.0f, 1099511627776.0f, 3.4028235e38f, -1e20f, HUGE_VALF, -HUGE_VALF})
        add_real(v);
    for (int k = 0; k < 100000; ++k) add_real(float(int(rng() % 20000001) - 10000000) / 128.0f);
    for (int k = 0; k < 200000; ++k) {
        std::uint32_t bits = rng();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isnan(v)) continue;
        add_real(v);
    }
    for (std::int64_t n : {std::int64_t(0), std::int64_t(1), std::int64_t(-1), std::int64_t(32768),
                           std::int64_t(9000000000LL)}) {
        put_number_line(sink, n);
        std::snprintf(buf, sizeof buf, "%lld\r\n", static_cast<long long>(n));
        want += buf;
    }
    EXPECT_EQ(sink.buffer, want);
}

// A sink with a file stages its lines and hands them on in pieces: the file gets what a
// sink in memory keeps, for lines of every length around the staging's room (texts
// longer than it included), with line feeds inside, numbers and reals, over many pieces.
TEST(ListSink, AFileGetsWhatMemoryKeeps) {
    scratch_dir dir;
    cwd_guard in_dir(dir.path);
    dos_replace file;
    std::string error;
    ASSERT_TRUE(dos_replace_begin("lines.out", file, error)) << error;
    list_sink to_file, in_memory;
    to_file.file = &file;
    std::mt19937 rng(11);
    std::string text;
    for (int k = 0; k < 20000; ++k) {
        text.assign(std::size_t(rng() % 600), 'a');
        for (char& c : text) c = char('a' + rng() % 26);
        if (k % 7 == 0 && !text.empty()) text[rng() % text.size()] = '\n';
        const std::int64_t number = std::int64_t(rng()) - (std::int64_t(1) << 31);
        const float real = float(int(rng() % 2000001) - 1000000) / 64.0f;
        for (list_sink* sink : {&to_file, &in_memory}) {
            if (text.find('\n') != std::string::npos)
                put_line(*sink, text);
            else
                put_plain_line(*sink, text);
            put_number_line(*sink, number);
            put_real_line(*sink, real);
        }
    }
    ASSERT_GT(in_memory.buffer.size(), std::size_t(1) << 20);
    ASSERT_TRUE(flush_sink(to_file));
    ASSERT_TRUE(dos_replace_commit(file, error)) << error;
    const std::string written = read_file(dir.at("lines.out"));
    ASSERT_EQ(written.size(), in_memory.buffer.size());
    const auto differ = std::mismatch(written.begin(), written.end(), in_memory.buffer.begin());
    EXPECT_TRUE(differ.first == written.end()) << "first difference at byte " << (differ.first - written.begin());
}

TEST(ListSink, LineBreaksInsideATextGoOutAsCrLf) {
    list_sink sink;
    put_line(sink, "two\nlines");
    put_line(sink, "");
    put_line(sink, "lone\rcr");
    EXPECT_EQ(sink.buffer, "two\r\nlines\r\n\r\nlone\rcr\r\n");
}

}  // namespace
