// The lists for people: matlist I|T --csv FILE --html FILE. Lengths in sixteenths
// against length_text, the texts' conversions, the options, and runs of the real
// program: whole CSV files, a CSV reader and a strict HTML reader against quant.in and
// mark.in, tidy, and what is left on the disk when a list cannot be written.
#include "dos_testing.h"
#include "dosfs.h"
#include "length_inches.h"
#include "length_mark_text.h"
#include "list_options.h"
#include "list_writer.h"
#include "matlist_fixture.h"
#include "ordering.h"
#include "people_csv.h"
#include "people_jobs.h"
#include "people_text.h"
#include "people_totals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <locale>
#include <random>
#include <vector>

int matlist_main(int argc, char** argv);

namespace {

namespace fs = std::filesystem;

/* ---- Lengths ---- */

// Every length the lists give in inches has the feet-inches text of quant.in.
TEST(PeopleLengths, SixteenthsGiveTheTextOfLengthText) {
    std::vector<float> lengths = {0, 0.03f, 0.0625f, 0.25f, 5, 5.5f, 11.9375f, 12, 12.0625f, 13.3f, 24.5f, 120,
                                  143.99f, 36, -5.5f, -12.0625f, -0.03f, 1e11f, 1e12f, 9.99e14f, 1e15f, 1e20f,
                                  -1e16f, std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::denorm_min()};
    for (int k = -4000; k <= 40000; ++k) lengths.push_back(float(k) / 16);
    std::mt19937 rng(5);
    for (int k = 0; k < 200000; ++k) {
        float scale = std::pow(10.0f, float(rng() % 16));
        lengths.push_back(float(double(rng()) / double(rng.max())) * scale * (rng() % 4 == 0 ? -1 : 1));
    }
    for (float x : lengths) {
        std::int64_t sixteenths = 0;
        if (length_sixteenths(x, sixteenths))
            ASSERT_EQ(length_text_of(sixteenths), length_text(x)) << "length " << x;
        else
            ASSERT_EQ(length_text(x), "(-)") << "length " << x;
    }
}

TEST(PeopleLengths, InchesArePlainNumbers) {
    struct {
        std::int64_t sixteenths;
        const char* inches;
        const char* text;
    } cases[] = {
        {0, "0", "0"},           {1, "0.0625", "0 1/16''"},        {8, "0.5", "0 1/2''"},
        {15, "0.9375", "0 15/16''"}, {88, "5.5", "5 1/2''"},         {192, "12", "1'-0''"},
        {2312, "144.5", "12'-0 1/2''"}, {-88, "-5.5", "-5 -1/2''"}, {-1, "-0.0625", "0 -1/16''"},
        {1600000000, "100000000", "8333333'-4''"},
        {INT64_MAX, "576460752303423487.9375", "48038396025285290'-7 15/16''"},
        {INT64_MIN, "-576460752303423488", "-48038396025285290'--8''"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inches_of(c.sixteenths), c.inches) << c.sixteenths;
        EXPECT_EQ(length_text_of(c.sixteenths), c.text) << c.sixteenths;
    }
    EXPECT_EQ(length_text(0.9375f), "0 15/16''");
    EXPECT_EQ(length_text(-5.5f), "-5 -1/2''");
}

TEST(PeopleLengths, SumsThatDoNotFitAreRefused) {
    std::int64_t a = INT64_MAX - 1;
    EXPECT_TRUE(add_sixteenths(a, 1));
    EXPECT_FALSE(add_sixteenths(a, 1));
    EXPECT_EQ(a, INT64_MAX);
    std::int64_t b = INT64_MIN;
    EXPECT_FALSE(add_sixteenths(b, -1));
}

/* ---- Texts ---- */

TEST(PeopleText, CodePage437BecomesUtf8) {
    struct {
        std::string cp437, utf8;
    } cases[] = {
        {"PIPE 1/2", "PIPE 1/2"},
        {"90\xF8 ELBOW", "90\xC2\xB0 ELBOW"},            // degree sign
        {"\x82t\x82", "\xC3\xA9t\xC3\xA9"},               // e acute
        {"\xAB\xAC", "\xC2\xBD\xC2\xBC"},                 // one half, one quarter
        {"\xE1\xE6", "\xC3\x9F\xC2\xB5"},                 // sharp s, micro
        {"a\tb\r\nc", "a\tb\r\nc"},                       // tab and line ends stay
        {"\x01\x7F", "\xE2\x98\xBA\xE2\x8C\x82"},         // control codes show their glyphs
        {std::string("x\0y", 3), "x y"},                  // code 0 shows as a blank
    };
    for (const auto& c : cases) {
        std::string out;
        append_cp437_as_utf8(out, c.cp437);
        EXPECT_EQ(out, c.utf8) << c.cp437;
    }
}

TEST(PeopleText, CsvFieldsAreQuotedOnlyWhereNeeded) {
    struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"", ""},
        {"PIPE SMLS BE", "PIPE SMLS BE"},
        {" spaced ", " spaced "},
        {"A,B", "\"A,B\""},
        {"6\" PIPE", "\"6\"\" PIPE\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {"=1+2", "=1+2"},
        {"10'-0''", "10'-0''"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_csv_field(out, c.text);
        EXPECT_EQ(out, c.field) << c.text;
    }
}

TEST(PeopleText, HtmlTextIsEscaped) {
    struct {
        const char* text;
        const char* html;
    } cases[] = {
        {"PIPE", "PIPE"},
        {"<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;"},
        {"6\" 'X'", "6&quot; 'X'"},
        {"a\nb", "a<br>b"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_html_text(out, c.text);
        EXPECT_EQ(out, c.html) << c.text;
    }
}

/* ---- Options ---- */

struct option_case {
    const char* name;
    std::vector<std::string> words;  // after the mode
    options_verdict verdict;
    const char* csv;
    const char* html;
    const char* error;
};

class ListOptions : public testing::TestWithParam<option_case> {};

TEST_P(ListOptions, Read) {
    const option_case& c = GetParam();
    std::vector<char*> args;
    for (const std::string& w : c.words) args.push_back(const_cast<char*>(w.c_str()));
    list_options options;
    std::string error;
    EXPECT_EQ(read_list_options(int(args.size()), args.data(), options, error), c.verdict);
    if (c.verdict == options_verdict::ok) {
        EXPECT_EQ(options.csv_name, c.csv);
        EXPECT_EQ(options.html_name, c.html);
    }
    if (c.verdict == options_verdict::bad_option) {
        EXPECT_EQ(error, c.error);
    }
}

const option_case option_cases[] = {
    {"none", {}, options_verdict::ok, "", "", ""},
    {"csv", {"--csv", "list.csv"}, options_verdict::ok, "list.csv", "", ""},
    {"html_with_equals", {"--html=out/list.html"}, options_verdict::ok, "", "out/list.html", ""},
    {"both", {"--html", "b.html", "--csv=a.csv"}, options_verdict::ok, "a.csv", "b.html", ""},
    {"name_with_equals", {"--csv", "a=b.csv"}, options_verdict::ok, "a=b.csv", "", ""},
    {"dash_name", {"--csv", "-"}, options_verdict::ok, "-", "", ""},
    {"second_mode_letter", {"T"}, options_verdict::mode_error, "", "", ""},
    {"single_dash", {"-c"}, options_verdict::mode_error, "", "", ""},
    {"two_words", {"x", "y"}, options_verdict::mode_error, "", "", ""},
    {"unknown", {"--pdf", "x"}, options_verdict::bad_option, "", "", "matlist: unknown option --pdf"},
    {"prefix_only", {"--cs", "x"}, options_verdict::bad_option, "", "", "matlist: unknown option --cs"},
    {"missing_name", {"--csv"}, options_verdict::bad_option, "", "", "matlist: --csv needs a file name"},
    {"empty_name", {"--html="}, options_verdict::bad_option, "", "", "matlist: --html needs a file name"},
    {"empty_word", {"--csv", ""}, options_verdict::bad_option, "", "", "matlist: --csv needs a file name"},
    {"option_as_name", {"--csv", "--html", "x"}, options_verdict::bad_option, "", "", "matlist: --csv needs a file name"},
    {"twice", {"--csv", "a", "--csv=b"}, options_verdict::bad_option, "", "", "matlist: --csv given twice"},
    {"extra_word", {"--csv", "a", "b"}, options_verdict::bad_option, "", "", "matlist: unexpected argument b"},
};

INSTANTIATE_TEST_SUITE_P(Words, ListOptions, testing::ValuesIn(option_cases),
                         [](const testing::TestParamInfo<option_case>& param_info) { return std::string(param_info.param.name); });

/* ---- In-process lists ---- */

std::string csv_in_memory(const std::string& parts_bytes, char m) {
    parts_job job;
    load_job_from_bytes(job, parts_bytes);
    order_parts(job);
    job.mode = m;
    people_rows rows;
    begin_people_rows(rows, job);
    list_sink quant, mark, csv;
    write_lists(job, quant, mark, &rows);
    write_csv_list(csv, job, rows);
    return csv.buffer;
}

// Numbers go out the same whatever the program's locale: a decimal comma and
// thousands groups change nothing.
TEST(PeopleCsv, NumbersIgnoreTheLocale) {
    struct comma_numbers : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    std::string parts_bytes = generated_parts(3000, 11);
    std::string plain = csv_in_memory(parts_bytes, 'I');
    std::locale saved = std::locale::global(std::locale(std::locale::classic(), new comma_numbers));
    std::string with_commas = csv_in_memory(parts_bytes, 'I');
    std::locale::global(saved);
    EXPECT_TRUE(plain == with_commas);
    EXPECT_NE(plain.find("\r\nSHOP,1,"), std::string::npos);
}

/* ---- Runs of the real program ---- */

// Each file begins with a UTF-8 byte-order mark and holds one header.
const std::string csv_header =
    "\xEF\xBB\xBFsection,item,quantity,pieces,size,description,length,inches,rating,material\r\n";
const std::string totals_header = "\xEF\xBB\xBFtotal,section,size,description,material,lines,parts,length,inches\r\n";

TEST(PeopleProgram, WorkedExampleModeI) {
    scratch_dir dir;
    write_file(dir.at("parts.txt"), worked_example_parts());
    people_run r = run_matlist_in(dir, "I --csv list.csv --html list.html --totals totals.csv");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(dir.at("list.csv")), csv_header +
                                                 "SHOP,1,2,2,4,D1,,,T6,T7\r\n"
                                                 "SHOP,A,2,2,4,D2,10'-0'',120,T6,T7\r\n"
                                                 "SHOP,B,1,1,4,D2,5'-0'',60,T6,T7\r\n"
                                                 "FIELD,2,1,1,4,D1,,,T6,T7\r\n"
                                                 "FIELD,C,1,1,4,D2,2'-6 1/2'',30.5,T6,T7\r\n");
    EXPECT_EQ(read_file(dir.at("totals.csv")), totals_header +
                                                   "section,SHOP,,,,3,5,,\r\n"
                                                   "section,FIELD,,,,2,2,,\r\n"
                                                   "length,,4,D2,T7,3,4,27'-6 1/2'',330.5\r\n");
    EXPECT_EQ(people_check(dir, 'I', "list.csv", "list.html", "totals.csv"), "ok");
}

// In mode T a length line sums its pieces at quantity 1, as quant.in has it; the
// totals still count the pieces.
TEST(PeopleProgram, WorkedExampleModeT) {
    scratch_dir dir;
    write_file(dir.at("parts.txt"), worked_example_parts());
    people_run r = run_matlist_in(dir, "T --html=list.html --totals=totals.csv --csv=list.csv");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(dir.at("list.csv")), csv_header +
                                                 "SHOP,1,2,2,4,D1,,,T6,T7\r\n"
                                                 "SHOP,A,1,3,4,D2,25'-0'',300,T6,T7\r\n"
                                                 "FIELD,2,1,1,4,D1,,,T6,T7\r\n"
                                                 "FIELD,B,1,1,4,D2,2'-6 1/2'',30.5,T6,T7\r\n");
    EXPECT_EQ(read_file(dir.at("totals.csv")), totals_header +
                                                   "section,SHOP,,,,2,5,,\r\n"
                                                   "section,FIELD,,,,2,2,,\r\n"
                                                   "length,,4,D2,T7,2,4,27'-6 1/2'',330.5\r\n");
    EXPECT_EQ(people_check(dir, 'T', "list.csv", "list.html", "totals.csv"), "ok");
}

// One category: no headings in quant.in, an empty section in the lists.
TEST(PeopleProgram, ListWithoutHeadings) {
    record_fields flange, pipe;
    pipe.class_code = "17";
    pipe.measure = "12.0625";
    scratch_dir dir;
    write_file(dir.at("parts.txt"), record_line(flange) + record_line(pipe) + record_line(pipe));
    EXPECT_EQ(run_matlist_in(dir, "I --csv list.csv --html list.html --totals totals.csv").status, 0);
    EXPECT_EQ(read_file(dir.at("list.csv")), csv_header +
                                                 ",1,1,1,4,D,,,T6,T7\r\n"
                                                 ",A,2,2,4,D,1'-0 1/16'',12.0625,T6,T7\r\n");
    EXPECT_EQ(read_file(dir.at("totals.csv")), totals_header +
                                                   "section,,,,,2,3,,\r\n"
                                                   "length,,4,D,T7,1,2,2'-0 1/8'',24.125\r\n");
    EXPECT_EQ(people_check(dir, 'I', "list.csv", "list.html", "totals.csv"), "ok");
}

// An empty parts.txt gives the headers alone.
TEST(PeopleProgram, EmptyList) {
    scratch_dir dir;
    write_file(dir.at("parts.txt"), "");
    EXPECT_EQ(run_matlist_in(dir, "T --csv list.csv --html list.html --totals totals.csv").status, 0);
    EXPECT_EQ(read_file(dir.at("list.csv")), csv_header);
    EXPECT_EQ(read_file(dir.at("totals.csv")), totals_header);
    EXPECT_NE(read_file(dir.at("list.html")).find("The list has no material lines."), std::string::npos);
    EXPECT_EQ(people_check(dir, 'T'), "ok");
}

struct job_case {
    const char* name;
    std::string (*parts)();
    const char* modes;  // the modes to run it in
};

std::string example_job() { return read_file(source_path("examples/parts.txt")); }
std::string worked_job() { return worked_example_parts(); }
std::string large_job() { return generated_parts(100000, 3); }
std::string small_generated_job() { return generated_parts(2000, 8); }

class PeopleJobs : public testing::TestWithParam<job_case> {};

// On every job, in both modes: quant.in and mark.in are the same bytes with the
// options as without them, and the lists agree with them line by line, field by
// field, with totals that are the sums of the rows.
TEST_P(PeopleJobs, ListsAgreeWithQuantIn) {
    std::string parts_bytes = GetParam().parts();
    for (char m : std::string(GetParam().modes)) {
        SCOPED_TRACE(std::string("mode ") + m);
        scratch_dir plain, with;
        write_file(plain.at("parts.txt"), parts_bytes);
        write_file(with.at("parts.txt"), parts_bytes);
        people_run a = run_matlist_in(plain, std::string(1, m));
        people_run b = run_matlist_in(with, std::string(1, m) + " --csv list.csv --html list.html --totals totals.csv");
        EXPECT_EQ(a.status, 0);
        EXPECT_EQ(b.status, 0);
        EXPECT_EQ(a.err, b.err);
        EXPECT_TRUE(read_file(plain.at("quant.in")) == read_file(with.at("quant.in")));
        EXPECT_TRUE(read_file(plain.at("mark.in")) == read_file(with.at("mark.in")));
        EXPECT_EQ(names_in_folder(plain), "mark.in parts.txt quant.in");
        EXPECT_EQ(names_in_folder(with), "list.csv list.html mark.in parts.txt quant.in totals.csv");
        EXPECT_EQ(people_check(with, m, "list.csv", "list.html", "totals.csv"), "ok");
    }
}

// The page passes the distribution's HTML checker without an error or a warning.
TEST_P(PeopleJobs, PageIsValidHtml) {
    scratch_dir dir;
    write_file(dir.at("parts.txt"), GetParam().parts());
    ASSERT_EQ(run_matlist_in(dir, std::string(1, GetParam().modes[0]) + " --html list.html").status, 0);
    std::string out, err;
    int status = run_command("tidy -q -errors -utf8 list.html", dir.path.string(), &out, &err);
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err, "");
}

// The large job once per mode, so that the two runs go side by side.
const job_case job_cases[] = {
    {"examples_parts_txt", example_job, "IT"},
    {"worked_example", worked_job, "IT"},
    {"generated_2000", small_generated_job, "IT"},
    {"generated_100000_mode_I", large_job, "I"},
    {"generated_100000_mode_T", large_job, "T"},
};

INSTANTIATE_TEST_SUITE_P(Jobs, PeopleJobs, testing::ValuesIn(job_cases),
                         [](const testing::TestParamInfo<job_case>& i) { return std::string(i.param.name); });

// A text cell that a spreadsheet would run as a formula starts with an apostrophe, in
// the list and in the totals; the page shows the text as it is. A spreadsheet's reader
// finds one material line per row, and the pieces of a section add up to its parts.
TEST(PeopleProgram, FormulasStayText) {
    record_fields plus, at, minus, tab, pipe;
    plus.description = "=SUM(A1:A9)";
    plus.text_a = "+4";
    at.text_c = "@CAST";
    at.text_b = "a=b";  // an equals sign inside is no formula
    minus.measure = "-3";
    tab.description = "\tTAB";
    pipe.class_code = "17";
    pipe.measure = "-12";  // a negative length begins with '-' too
    pipe.text_c = "-STEEL";
    scratch_dir dir;
    write_file(dir.at("parts.txt"), record_line(plus) + record_line(at) + record_line(minus) + record_line(tab) +
                                        record_line(pipe) + record_line(pipe));
    ASSERT_EQ(run_matlist_in(dir, "T --csv list.csv --html list.html --totals totals.csv").status, 0);
    EXPECT_EQ(read_file(dir.at("list.csv")), csv_header +
                                                 ",1,1,1,4,'\tTAB,,,T6,T7\r\n"
                                                 ",2,1,1,'+4,'=SUM(A1:A9),,,T6,T7\r\n"
                                                 ",3,1,1,4,D,'-3,,T6,T7\r\n"
                                                 ",4,1,1,4,D,,,a=b,'@CAST\r\n"
                                                 ",A,1,2,4,D,'-2'-0'',-24,T6,'-STEEL\r\n");
    EXPECT_EQ(read_file(dir.at("totals.csv")), totals_header +
                                                   "section,,,,,5,6,,\r\n"
                                                   "length,,4,D,'-STEEL,1,2,'-2'-0'',-24\r\n");
    std::string page = read_file(dir.at("list.html"));
    EXPECT_NE(page.find("<td>+4<td>=SUM(A1:A9)<td>"), std::string::npos);
    EXPECT_EQ(people_check(dir, 'T', "list.csv", "list.html", "totals.csv"), "ok");
}

// The page's title is the folder's name unless --title gives one; in the page and in
// its style sheet's margins it stays text, whatever it holds.
TEST(PeopleProgram, PageTitle) {
    scratch_dir dir;
    write_file(dir.at("parts.txt"), worked_example_parts());
    const std::string folder = dir.path.filename().string();
    ASSERT_EQ(run_matlist_in(dir, "I --html list.html").status, 0);
    std::string page = read_file(dir.at("list.html"));
    EXPECT_NE(page.find("<title>" + folder + " &middot; material list, "), std::string::npos);
    EXPECT_NE(page.find("<h1>" + folder + "</h1>"), std::string::npos);
    EXPECT_NE(page.find("@top-left { content: \"" + folder + "\";"), std::string::npos);

    ASSERT_EQ(run_matlist_in(dir, "I --html list.html --title '</style>\"\\x'").status, 0);
    page = read_file(dir.at("list.html"));
    EXPECT_NE(page.find("<h1>&lt;/style&gt;&quot;\\x</h1>"), std::string::npos);
    EXPECT_NE(page.find("@top-left { content: \"\\3c /style\\3e \\22 \\5c x\";"), std::string::npos);
    EXPECT_EQ(page.find("</style>"), page.rfind("</style>"));
    EXPECT_EQ(people_check(dir, 'I', "-", "list.html"), "ok");
}

// Texts with commas, quotes, markup and code page 437 letters, and one with a line
// break inside it: quoted in the CSV, escaped in the page.
TEST(PeopleProgram, TextsAreQuotedAndEscaped) {
    record_fields odd;
    odd.description = "ELBOW 90\xF8, \"LR\" <BW> & \x82";
    odd.text_c = "TWO\r\nLINES";
    scratch_dir dir;
    write_file(dir.at("parts.txt"), record_line(odd));
    ASSERT_EQ(run_matlist_in(dir, "I --csv list.csv --html list.html").status, 0);
    EXPECT_EQ(read_file(dir.at("list.csv")),
              csv_header + ",1,1,1,4,\"ELBOW 90\xC2\xB0, \"\"LR\"\" <BW> & \xC3\xA9\",,,T6,\"TWO\r\nLINES\"\r\n");
    std::string page = read_file(dir.at("list.html"));
    EXPECT_NE(page.find("<td>ELBOW 90\xC2\xB0, &quot;LR&quot; &lt;BW&gt; &amp; \xC3\xA9<td>"), std::string::npos);
    EXPECT_NE(page.find("<td>TWO<br>LINES\n"), std::string::npos);
    std::string out, err;
    EXPECT_EQ(run_command("tidy -q -errors -utf8 list.html", dir.path.string(), &out, &err), 0) << err;
}

/* ---- The command line ---- */

// Options that cannot be read: one line that tells why, the usage, exit code 1, and
// nothing read or written. A wrong mode, or words that ask for no option, keep the
// old usage error.
TEST(PeopleProgram, CommandLinesThatAreRefused) {
    const std::string usage = std::string(list_options_usage) + list_options_help;
    struct {
        const char* args;
        std::string err;
    } cases[] = {
        {"I --csv", "matlist: --csv needs a file name\n" + usage},
        {"T --html=", "matlist: --html needs a file name\n" + usage},
        {"I --pdf list.pdf", "matlist: unknown option --pdf\n" + usage},
        {"I --csv a.csv --csv b.csv", "matlist: --csv given twice\n" + usage},
        {"I --csv a.csv extra", "matlist: unexpected argument extra\n" + usage},
        {"I --csv --html b.html", "matlist: --csv needs a file name\n" + usage},
        {"X --csv a.csv", "Error: mode switch required\nmatlist: the mode is I or T (matlist --help tells more)\n"},
        {"i --csv a.csv", "Error: mode switch required\nmatlist: the mode is I or T (matlist --help tells more)\n"},
        {"--csv a.csv", "Error: mode switch required\nmatlist: the mode is I or T (matlist --help tells more)\n"},
        {"I T", "Error: mode switch required\nmatlist: the mode is I or T (matlist --help tells more)\n"},
        {"I -c a.csv", "Error: mode switch required\nmatlist: the mode is I or T (matlist --help tells more)\n"},
        {"I --csv quant.in", "matlist: --csv quant.in would overwrite quant.in\n"},
        {"T --html MARK.IN", "matlist: --html MARK.IN would overwrite mark.in\n"},
        {"I --csv ./parts.txt", "matlist: --csv ./parts.txt would overwrite parts.txt\n"},
        {"I --csv same.x --html ./same.x", "matlist: --csv and --html name the same file\n"},
        {"I --totals mark.in", "matlist: --totals mark.in would overwrite mark.in\n"},
        {"I --html t.csv --totals ./t.csv", "matlist: --html and --totals name the same file\n"},
        {"I --totals", "matlist: --totals needs a file name\n" + usage},
        {"I --html a.html --title", "matlist: --title needs a text\n" + usage},
        {"I --title a --title b", "matlist: --title given twice\n" + usage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        scratch_dir dir;
        write_file(dir.at("parts.txt"), worked_example_parts());
        write_file(dir.at("mark.in"), "old marks");
        people_run r = run_matlist_in(dir, c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file(dir.at("mark.in")), "old marks");
        EXPECT_EQ(read_file(dir.at("parts.txt")), worked_example_parts());
        EXPECT_EQ(names_in_folder(dir), "mark.in parts.txt");
    }
}

/* ---- Lists that cannot be written ---- */

// What a run leaves when a list cannot be written: quant.in and mark.in as the run
// without the options leaves them, the list that failed as it was (or absent), the
// other list written, no temporary file, one line per failure and exit code 2.
struct unwritable_case {
    const char* name;
    const char* args;
    void (*prepare)(const scratch_dir&);
    const char* err;
    const char* names;  // the folder afterwards
};

bool immutable(const scratch_dir& dir, const std::string& name, bool on) {
    return run_command(std::string("chattr ") + (on ? "+i " : "-i ") + shell_quote(name) + " 2>/dev/null",
                       dir.path.string()) == 0;
}

class UnwritableList : public testing::TestWithParam<unwritable_case> {};

TEST_P(UnwritableList, LeavesEverythingElseWritten) {
    const unwritable_case& c = GetParam();
    scratch_dir plain, dir;
    std::string parts_bytes = generated_parts(500, 4);
    write_file(plain.at("parts.txt"), parts_bytes);
    ASSERT_EQ(run_matlist_in(plain, "I").status, 0);
    write_file(dir.at("parts.txt"), parts_bytes);
    write_file(dir.at("quant.in"), "old list");
    write_file(dir.at("mark.in"), "old marks");
    c.prepare(dir);
    people_run r = run_matlist_in(dir, c.args);
    for (const char* name : {"list.csv", "list.html"})
        if (fs::is_regular_file(dir.path / name)) immutable(dir, name, false);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(read_file(dir.at("quant.in")) == read_file(plain.at("quant.in")));
    EXPECT_TRUE(read_file(dir.at("mark.in")) == read_file(plain.at("mark.in")));
    EXPECT_EQ(names_in_folder(dir), c.names);
    // A list that was in the way is as it was; one that could be written is whole.
    if (fs::is_regular_file(dir.path / "list.csv") && read_file(dir.at("list.csv")) != "old csv") {
        EXPECT_EQ(people_check(dir, 'I', "list.csv", "-"), "ok");
    }
    if (fs::is_regular_file(dir.path / "list.html") && read_file(dir.at("list.html")) != "old page") {
        EXPECT_EQ(people_check(dir, 'I', "-", "list.html"), "ok");
    }
}

void held_csv(const scratch_dir& d) {
    write_file(d.at("list.csv"), "old csv");
    ASSERT_TRUE(immutable(d, "list.csv", true)) << "chattr +i does not work in " << d.path;
}
void held_both(const scratch_dir& d) {
    held_csv(d);
    write_file(d.at("list.html"), "old page");
    ASSERT_TRUE(immutable(d, "list.html", true));
}
void html_is_folder(const scratch_dir& d) { fs::create_directory(d.path / "list.html"); }
void nothing(const scratch_dir&) {}

const unwritable_case unwritable_cases[] = {
    {"csv_held", "I --csv list.csv --html list.html", held_csv,
     "matlist: cannot write list.csv: Operation not permitted\n", "list.csv list.html mark.in parts.txt quant.in"},
    {"both_held", "I --html list.html --csv list.csv", held_both,
     "matlist: cannot write list.csv: Operation not permitted\n"
     "matlist: cannot write list.html: Operation not permitted\n",
     "list.csv list.html mark.in parts.txt quant.in"},
    {"html_is_a_folder", "I --csv list.csv --html list.html", html_is_folder,
     "matlist: cannot write list.html: is a directory\n", "list.csv list.html mark.in parts.txt quant.in"},
    {"no_such_folder", "I --csv missing/list.csv --html list.html", nothing,
     "matlist: cannot write missing/list.csv: No such file or directory\n",
     "list.html mark.in parts.txt quant.in"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableList, testing::ValuesIn(unwritable_cases),
                         [](const testing::TestParamInfo<unwritable_case>& i) { return std::string(i.param.name); });

// A write or a rename that fails part of the way through a list (the platform's fault
// hook, in-process): that list stays as it was, quant.in and mark.in are written.
TEST(PeopleProgram, ListThatFailsPartOfTheWay) {
    std::string parts_bytes = generated_parts(3000, 6);
    list_output whole = lists_in_memory(parts_bytes, 'I');
    const long lists = long(whole.quant.size() + whole.mark.size());
    struct {
        const char* name;
        dos_fault kind;
        long after;
        const char* err;
    } cases[] = {
        {"write at the csv's start", dos_fault::write, lists, "matlist: cannot write list.csv: No space left on device\n"},
        {"write in the csv", dos_fault::write, lists + 70000, "matlist: cannot write list.csv: No space left on device\n"},
        {"rename of the csv", dos_fault::rename, 2, "matlist: cannot write list.csv: Input/output error\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        write_file(dir.at("parts.txt"), parts_bytes);
        write_file(dir.at("list.csv"), "old csv");
        int status;
        std::string err;
        {
            cwd_guard in(dir.path);
            char arg0[] = "matlist", arg1[] = "I", arg2[] = "--csv", arg3[] = "list.csv";
            char* argv[] = {arg0, arg1, arg2, arg3, nullptr};
            dos_inject_fault(c.kind, c.after);
            testing::internal::CaptureStderr();
            status = matlist_main(4, argv);
            err = testing::internal::GetCapturedStderr();
            dos_clear_faults();
        }
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(read_file(dir.at("list.csv")), "old csv");
        EXPECT_TRUE(read_file(dir.at("quant.in")) == whole.quant);
        EXPECT_TRUE(read_file(dir.at("mark.in")) == whole.mark);
        EXPECT_EQ(names_in_folder(dir), "list.csv mark.in parts.txt quant.in");
    }
}

// quant.in or mark.in that cannot be put in place stops the lists too: they follow
// those two, and a run that fails leaves no list newer than them.
TEST(PeopleProgram, NoListsWhenQuantInOrMarkInFails) {
    for (const char* held : {"quant.in", "mark.in"}) {
        SCOPED_TRACE(held);
        scratch_dir dir;
        write_file(dir.at("parts.txt"), generated_parts(3000, 6));
        write_file(dir.at(held), "old file");
        ASSERT_TRUE(immutable(dir, held, true)) << "chattr +i does not work in " << dir.path;
        people_run r = run_matlist_in(dir, "I --csv list.csv --html list.html");
        immutable(dir, held, false);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string("matlist: cannot write ") + held + ": Operation not permitted\n");
        EXPECT_EQ(read_file(dir.at(held)), "old file");
        // The two are put in place as a pair: neither when one cannot be.
        EXPECT_EQ(names_in_folder(dir), std::string(held) == "quant.in" ? "parts.txt quant.in" : "mark.in parts.txt");
    }
}

}  // namespace
