// What matlist says about a damaged parts.txt: one line per finding, naming the line it
// is on as compilers do ("parts.txt:12: ..."), a CR LF or a LF counted as one line end,
// and, when records did not match, a last line with how many and where the first is.
#include "matlist_fixture.h"
#include "scratch.h"

#include <gtest/gtest.h>

namespace {

std::string matlist_command(const std::string& args) {
    return "timeout 60 " + shell_quote(bin_path("matlist")) + " " + args;
}

struct message_case {
    const char* name;
    std::string parts_txt;
    std::string err;
    int mark_lines = -1;  // lines of mark.in, where the case says
};

std::string good() { return record_line(record_fields{}); }
std::string with_value_1(const std::string& value) {
    record_fields r;
    r.value_1 = value;
    return record_line(r);
}
std::string long_description() {
    record_fields r;
    r.description = std::string(80, 'D');
    return record_line(r);
}
std::string lf_only(std::string line) { return line.substr(0, line.size() - 2) + "\n"; }

// A record whose size holds a line break: it spans two lines, and its description,
// too long, stands on the second.
std::string two_line_record() {
    record_fields r;
    r.text_a = "4\r\nINCH";
    r.description = std::string(78, 'D');
    return record_line(r);
}

const std::string partial = "~5|~~4|~~K|~~T6|~~G|~~(-)";
const std::string behind_ctrl_z = "\x1a~5|~~4|~~K|~~T6|~~G|~~(-)|~~T7|~1,1~~D|~~S~\r\n";

std::vector<message_case> message_cases() {
    return {
        {"a clean file says nothing", good() + good(), ""},
        {"a cut text on its line", good() + good() + long_description(),
         "parts.txt:3: description longer than 77 characters, cut\n"},
        {"LF line ends count as CR LF do", lf_only(good()) + lf_only(good()) + lf_only(long_description()),
         "parts.txt:3: description longer than 77 characters, cut\n"},
        {"a CR alone ends no line", good() + "\r\r\r" + long_description(),
         "parts.txt:2: description longer than 77 characters, cut\n"},
        {"blank lines before a record count", "\r\n\r\n\n" + long_description(),
         "parts.txt:4: description longer than 77 characters, cut\n"},
        {"a record over two lines: the field's own line", good() + two_line_record() + long_description(),
         "parts.txt:3: description longer than 77 characters, cut\n"
         "parts.txt:4: description longer than 77 characters, cut\n"},
        // The third part begins at the 'x': its class code runs to the next bar, and the file
        // ends inside its size; parts 1 and 2 are listed as one line.
        {"a record that stops matching, and the one read from there", good() + with_value_1("x"),
         "parts.txt:2: record stops matching: a number is due here\n"
         "parts.txt:2: record cut short by the end of the file\n"
         "parts.txt:2: class code longer than 4 characters, cut\n"
         "matlist: 2 records of parts.txt did not match; the first at parts.txt:2\n",
         9},
        {"cut short by a Ctrl-Z", good() + partial + behind_ctrl_z,
         "parts.txt:2: record cut short by the end of the file\n"
         "matlist: 1 record of parts.txt did not match, at parts.txt:2\n"},
        {"cut short at the end, after blank lines", good() + "\r\n\r\n" + partial + "\r\n",
         "parts.txt:4: record cut short by the end of the file\n"
         "matlist: 1 record of parts.txt did not match, at parts.txt:4\n"},
        // Records are not brought back into step at line ends: after the '-' every
        // record reads out of step, stops on each line and is cut short at the end.
        {"several records that do not match: the count and the first",
         good() + long_description() + with_value_1("-") + good() + good() + with_value_1(".") + good(),
         "parts.txt:2: description longer than 77 characters, cut\n"
         "parts.txt:3: record stops matching: a number is due here\n"
         "parts.txt:3: class code longer than 4 characters, cut\n"
         "parts.txt:4: record stops matching: a number is due here\n"
         "parts.txt:5: record stops matching: a number is due here\n"
         "parts.txt:6: record stops matching: a number is due here\n"
         "parts.txt:7: record stops matching: a number is due here\n"
         "parts.txt:7: record cut short by the end of the file\n"
         "matlist: 6 records of parts.txt did not match; the first at parts.txt:3\n"},
    };
}

TEST(Messages, NameTheLine) {
    for (const message_case& c : message_cases()) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        write_file(dir.at("parts.txt"), c.parts_txt);
        for (const char* mode : {"I", "T"}) {
            std::string err;
            EXPECT_EQ(run_command(matlist_command(mode), dir.path.string(), nullptr, &err), 0);
            EXPECT_EQ(err, c.err) << mode;
            EXPECT_EQ(err.find("byte"), std::string::npos);
        }
        if (c.mark_lines >= 0) {
            std::string mark = read_file(dir.at("mark.in"));
            EXPECT_EQ(std::count(mark.begin(), mark.end(), '\n'), c.mark_lines);
        }
        // The loader of text in memory that the other tests use says the same.
        EXPECT_EQ(lists_in_memory(c.parts_txt, 'I').warnings, c.err);
    }
}

// A file large enough for the loader's two threads, with findings in both halves: the
// lines are counted over the whole file, the first half's and the second's alike.
TEST(Messages, LinesOfALargeFileReadInTwoHalves) {
    std::string parts_txt, err;
    const int lines = 40000;
    for (int line = 1; line <= lines; ++line) {
        if (line == 7 || line == 25001) {
            parts_txt += long_description();
            err += "parts.txt:" + std::to_string(line) + ": description longer than 77 characters, cut\n";
        } else if (line == 39999) {
            parts_txt += with_value_1("?");
            err += "parts.txt:39999: record stops matching: a number is due here\n";
        } else {
            parts_txt += good();
        }
    }
    // The '?' and what follows it on its line start another record, out of step, which
    // stops on the last line, and what is left of that is cut short at the end.
    err += "parts.txt:39999: class code longer than 4 characters, cut\n"
           "parts.txt:40000: record stops matching: a number is due here\n"
           "parts.txt:40000: record cut short by the end of the file\n"
           "matlist: 3 records of parts.txt did not match; the first at parts.txt:39999\n";
    scratch_dir dir;
    write_file(dir.at("parts.txt"), parts_txt);
    for (const char* cores : {"0", "0,1"}) {
        std::string out;
        EXPECT_EQ(run_command("taskset -c " + std::string(cores) + " " + matlist_command("I"), dir.path.string(),
                              nullptr, &out),
                  0);
        EXPECT_EQ(out, err) << "on cores " << cores;
    }
}

// Findings come before a failure to write, which ends the run with its own last line.
TEST(Messages, BeforeAFailureToWrite) {
    scratch_dir dir;
    write_file(dir.at("parts.txt"), good() + with_value_1("x"));
    std::filesystem::create_directory(dir.path / "quant.in");
    std::string err;
    EXPECT_EQ(run_command(matlist_command("I"), dir.path.string(), nullptr, &err), 2);
    EXPECT_EQ(err,
              "parts.txt:2: record stops matching: a number is due here\n"
              "parts.txt:2: record cut short by the end of the file\n"
              "parts.txt:2: class code longer than 4 characters, cut\n"
              "matlist: 2 records of parts.txt did not match; the first at parts.txt:2\n"
              "matlist: cannot write quant.in: is a directory\n");
}

}  // namespace
