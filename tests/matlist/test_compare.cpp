// matlist compare run as a program on two revisions of a drawing: the materials whose
// quantity or total length differ, in material order, and diff's exit codes.
#include "matlist_fixture.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

std::string matlist_command(const std::string& args) { return "timeout 60 " + shell_quote(bin_path("matlist")) + args; }

record_fields part(const char* class_code, const char* description, const char* measure = "(-)", char category = 'S',
                   const char* value = "1") {
    record_fields r;
    r.class_code = class_code;
    r.description = description;
    r.measure = measure;
    r.category = category;
    r.value_1 = r.value_2 = value;
    return r;
}

std::string parts_of(std::initializer_list<record_fields> parts) {
    std::string text;
    for (const record_fields& r : parts) text += record_line(r);
    return text;
}

struct compare_run {
    int status;
    std::string out, err;
};

compare_run run_compare(const scratch_dir& dir, const std::string& args) {
    compare_run run;
    run.status = run_command(matlist_command(" compare" + args), dir.path.string(), &run.out, &run.err);
    return run;
}

void write_revisions(const scratch_dir& dir, const std::string& old_parts, const std::string& new_parts) {
    fs::create_directory(dir.at("rev1"));
    fs::create_directory(dir.at("rev2"));
    write_file(dir.at("rev1/parts.txt"), old_parts);
    write_file(dir.at("rev2/parts.txt"), new_parts);
}

// A revision that adds, removes and changes parts: one line for each material whose
// figure differs (a quantity, or the total length of a length item), with the old and
// new figures and the change, in material order; the CSV has the same rows. Exit code 1.
TEST(Compare, AddedRemovedAndChanged) {
    scratch_dir dir;
    write_revisions(dir,
                    parts_of({part("5", "FLANGE"), part("17", "PIPE", "120"), part("9", "VALVE"), part("5", "FLANGE"),
                              part("17", "PIPE", "60"), part("2", "GASKET", "(-)", 'F'), part("17", "TUBE", "12")}),
                    parts_of({part("9", "VALVE"), part("5", "FLANGE"), part("5", "FLANGE"), part("17", "PIPE", "120"),
                              part("5", "FLANGE"), part("7", "ELBOW"), part("17", "TUBE", "12"),
                              part("17", "TUBE", "0.5")}));
    const compare_run run = run_compare(dir, " rev1 rev2 --csv changes.csv");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "             old      new   change  section  size  description  measure  rating  material\n"
              "changed        2        3       +1  SHOP     4     FLANGE       (-)      T6      T7\n"
              "added          -        1       +1  SHOP     4     ELBOW        (-)      T6      T7\n"
              "changed  15'-0''  10'-0''  -5'-0''  SHOP     4     PIPE                  T6      T7\n"
              "removed        1        -       -1  FIELD    4     GASKET       (-)      T6      T7\n");
    EXPECT_EQ(read_file(dir.at("changes.csv")),
              "\xEF\xBB\xBF"
              "change,old,new,section,size,description,measure,rating,material\r\n"
              "1,2,3,SHOP,4,FLANGE,,T6,T7\r\n"
              "1,,1,SHOP,4,ELBOW,,T6,T7\r\n"
              "'-5'-0'',15'-0'',10'-0'',SHOP,4,PIPE,,T6,T7\r\n"
              "-1,1,,FIELD,4,GASKET,,T6,T7\r\n");
}

// Revisions with the same materials (in another file order, with other marks): no
// line, exit code 0, and a CSV of the column names alone; the files may be named
// themselves instead of their folders.
TEST(Compare, EqualRevisionsExitZero) {
    scratch_dir dir;
    const std::string old_parts =
        parts_of({part("5", "FLANGE"), part("17", "PIPE", "120"), part("17", "PIPE", "60"), part("5", "FLANGE")});
    const std::string new_parts = parts_of({part("17", "PIPE", "60", 'S', "7"), part("5", "FLANGE", "(-)", 'S', "3"),
                                            part("5", "FLANGE"), part("17", "PIPE", "120", 'S', "9")});
    write_revisions(dir, old_parts, new_parts);
    for (const char* args : {" rev1 rev2", " rev1/parts.txt rev2/parts.txt", " rev1 rev1"}) {
        fs::remove(dir.at("c.csv"));
        const compare_run run = run_compare(dir, args + std::string(" --csv c.csv"));
        EXPECT_EQ(run.status, 0) << args << run.err;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_EQ(run.err, "") << args;
        EXPECT_EQ(read_file(dir.at("c.csv")),
                  "\xEF\xBB\xBF" "change,old,new,section,size,description,measure,rating,material\r\n")
            << args;
    }
}

// A material that matlist T lists on several lines (its parts kept apart by another
// group between them) is compared by its whole quantity: the same parts merged
// differently are no change, one part more is.
TEST(Compare, AMaterialIsSummedOverItsLines) {
    auto flange = [](const char* group) {
        record_fields r = part("5", "FLANGE");
        r.group_key = group;
        return r;
    };
    scratch_dir dir;
    const std::string apart = parts_of({flange("G1"), flange("G2"), flange("G1")});
    write_revisions(dir, apart, parts_of({flange("G1"), flange("G1"), flange("G2")}));
    const compare_run same = run_compare(dir, " rev1 rev2");
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "");
    write_file(dir.at("rev2/parts.txt"), apart + record_line(flange("G1")));
    const compare_run more = run_compare(dir, " rev1 rev2");
    EXPECT_EQ(more.status, 1) << more.err;
    EXPECT_EQ(more.out,
              "         old  new  change  section  size  description  measure  rating  material\n"
              "changed    2    3      +1  SHOP     4     FLANGE       (-)      T6      T7\n");
}

// "matlist compare --help" and "matlist summary --help" show matlist's help, exit code 0.
TEST(Compare, HelpOfTheCommands) {
    scratch_dir dir;
    for (const char* args : {" compare --help", " summary --help"}) {
        std::string out, err;
        EXPECT_EQ(run_command(matlist_command(args), dir.path.string(), &out, &err), 0) << args;
        EXPECT_NE(out.find("\n       matlist compare OLD NEW [--csv FILE]\n"), std::string::npos) << args;
        EXPECT_EQ(err, "") << args;
        EXPECT_TRUE(fs::is_empty(dir.path)) << args;
    }
}

// Errors name what is wrong, end with exit code 2 (as diff's trouble does), and write
// nothing: the old CSV and both revisions stay as they were.
TEST(Compare, ErrorsAreNamedWithExitTwo) {
    scratch_dir dir;
    const std::string parts = parts_of({part("5", "FLANGE")});
    write_revisions(dir, parts, parts);
    fs::create_directory(dir.at("bare"));
    write_file(dir.at("old.csv"), "old");
    const std::string usage = "Usage: matlist compare OLD NEW [--csv FILE]\n";
    struct {
        const char* args;
        std::string message;
    } cases[] = {
        {" rev1 gone --csv old.csv", "matlist: cannot read gone: No such file or directory\n"},
        {" bare rev2 --csv old.csv", "matlist: cannot read bare/parts.txt: No such file or directory\n"},
        {" rev1 rev2 --csv rev2/parts.txt", "matlist: rev2/parts.txt is the parts file rev2/parts.txt\n"},
        {" rev1", "matlist: compare needs two revisions, OLD and NEW\n" + usage},
        {" rev1 rev2 rev1", "matlist: compare needs two revisions, OLD and NEW\n" + usage},
        {" rev1 rev2 --csv", "matlist: --csv needs a file name\n" + usage},
        {" rev1 rev2 --html x", "matlist: unknown option --html\n" + usage},
        {" rev1 rev2 --csv gone/c.csv", "matlist: cannot write gone/c.csv: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const compare_run run = run_compare(dir, c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_EQ(run.err, c.message) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
    }
    EXPECT_EQ(read_file(dir.at("old.csv")), "old");
    EXPECT_EQ(read_file(dir.at("rev2/parts.txt")), parts);
    EXPECT_FALSE(fs::exists(dir.at("x")));
}

}  // namespace
