// The real program on the worked example of the material list, in both modes: whole
// output files, byte for byte.
#include "matlist_fixture.h"
#include "scratch.h"

#include <gtest/gtest.h>

namespace {

// What one run leaves behind: its status, the full bytes of both output files and its error text.
struct run_result {
    int status;
    std::string quant, mark, err;
};

// Both output files are read while dir still exists, as the result outlives it. The 60 second
// limit keeps a hung program from hanging the test. arg goes into the command unquoted, so it must
// be one plain shell word.
run_result run_matlist(const std::string& parts, const std::string& arg) {
    scratch_dir dir;
    write_file(dir.at("parts.txt"), parts);
    run_result r;
    r.status = run_command("timeout 60 " + shell_quote(bin_path("matlist")) + " " + arg, dir.path.string(), nullptr, &r.err);
    r.quant = read_file(dir.at("quant.in"));
    r.mark = read_file(dir.at("mark.in"));
    return r;
}

TEST(WorkedExample, ModeI) {
    run_result r = run_matlist(worked_example_parts(), "I");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // An entry takes seven lines, with the count first, the mark second and the length fifth.
    // Different lengths get different marks in this mode: two of 10'-0'' under A, one of 5'-0''
    // under B.
    EXPECT_EQ(r.quant,
              "\r\n\r\n\r\nSHOP MATERIAL\r\n\r\n\r\n\r\n"
              "2\r\n1\r\n4\r\nD1\r\n(-)\r\nT6\r\nT7\r\n"
              "2\r\nA\r\n4\r\nD2\r\n10'-0''\r\nT6\r\nT7\r\n"
              "1\r\nB\r\n4\r\nD2\r\n5'-0''\r\nT6\r\nT7\r\n"
              "\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
              "\r\n\r\n\r\nFIELD MATERIAL\r\n\r\n\r\n\r\n"
              "1\r\n2\r\n4\r\nD1\r\n(-)\r\nT6\r\nT7\r\n"
              "1\r\nC\r\n4\r\nD2\r\n2'-6 1/2''\r\nT6\r\nT7\r\n");
    // Pieces counted together still get an entry each: 2 and 6 share mark 1, 1 and 5 share A,
    // hence the counts of 2 above.
    EXPECT_EQ(r.mark,
              "1\r\n2.000000\r\n2.000000\r\n"
              "1\r\n6.000000\r\n6.000000\r\n"
              "A\r\n1.000000\r\n1.000000\r\n"
              "A\r\n5.000000\r\n5.000000\r\n"
              "B\r\n3.000000\r\n3.000000\r\n"
              "2\r\n4.000000\r\n4.000000\r\n"
              "C\r\n7.000000\r\n7.000000\r\n");
}

TEST(WorkedExample, ModeT) {
    run_result r = run_matlist(worked_example_parts(), "T");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Mode T adds lengths up: two of 10'-0'' and one of 5'-0'' make a single 25'-0''. The empty
    // lines after the shop entries become (-), but those round the first heading stay empty.
    EXPECT_EQ(r.quant,
              "\r\n\r\n\r\nSHOP MATERIAL\r\n\r\n\r\n\r\n"
              "2\r\n1\r\n4\r\nD1\r\n(-)\r\nT6\r\nT7\r\n"
              "1\r\nA\r\n4\r\nD2\r\n25'-0''\r\nT6\r\nT7\r\n"
              "(-)\r\n(-)\r\n(-)\r\n(-)\r\n(-)\r\n(-)\r\n(-)\r\n"
              "(-)\r\n(-)\r\n(-)\r\nFIELD MATERIAL\r\n(-)\r\n(-)\r\n(-)\r\n"
              "1\r\n2\r\n4\r\nD1\r\n(-)\r\nT6\r\nT7\r\n"
              "1\r\nB\r\n4\r\nD2\r\n2'-6 1/2''\r\nT6\r\nT7\r\n");
    // 3 now shares A with 1 and 5, so the field length moves up from C to B.
    EXPECT_EQ(r.mark,
              "1\r\n2.000000\r\n2.000000\r\n"
              "1\r\n6.000000\r\n6.000000\r\n"
              "A\r\n1.000000\r\n1.000000\r\n"
              "A\r\n5.000000\r\n5.000000\r\n"
              "A\r\n3.000000\r\n3.000000\r\n"
              "2\r\n4.000000\r\n4.000000\r\n"
              "B\r\n7.000000\r\n7.000000\r\n");
}

// The same records in memory, LF line ends, or one after another on a single line:
// records are not tied to lines.
TEST(WorkedExample, RecordsAreNotTiedToLines) {
    std::string crlf = worked_example_parts(), lf, one_line;
    for (char c : crlf)
        if (c != '\r') lf += c;
    // Built from lf, so a CR LF pair ends up as one space.
    for (char c : lf) one_line += c == '\n' ? ' ' : c;
    for (char m : {'I', 'T'}) {
        list_output want = lists_in_memory(crlf, m);
        for (const std::string& text : {lf, one_line}) {
            list_output got = lists_in_memory(text, m);
            EXPECT_EQ(got.quant, want.quant) << m;
            EXPECT_EQ(got.mark, want.mark) << m;
        }
    }
}

}  // namespace
