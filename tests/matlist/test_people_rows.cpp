// The rows of the lists for people, byte for byte, on large generated jobs: the CSV
// list and the page's list rows that the real program writes, against rows made here
// the plain way from its own quant.in and mark.in (the texts, marks and quantities of
// the blocks, the pieces as runs of one mark), so that the lists' fast paths (texts
// made once per distinct text, numbers counted along the lines, rows made in place in
// pieces) give the very bytes that the lines call for.
#include "length_inches.h"
#include "list_writer.h"
#include "matlist_fixture.h"
#include "ordering.h"
#include "people_jobs.h"
#include "people_lists.h"
#include "people_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <vector>

namespace {

std::vector<std::string> dos_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// One material block of quant.in and the heading it stands under.
struct block {
    char section;
    std::string line[7];
};

// Pre: no text of the job holds a line feed, so that every block is seven lines.
std::vector<block> material_blocks(const std::string& quant) {
    std::vector<std::string> lines = dos_lines(quant);
    std::vector<block> blocks;
    char section = 0;
    for (std::size_t at = 0; at + 7 <= lines.size(); at += 7) {
        const std::string& first = lines[at];
        if (first.empty() || first == "(-)") {  // a heading's block
            if (lines[at + 3] == "SHOP MATERIAL") section = 'S';
            if (lines[at + 3] == "FIELD MATERIAL") section = 'F';
            continue;
        }
        block b{section, {}};
        for (int k = 0; k < 7; ++k) b.line[k] = lines[at + std::size_t(k)];
        blocks.push_back(b);
    }
    return blocks;
}

// The parts of each material line in order: the runs of one mark in mark.in.
std::vector<int> pieces_of_lines(const std::string& mark) {
    std::vector<std::string> lines = dos_lines(mark);
    std::vector<int> pieces;
    for (std::size_t at = 0; at + 3 <= lines.size(); at += 3) {
        if (at == 0 || lines[at] != lines[at - 3])
            pieces.push_back(1);
        else
            ++pieces.back();
    }
    return pieces;
}

// The sixteenths that a feet-inches text stands for: "F'-I N/D''", each number signed.
long long sixteenths_of(const std::string& text) {
    long long feet = 0, inch = 0, numerator = 0, denominator = 1;
    const char* at = text.data();
    const char* end = at + text.size();
    at = std::from_chars(at, end, inch).ptr;
    if (at + 1 < end && at[0] == '\'' && at[1] == '-') {
        feet = inch;
        at = std::from_chars(at + 2, end, inch).ptr;
    }
    if (at < end && *at == ' ') {
        at = std::from_chars(at + 1, end, numerator).ptr;
        at = std::from_chars(at + 1, end, denominator).ptr;
    }
    return feet * 192 + inch * 16 + numerator * (16 / denominator);
}

std::string inches_text(long long sixteenths) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", double(sixteenths) / 16);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string csv_text(const std::string& cp437) {
    std::string utf8, guarded;
    append_cp437_as_utf8(utf8, cp437);
    if (!utf8.empty() && (utf8[0] == '=' || utf8[0] == '+' || utf8[0] == '-' || utf8[0] == '@')) guarded = "'";
    guarded += utf8;
    std::string field;
    append_csv_field(field, guarded);
    return field;
}

std::string html_text(const std::string& cp437) {
    std::string utf8, out;
    append_cp437_as_utf8(utf8, cp437);
    append_html_text(out, utf8);
    return out;
}

// The list's rows made the plain way; length_lines tells which lines give a length.
void expected_rows(const std::vector<block>& blocks, const std::vector<int>& pieces,
                   const std::vector<bool>& length_lines, std::string& csv, std::string& html) {
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const block& b = blocks[k];
        std::string length_csv, length_html;
        if (!length_lines[k]) {
            length_csv = b.line[4] == "(-)" ? "," : csv_text(b.line[4]) + ",";
            length_html = (b.line[4] == "(-)" ? "" : html_text(b.line[4])) + "<td>";
        } else if (b.line[4] == "(-)") {
            length_csv = "(-),";
            length_html = "(-)<td>";
        } else {
            std::string inches = inches_text(sixteenths_of(b.line[4]));
            length_csv = (b.line[4][0] == '-' ? "'" : "") + b.line[4] + "," + inches;
            length_html = b.line[4] + "<td>" + inches;
        }
        const char* section = b.section == 'S' ? "SHOP" : b.section == 'F' ? "FIELD" : "";
        csv += std::string(section) + "," + b.line[1] + "," + b.line[0] + "," + std::to_string(pieces[k]) + "," +
               csv_text(b.line[2]) + "," + csv_text(b.line[3]) + "," + length_csv + "," + csv_text(b.line[5]) + "," +
               csv_text(b.line[6]) + "\r\n";
        html += "<tr><td>" + b.line[1] + "<td>" + b.line[0] + "<td>" + html_text(b.line[2]) + "<td>" +
                html_text(b.line[3]) + "<td>" + length_html + "<td>" + html_text(b.line[5]) + "<td>" +
                html_text(b.line[6]) + "\n";
    }
}

// The page's rows of material lines: those before its totals.
std::string page_list_rows(const std::string& page) {
    std::string rows;
    for (std::size_t at = 0; at < page.size();) {
        std::size_t end = page.find('\n', at);
        if (end == std::string::npos) end = page.size();
        std::string_view line(page.data() + at, end - at);
        if (line.find("TOTALS BY SECTION") != std::string_view::npos) break;
        if (line.starts_with("<tr><td>")) rows.append(line) += '\n';
        at = end + 1;
    }
    return rows;
}

// Which material lines give a length, from the walk of the same job in this process.
std::vector<bool> length_lines_of(const std::string& parts_bytes, char mode) {
    parts_job job;
    load_job_from_bytes(job, parts_bytes);
    order_parts(job);
    job.mode = mode;
    people_rows rows;
    begin_people_rows(rows, job);
    list_sink quant, mark;
    write_lists(job, quant, mark, &rows);
    std::vector<bool> length_lines;
    for (const listed_line& line : rows.lines) length_lines.push_back(line.length_line);
    return length_lines;
}

struct rows_case {
    int parts;
    unsigned seed;
};

class PeopleRows : public testing::TestWithParam<rows_case> {};

TEST_P(PeopleRows, ListsGiveTheRowsOfQuantInByteForByte) {
    const std::string parts_bytes = generated_parts(GetParam().parts, GetParam().seed);
    for (char mode : {'I', 'T'}) {
        SCOPED_TRACE(std::string("mode ") + mode);
        scratch_dir dir;
        write_file(dir.at("parts.txt"), parts_bytes);
        ASSERT_EQ(run_matlist_in(dir, std::string(1, mode) + " --csv list.csv --html list.html").status, 0);
        const std::vector<block> blocks = material_blocks(read_file(dir.at("quant.in")));
        const std::vector<int> pieces = pieces_of_lines(read_file(dir.at("mark.in")));
        const std::vector<bool> length_lines = length_lines_of(parts_bytes, mode);
        ASSERT_EQ(pieces.size(), blocks.size());
        ASSERT_EQ(length_lines.size(), blocks.size());
        std::string csv = "\xEF\xBB\xBFsection,item,quantity,pieces,size,description,length,inches,rating,material\r\n";
        std::string html;
        expected_rows(blocks, pieces, length_lines, csv, html);
        const std::string csv_written = read_file(dir.at("list.csv"));
        const std::string html_written = page_list_rows(read_file(dir.at("list.html")));
        // The first difference is shown, not the whole lists.
        auto first_difference = [](const std::string& a, const std::string& b) {
            std::size_t at = 0;
            while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
            std::size_t from = a.rfind('\n', at) == std::string::npos ? 0 : a.rfind('\n', at);
            return "at byte " + std::to_string(at) + ":\n" + a.substr(from, 200) + "\n" + b.substr(from, 200);
        };
        EXPECT_TRUE(csv_written == csv) << first_difference(csv_written, csv);
        EXPECT_TRUE(html_written == html) << first_difference(html_written, html);
    }
}

// A job large enough for many pieces of each file and for marks of three letters.
INSTANTIATE_TEST_SUITE_P(Jobs, PeopleRows, testing::Values(rows_case{300000, 11}, rows_case{3000, 12}),
                         [](const testing::TestParamInfo<rows_case>& i) {
                             return "generated_" + std::to_string(i.param.parts);
                         });

}  // namespace
