// The printable material list in a real browser: headless Chromium prints the page of
// matlist --html to PDF on A4 and on Letter, and pdftotext shows that every row is on
// a page, whole, with the column names at the top of every page.
#include "people_jobs.h"
#include "required_tool.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool have(const std::string& command) { return run_command("command -v " + command + " >/dev/null 2>&1", "/") == 0; }

// The browser's command (tools/setup-deps installs it); empty where there is none.
std::string chromium() {
    for (const char* name : {"chromium", "chromium-browser"})
        if (have(name)) return name;
    return "";
}

// Prints page.html of dir to name.pdf with the paper size given to the page's style.
void print_page(const std::string& browser, const scratch_dir& dir, const std::string& paper, const std::string& name) {
    std::string page = read_file(dir.at("list.html"));
    std::size_t head_end = page.find("</head>");
    ASSERT_NE(head_end, std::string::npos);
    page.insert(head_end, "<style>@page { size: " + paper + "; }</style>\n");
    write_file(dir.at(name + ".html"), page);
    scratch_dir profile;
    std::string command = "timeout 120 " + browser + (geteuid() == 0 ? " --no-sandbox" : "") +
                          " --headless --disable-gpu --no-first-run --disable-background-networking"
                          " --disable-component-update --disable-sync --no-pdf-header-footer"
                          " --user-data-dir=" + shell_quote(profile.path.string()) +
                          " --print-to-pdf=" + shell_quote(dir.at(name + ".pdf")) + " " +
                          shell_quote("file://" + dir.at(name + ".html"));
    std::string out;
    ASSERT_EQ(run_command(command, dir.path.string(), &out, &out), 0) << out;
    ASSERT_TRUE(fs::exists(dir.path / (name + ".pdf"))) << out;
}

std::string pdf_info(const scratch_dir& dir, const std::string& pdf, const std::string& key) {
    std::string out;
    run_command("pdfinfo " + shell_quote(pdf) + " | sed -n 's/^" + key + ": *//p'", dir.path.string(), &out);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The text of one page (or all with page 0), every run of blanks one space.
std::string page_text(const scratch_dir& dir, const std::string& pdf, int page) {
    std::string range = page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    std::string out;
    run_command("pdftotext -raw -enc UTF-8" + range + " " + shell_quote(pdf) + " -", dir.path.string(), &out);
    std::string text;
    for (char c : out) {
        bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
        if (blank) {
            if (!text.empty() && text.back() != ' ') text += ' ';
        } else {
            text += c;
        }
    }
    return " " + text + " ";
}

// The largest right edge of a word on any page, and the page width, in points.
void widest_word(const scratch_dir& dir, const std::string& pdf, double& right, double& width) {
    std::string out;
    run_command("pdftotext -bbox " + shell_quote(pdf) + " -", dir.path.string(), &out);
    std::smatch m;
    std::regex page_re("<page width=\"([0-9.]+)\""), word_re("xMax=\"([0-9.]+)\"");
    right = 0;
    width = std::regex_search(out, m, page_re) ? std::stod(m[1]) : 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), word_re); it != std::sregex_iterator(); ++it)
        right = std::max(right, std::stod((*it)[1]));
}

// The text each material line shows on paper: its cells after the section, the empty
// ones and the pieces (which the page does not show) left out, from the CSV that the
// same run wrote (read with a plain split: the jobs here have no comma, quote or
// formula sign in a text).
std::vector<std::string> row_texts(const scratch_dir& dir) {
    constexpr int pieces_column = 3;
    std::vector<std::string> rows;
    std::istringstream csv(read_file(dir.at("list.csv")));
    std::string line;
    std::getline(csv, line);  // the header
    while (std::getline(csv, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string text;
        std::istringstream cells(line);
        std::string cell;
        for (int column = 0; std::getline(cells, cell, ','); ++column)
            if (column != 0 && column != pieces_column && !cell.empty()) text += (text.empty() ? "" : " ") + cell;
        rows.push_back(" " + text + " ");
    }
    return rows;
}

const std::string column_names = " Item Qty Size Description Length Inches Rating Material ";

// A job of 240 lines over several pages. Plain texts only, so that the CSV reads with a
// split; every other row is two lines high, and would be split by a page break that
// falls in it.
std::string long_job() {
    std::string job;
    for (int i = 0; i < 240; ++i) {
        job += "~" + std::string(i % 3 ? "5" : "17") + "|~~" + std::to_string(1 + i % 12) + "|~~A150|~~STD|~~L" +
               std::to_string(i) + "|~~" + (i % 3 ? "(-)" : std::to_string(20 + i) + ".5") + "|~~A106-B|~1,2~~" +
               (i % 3 ? "FLANGE WN RF" : "PIPE SMLS BE") + " NUMBER " + std::to_string(i) +
               (i % 2 ? " WITH A LONG DESCRIPTION THAT WRAPS IN ITS NARROW CELL" : "") + "|~~" +
               (i % 4 ? "S" : "F") + "~\r\n";
    }
    return job;
}

class PrintedList : public testing::TestWithParam<const char*> {};

// The example job fits on one page of either paper, and every row is on it.
TEST_P(PrintedList, ExampleOnOnePage) {
    const std::string browser = chromium();
    REQUIRE_TOOLS(!browser.empty(), "Chromium is");
    REQUIRE_TOOLS(have("pdftotext") && have("pdfinfo"), "pdftotext and pdfinfo (poppler-utils) are");
    scratch_dir dir;
    fs::copy_file(source_path("examples/parts.txt"), dir.path / "parts.txt");
    ASSERT_EQ(run_matlist_in(dir, "I --csv list.csv --html list.html").status, 0);
    print_page(browser, dir, GetParam(), "printed");
    if (HasFatalFailure()) return;
    EXPECT_EQ(pdf_info(dir, "printed.pdf", "Pages"), "1");
    EXPECT_NE(pdf_info(dir, "printed.pdf", "Page size").find(std::string(GetParam()) == "A4" ? "(A4)" : "(letter)"),
              std::string::npos);
    std::string text = page_text(dir, "printed.pdf", 0);
    for (const std::string& row : row_texts(dir)) EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
    for (const char* words : {" Material list ", " SHOP MATERIAL ", " FIELD MATERIAL ", " TOTALS BY SECTION ",
                              " TOTAL LENGTHS ", " SHOP 7 10 ", " 4 PIPE SMLS BE A106-B 3 5 71'-1 1/4'' 853.25 "})
        EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
    EXPECT_NE(text.find(column_names), std::string::npos);
    double right, width;
    widest_word(dir, "printed.pdf", right, width);
    EXPECT_GT(width, 500);
    EXPECT_LT(right, width) << "a word runs off the page";
}

// A list of many pages: the section and the column names head every page, and no
// row is split between two pages.
TEST_P(PrintedList, LongListOverPages) {
    const std::string browser = chromium();
    REQUIRE_TOOLS(!browser.empty(), "Chromium is");
    REQUIRE_TOOLS(have("pdftotext") && have("pdfinfo"), "pdftotext and pdfinfo (poppler-utils) are");
    scratch_dir dir;
    write_file(dir.at("parts.txt"), long_job());
    ASSERT_EQ(run_matlist_in(dir, "I --csv list.csv --html list.html").status, 0);
    print_page(browser, dir, GetParam(), "printed");
    if (HasFatalFailure()) return;
    int pages = std::stoi("0" + pdf_info(dir, "printed.pdf", "Pages"));
    EXPECT_GE(pages, 3);
    std::vector<std::string> rows = row_texts(dir);
    ASSERT_EQ(rows.size(), 240u);
    std::vector<int> found(rows.size(), 0);
    for (int p = 1; p <= pages; ++p) {
        std::string text = page_text(dir, "printed.pdf", p);
        bool has_rows = false;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            if (text.find(rows[k]) != std::string::npos) {
                ++found[k];
                has_rows = true;
            }
        }
        if (has_rows) {
            EXPECT_NE(text.find(column_names), std::string::npos) << "page " << p << ": " << text.substr(0, 300);
        }
    }
    for (std::size_t k = 0; k < rows.size(); ++k)
        EXPECT_EQ(found[k], 1) << "row" << rows[k] << "is not whole on one page";
}

// Every sheet carries the page's title and the date of the run at its top and
// "Page N of M" at its bottom; the title's quotes and markup are shown as they are.
TEST_P(PrintedList, EverySheetNamesTheListAndItsPage) {
    const std::string browser = chromium();
    REQUIRE_TOOLS(!browser.empty(), "Chromium is");
    REQUIRE_TOOLS(have("pdftotext") && have("pdfinfo"), "pdftotext and pdfinfo (poppler-utils) are");
    scratch_dir dir;
    write_file(dir.at("parts.txt"), long_job());
    const std::string title = "Pump house \"B\" <line 7> & \xC2\xBD\\";
    ASSERT_EQ(run_matlist_in(dir, "T --html list.html --title " + shell_quote(title)).status, 0);
    std::smatch made;
    const std::string page = read_file(dir.at("list.html"));
    ASSERT_TRUE(std::regex_search(page, made, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d")));
    print_page(browser, dir, GetParam(), "printed");
    if (HasFatalFailure()) return;
    const int pages = std::stoi("0" + pdf_info(dir, "printed.pdf", "Pages"));
    EXPECT_GE(pages, 2);
    for (int p = 1; p <= pages; ++p) {
        std::string text = page_text(dir, "printed.pdf", p);
        SCOPED_TRACE("page " + std::to_string(p) + ": " + text.substr(0, 200));
        EXPECT_NE(text.find(" " + title + " "), std::string::npos);
        EXPECT_NE(text.find(" " + made.str() + " "), std::string::npos);
        EXPECT_NE(text.find(" Page " + std::to_string(p) + " of " + std::to_string(pages) + " "), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Paper, PrintedList, testing::Values("A4", "letter"),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
