// matlist summary run as a program on projects of drawing folders: its lines are the
// lines that matlist T makes of all the drawings' parts in one parts.txt, each with the
// drawings it occurs in; its errors name the folder and write nothing.
#include "matlist_fixture.h"
#include "scratch.h"
#include "small_disk.h"
#include "summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string matlist_command(const std::string& args) { return "timeout 60 " + shell_quote(bin_path("matlist")) + args; }

/* ---- Generated projects ---- */

struct material_kind {
    const char* class_code;
    const char* sort_key;
    const char* description;
};
// Class codes up to 17 only: a length line is then exactly a line of class 17.
const material_kind kinds[] = {
    {"17", "A1", "PIPE SMLS"}, {"17", "B2", "PIPE WELDED"}, {"5", "A1", "FLANGE WN"},
    {"7", "A1", "ELBOW 90"},   {"2", "A1", "GASKET"},       {"9", "B2", "VALVE, GATE \"FL\""},
};
const char* const sizes[] = {"2", "4", "6"};
const char* const lengths[] = {"120", "60.5", "33.0625", "240", "0", "(-)"};  // the last two are skipped

// A material as the summary's CSV and the oracle see it: the texts that tell lines apart.
struct shown_key {
    std::string section, size, description, measure, rating, material;
    bool operator<(const shown_key& o) const {
        return std::tie(section, size, description, measure, rating, material) <
               std::tie(o.section, o.size, o.description, o.measure, o.rating, o.material);
    }
};

struct project {
    std::vector<std::string> drawings;  // each drawing's parts.txt
    // By material, the drawings with a listed part of it: the oracle for the counts.
    std::map<shown_key, std::set<std::size_t>> drawings_of;
    std::size_t listed_parts = 0;  // the parts that are not skipped
};

record_fields random_part(std::mt19937& rng) {
    const material_kind& kind = kinds[rng() % std::size(kinds)];
    record_fields r;
    r.class_code = kind.class_code;
    r.sort_key = kind.sort_key;
    r.description = kind.description;
    r.text_a = sizes[rng() % std::size(sizes)];
    r.text_b = rng() % 4 == 0 ? "XS" : "STD";
    r.text_c = "A106";
    r.measure = r.class_code == "17" ? lengths[rng() % std::size(lengths)] : "(-)";
    r.category = rng() % 3 == 0 ? 'F' : 'S';
    return r;
}

// How many drawings of how many parts; some have one part, and one none.
project make_project(unsigned seed, std::size_t drawing_count, std::size_t most_parts) {
    std::mt19937 rng(seed);
    project p;
    for (std::size_t d = 0; d < drawing_count; ++d) {
        std::size_t parts = d == 1 ? 0 : d % 5 == 2 ? 1 : 1 + rng() % most_parts;
        std::string text;
        for (std::size_t k = 0; k < parts; ++k) {
            record_fields r = random_part(rng);
            // Every project has both kinds of material, so that its lines are under headings.
            if (d == 0 && k < 2) r.category = k == 0 ? 'S' : 'F';
            if (d == 0 && k < 2) r.measure = r.class_code == "17" ? "12" : "(-)";
            text += record_line(r);
            const bool length = r.class_code == "17";
            if (length && (r.measure == "0" || r.measure == "(-)")) continue;  // skipped: in no line
            shown_key key{r.category == 'S' ? "SHOP" : "FIELD", r.text_a, r.description,
                          length ? "" : r.measure == "(-)" ? "" : r.measure, r.text_b, r.text_c};
            p.drawings_of[key].insert(d);
            ++p.listed_parts;
        }
        p.drawings.push_back(text);
    }
    return p;
}

std::vector<std::string> folder_names(std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t d = 0; d < count; ++d) names.push_back("dwg" + std::to_string(d));
    return names;
}

void write_project(const scratch_dir& dir, const project& p) {
    const std::vector<std::string> names = folder_names(p.drawings.size());
    for (std::size_t d = 0; d < p.drawings.size(); ++d) {
        fs::create_directory(dir.at(names[d]));
        write_file(dir.at(names[d] + "/parts.txt"), p.drawings[d]);
    }
}

/* ---- Reading the outputs ---- */

// A CSV row's fields (quoted fields unquoted; no line break inside one here).
std::vector<std::string> csv_fields(const std::string& row) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t k = 0; k < row.size(); ++k) {
        const char c = row[k];
        if (quoted && c == '"' && k + 1 < row.size() && row[k + 1] == '"') {
            fields.back() += '"';
            ++k;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The material lines of a quant.in of mode T, as the summary's CSV gives them: section,
// item, quantity, size, description, length, rating, material.
std::vector<std::vector<std::string>> quant_lines(const std::string& quant) {
    const std::vector<std::string> lines = lines_of(quant, "\r\n");
    std::vector<std::vector<std::string>> material;
    std::string section;
    for (std::size_t at = 0; at + 7 <= lines.size(); at += 7) {
        const std::string& words = lines[at + 3];
        if (words == "SHOP MATERIAL" || words == "FIELD MATERIAL") {
            section = words.substr(0, words.find(' '));
            continue;
        }
        if (lines[at] == "(-)" || lines[at].empty()) continue;  // the first block of the FIELD heading
        const std::string measure = lines[at + 4] == "(-)" ? "" : lines[at + 4];
        material.push_back({section, lines[at + 1], lines[at], lines[at + 2], lines[at + 3], measure, lines[at + 5],
                            lines[at + 6]});
    }
    return material;
}

struct summary_run {
    int status;
    std::string out, err, csv;
};

summary_run run_summary(const scratch_dir& dir, const std::string& args, const std::string& prefix = "") {
    summary_run run;
    run.status = run_command(prefix + matlist_command(" summary" + args + " --csv summary.csv"), dir.path.string(),
                             &run.out, &run.err);
    if (fs::exists(dir.at("summary.csv"))) run.csv = read_file(dir.at("summary.csv"));
    return run;
}

std::string all_folders(std::size_t count) {
    std::string args;
    for (const std::string& name : folder_names(count)) args += " " + name;
    return args;
}

/* ---- The lines ---- */

// For projects of several shapes: the summary's CSV rows are the material lines of
// matlist T on the joined parts, in the same order, and each counts the drawings that
// have a listed part of its material; one processor or two give the same summary.
TEST(Summary, LinesAreThoseOfTheJoinedParts) {
    struct {
        unsigned seed;
        std::size_t drawings, most_parts;
    } shapes[] = {{1, 3, 4}, {2, 12, 30}, {3, 40, 200}, {4, 7, 1}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE("seed " + std::to_string(shape.seed));
        const project p = make_project(shape.seed, shape.drawings, shape.most_parts);
        scratch_dir dir;
        write_project(dir, p);
        std::string joined;
        for (const std::string& d : p.drawings) joined += d;
        write_file(dir.at("parts.txt"), joined);
        ASSERT_EQ(run_command(matlist_command(" T"), dir.path.string()), 0);
        const auto expected = quant_lines(read_file(dir.at("quant.in")));
        ASSERT_FALSE(expected.empty());

        const summary_run run = run_summary(dir, all_folders(shape.drawings));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        const std::vector<std::string> rows = lines_of(run.csv, "\r\n");
        ASSERT_EQ(rows.size(), expected.size() + 1);
        EXPECT_EQ(rows[0], "\xEF\xBB\xBFsection,item,quantity,pieces,size,description,length,inches,rating,material,"
                           "drawings");
        std::size_t pieces = 0;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const std::vector<std::string> f = csv_fields(rows[k + 1]);
            ASSERT_EQ(f.size(), 11u) << rows[k + 1];
            EXPECT_EQ((std::vector<std::string>{f[0], f[1], f[2], f[4], f[5], f[6], f[8], f[9]}), expected[k])
                << "line " << k;
            const bool length = !f[7].empty();
            const shown_key key{f[0], f[4], f[5], length ? "" : f[6], f[8], f[9]};
            ASSERT_TRUE(p.drawings_of.count(key)) << rows[k + 1];
            EXPECT_EQ(f[10], std::to_string(p.drawings_of.at(key).size())) << rows[k + 1];
            pieces += std::stoul(f[3]);
        }
        // Every part but the skipped ones is a piece of one line.
        EXPECT_EQ(pieces, p.listed_parts);
        // One table line per material line, after the column names.
        EXPECT_EQ(lines_of(run.out, "\n").size(), expected.size() + 1);

        const summary_run one_core = run_summary(dir, all_folders(shape.drawings), "taskset -c 0 ");
        EXPECT_EQ(one_core.status, 0);
        EXPECT_EQ(one_core.out, run.out);
        EXPECT_EQ(one_core.csv, run.csv);
        // Names in another case are found all the same, though the table's room, judged
        // from the files' sizes as the host names them, is then far too small.
        std::string upper = all_folders(shape.drawings);
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        const summary_run other_case = run_summary(dir, upper);
        EXPECT_EQ(other_case.status, 0) << other_case.err;
        EXPECT_EQ(other_case.out, run.out);
        EXPECT_EQ(other_case.csv, run.csv);
    }
}

// A project of many lines (parts of many groups), whose lines are counted by two
// threads where there are two processors: the same summary as one thread's, and the
// lines of matlist T on the joined parts; with no part skipped, and with length items
// without a length passed over inside lines and at the half's start.
TEST(Summary, ManyLinesInTwoHalves) {
    for (const bool with_skipped : {false, true}) {
        SCOPED_TRACE(with_skipped ? "some skipped" : "none skipped");
        std::mt19937 rng(12);
        const std::size_t count = 300;
        std::vector<std::string> drawings(count);
        std::string joined;
        const char* const kept_lengths[] = {"120", "60.5", "33.0625", "240"};
        std::size_t listed = 0;
        for (std::size_t d = 0; d < count; ++d) {
            for (int k = 0; k < 200; ++k) {
                record_fields r = random_part(rng);
                if (r.class_code == "17") r.measure = kept_lengths[rng() % std::size(kept_lengths)];
                if (with_skipped && r.class_code == "17" && rng() % 3 == 0) r.measure = "0";
                r.group_key = "G" + std::to_string(rng() % 500);
                listed += r.measure != "0";
                drawings[d] += record_line(r);
            }
            joined += drawings[d];
        }
        // A text that only the last line shows sets its column's width.
        record_fields last;
        last.class_code = "17";
        last.measure = "12";
        last.text_b = "RATING-WIDEST-16";
        last.category = 'F';
        drawings[count - 1] += record_line(last);
        joined += record_line(last);
        scratch_dir dir;
        const std::vector<std::string> names = folder_names(count);
        for (std::size_t d = 0; d < count; ++d) {
            fs::create_directory(dir.at(names[d]));
            write_file(dir.at(names[d] + "/parts.txt"), drawings[d]);
        }
        write_file(dir.at("parts.txt"), joined);
        ASSERT_EQ(run_command(matlist_command(" T"), dir.path.string()), 0);
        const auto expected = quant_lines(read_file(dir.at("quant.in")));
        ASSERT_GT(expected.size(), 50000u);

        const summary_run both = run_summary(dir, all_folders(count));
        const summary_run one = run_summary(dir, all_folders(count), "taskset -c 0 ");
        ASSERT_EQ(both.status, 0) << both.err;
        ASSERT_EQ(one.status, 0) << one.err;
        EXPECT_TRUE(both.out == one.out) << "the tables differ";
        EXPECT_TRUE(both.csv == one.csv) << "the CSV lists differ";
        const std::vector<std::string> rows = lines_of(both.csv, "\r\n");
        ASSERT_EQ(rows.size(), expected.size() + 1);
        std::size_t pieces = 0;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const std::vector<std::string> f = csv_fields(rows[k + 1]);
            ASSERT_EQ(f.size(), 11u);
            ASSERT_EQ((std::vector<std::string>{f[0], f[1], f[2], f[4], f[5], f[6], f[8], f[9]}), expected[k]) << k;
            EXPECT_LE(std::stoul(f[10]), std::stoul(f[3])) << k;  // no more drawings than pieces
            pieces += std::stoul(f[3]);
        }
        EXPECT_EQ(pieces, listed + 1);
    }
}

// The table on the standard output, for a small project: a length item summed over two
// drawings, a part in one, shop and field.
TEST(Summary, PlainTable) {
    scratch_dir dir;
    record_fields pipe, flange, field_flange;
    pipe.class_code = "17";
    pipe.measure = "120";
    pipe.description = "PIPE";
    flange.description = "FLANGE";
    field_flange = flange;
    field_flange.category = 'F';
    fs::create_directory(dir.at("a"));
    fs::create_directory(dir.at("b"));
    write_file(dir.at("a/parts.txt"), record_line(pipe) + record_line(flange) + record_line(field_flange));
    pipe.measure = "60.5";
    write_file(dir.at("b/parts.txt"), record_line(pipe) + record_line(flange) + record_line(flange));
    write_file(dir.at("more.txt"), "b\r\n\r\n");
    std::string out, err;
    ASSERT_EQ(run_command(matlist_command(" summary a --from more.txt"), dir.path.string(), &out, &err), 0) << err;
    EXPECT_EQ(out,
              "section     quantity  size  description  measure  rating  material  drawings\n"
              "SHOP               3  4     FLANGE       (-)      T6      T7               2\n"
              "SHOP     15'-0 1/2''  4     PIPE                  T6      T7               2\n"
              "FIELD              1  4     FLANGE       (-)      T6      T7               1\n");
    EXPECT_EQ(err, "");
    // Nothing but the table: no quant.in or mark.in anywhere.
    for (const auto& e : fs::recursive_directory_iterator(dir.path))
        EXPECT_TRUE(e.path().filename() != "quant.in" && e.path().filename() != "mark.in") << e.path();
}

// The loader's warnings name the drawing's file and its line, in the folders' order
// whichever thread read them, and the part is still summed.
TEST(Summary, WarningsNameTheDrawing) {
    scratch_dir dir;
    const std::size_t count = 6;
    project p = make_project(8, count, 3);
    record_fields long_text;
    long_text.description = std::string(80, 'D');
    p.drawings[0] = record_line(long_text) + p.drawings[0];
    p.drawings[count - 1] += record_line(long_text);
    write_project(dir, p);
    const std::size_t last_line = std::count(p.drawings[count - 1].begin(), p.drawings[count - 1].end(), '\n');
    const std::string expected = "dwg0/parts.txt:1: description longer than 77 characters, cut\n"
                                 "dwg5/parts.txt:" + std::to_string(last_line) +
                                 ": description longer than 77 characters, cut\n";
    for (const char* prefix : {"", "taskset -c 0 "}) {
        const summary_run run = run_summary(dir, all_folders(count), prefix);
        EXPECT_EQ(run.status, 0) << prefix;
        EXPECT_EQ(run.err, expected) << prefix;
        EXPECT_NE(run.csv.find(",4," + std::string(77, 'D') + ",,,T6,T7,2\r\n"), std::string::npos) << prefix;
    }
}

// A drawing named twice (under any spelling) is counted each time, as a drawing that
// stands twice in a project, and said, since a name given twice by mistake doubles it.
TEST(Summary, ADrawingNamedAgainIsCountedAgainAndSaid) {
    scratch_dir dir;
    write_project(dir, make_project(4, 2, 3));
    const summary_run once = run_summary(dir, " dwg0 dwg1");
    const summary_run again = run_summary(dir, " dwg0 dwg1 ./dwg0");
    EXPECT_EQ(once.err, "");
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.err, "matlist: ./dwg0 is the drawing dwg0 named before it: its parts are counted again\n");
    EXPECT_NE(again.csv, once.csv);
    EXPECT_EQ(again.csv, run_summary(dir, " dwg0 dwg1 dwg0").csv);
}

// No cell of the CSV is run as a formula by a spreadsheet: a text or a (negative)
// length that would begin like one is kept text by an apostrophe, as in the drawing list.
TEST(Summary, CsvCellsAreNoFormulas) {
    scratch_dir dir;
    record_fields formula, pipe;
    formula.description = "=1+1";
    pipe.class_code = "17";
    pipe.measure = "-24";
    pipe.description = "PIPE";
    fs::create_directory(dir.at("a"));
    write_file(dir.at("a/parts.txt"), record_line(formula) + record_line(pipe));
    const summary_run run = run_summary(dir, " a");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> rows = lines_of(run.csv, "\r\n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], ",1,1,1,4,'=1+1,,,T6,T7,1");
    EXPECT_EQ(rows[2], ",A,1,1,4,PIPE,'-2'-0'',-24,T6,T7,1");
}

/* ---- Errors ---- */

// A folder without a readable parts.txt, or a list of folders that cannot be read, is
// named with its reason (exit code 2) before anything is written: the old lists stay
// as they were and the standard output stays empty.
TEST(Summary, AnUnreadableFolderIsNamedAndNothingWritten) {
    struct {
        const char* args;
        const char* message;
        bool as_nobody;
    } cases[] = {
        {" dwg0 gone dwg2", "matlist: cannot read gone/parts.txt: No such file or directory\n", false},
        {" dwg0 bare", "matlist: cannot read bare/parts.txt: No such file or directory\n", false},
        {" dwg0 odd", "matlist: cannot read odd/parts.txt: Is a directory\n", false},
        {" dwg0 --from gone.txt", "matlist: cannot read gone.txt: No such file or directory\n", false},
        {" --from list.txt", "matlist: cannot read bare/parts.txt: No such file or directory\n", false},
        {" dwg2 locked", "matlist: cannot read locked/parts.txt: Permission denied\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        scratch_dir dir;
        write_project(dir, make_project(5, 3, 5));
        fs::create_directories(dir.at("bare"));
        fs::create_directories(dir.at("odd/parts.txt"));
        fs::create_directories(dir.at("locked"));
        write_file(dir.at("locked/parts.txt"), record_line(record_fields{}));
        write_file(dir.at("list.txt"), "dwg0\ndwg1\nbare\n");
        fs::permissions(dir.path, fs::perms::all);
        fs::permissions(dir.at("locked/parts.txt"), fs::perms::none);
        for (const char* name : {"summary.csv", "summary.html"}) write_file(dir.at(name), "old");
        const std::string user = c.as_nobody ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
        std::string out, err;
        EXPECT_EQ(run_command(user + matlist_command(std::string(" summary") + c.args +
                                                     " --csv summary.csv --html summary.html"),
                              dir.path.string(), &out, &err),
                  2);
        EXPECT_EQ(err, c.message);
        EXPECT_EQ(out, "");
        for (const char* name : {"summary.csv", "summary.html"}) EXPECT_EQ(read_file(dir.at(name)), "old") << name;
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path)) names.insert(e.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"dwg0", "dwg1", "dwg2", "bare", "odd", "locked", "list.txt",
                                                "summary.csv", "summary.html"}));
    }
}

// A list that would be written over a drawing's parts.txt, under any spelling of its
// name, is refused (exit code 2) and the drawing stays; words that are no options are
// the usage error (exit code 1).
TEST(Summary, RefusesToLoseADrawingAndBadWords) {
    scratch_dir dir;
    const project p = make_project(6, 2, 5);
    write_project(dir, p);
    write_file(dir.at("list.txt"), "dwg0\ndwg1\n");
    struct {
        const char* args;
        int status;
        const char* message;
    } cases[] = {
        {" dwg0 dwg1 --csv dwg1/parts.txt", 2, "matlist: dwg1/parts.txt is the parts file of dwg1\n"},
        {" dwg0 dwg1 --html DWG0/PARTS.TXT", 2, "matlist: DWG0/PARTS.TXT is the parts file of dwg0\n"},
        {" --from list.txt --csv LIST.TXT", 2, "matlist: LIST.TXT is the list of folders\n"},
        {"", 1, "matlist: summary needs a folder\n"},
        {" dwg0 --csv", 1, "matlist: --csv needs a file name\n"},
        {" dwg0 --csv a.csv --csv=b.csv", 1, "matlist: --csv given twice\n"},
        {" dwg0 --csv a --html a", 1, "matlist: --csv and --html name the same file\n"},
        {" dwg0 --totals", 1, "matlist: unknown option --totals\n"},
    };
    for (const auto& c : cases) {
        std::string out, err;
        EXPECT_EQ(run_command(matlist_command(std::string(" summary") + c.args), dir.path.string(), &out, &err),
                  c.status)
            << c.args;
        const std::string usage =
            c.status == 1 ? "Usage: matlist summary FOLDER... [--from LIST] [--csv FILE] [--html FILE] [--title TEXT]\n"
                          : "";
        EXPECT_EQ(err, c.message + usage) << c.args;
        EXPECT_EQ(out, "") << c.args;
    }
    EXPECT_EQ(read_file(dir.at("dwg0/parts.txt")), p.drawings[0]);
    EXPECT_EQ(read_file(dir.at("dwg1/parts.txt")), p.drawings[1]);
    EXPECT_EQ(read_file(dir.at("list.txt")), "dwg0\ndwg1\n");
    EXPECT_FALSE(fs::exists(dir.at("a")));
}

// A line counts its drawings in a field of its own: a summary of more drawings than the
// field holds is refused, with the limit named.
TEST(Summary, DrawingsUpToTheLimitOfALine) {
    closed_line line{};
    line.drawings = most_closed_drawings;
    EXPECT_EQ(line.drawings, most_closed_drawings);
    std::string error;
    EXPECT_TRUE(summary_takes_drawings(most_closed_drawings, error));
    EXPECT_FALSE(summary_takes_drawings(most_closed_drawings + std::size_t(1), error));
    EXPECT_EQ(error, "matlist: a summary takes at most 268435455 drawings");
}

// A list that cannot be written is named (exit code 2); the other is not put in place
// either, and the table is not printed.
TEST(Summary, AListThatCannotBeWrittenStopsAll) {
    scratch_dir dir;
    write_project(dir, make_project(9, 2, 5));
    write_file(dir.at("s.html"), "old");
    std::string out, err;
    EXPECT_EQ(run_command(matlist_command(" summary dwg0 dwg1 --html s.html --csv gone/s.csv"), dir.path.string(),
                          &out, &err),
              2);
    EXPECT_EQ(err, "matlist: cannot write gone/s.csv: No such file or directory\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(read_file(dir.at("s.html")), "old");
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"dwg0", "dwg1", "s.html"}));

    // A disk that fills up while the lists are written: both old lists stay.
    write_project(dir, make_project(10, 40, 200));
    small_disk disk("256k");
    ASSERT_FALSE(disk.path.empty());
    write_file(disk.at("s.csv"), "old csv");
    write_file(disk.at("s.html"), "old html");
    ASSERT_TRUE(use_up_space(disk, 4096));
    std::string folders;
    for (int d = 0; d < 40; ++d) folders += " dwg" + std::to_string(d);
    EXPECT_EQ(run_command(matlist_command(" summary" + folders + " --csv " + disk.at("s.csv") + " --html " +
                                          disk.at("s.html")),
                          dir.path.string(), &out, &err),
              2);
    EXPECT_TRUE(err == "matlist: cannot write " + disk.at("s.csv") + ": No space left on device\n" ||
                err == "matlist: cannot write " + disk.at("s.html") + ": No space left on device\n")
        << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(read_file(disk.at("s.csv")), "old csv");
    EXPECT_EQ(read_file(disk.at("s.html")), "old html");
    names.clear();
    for (const auto& e : fs::directory_iterator(disk.path)) names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"fill.bin", "s.csv", "s.html"}));  // no temporary is left
}

// The printable page: the title as given (escaped) on the page and on every sheet, a
// table for each section with the drawings column, and the count of drawings.
TEST(Summary, HtmlPage) {
    scratch_dir dir;
    write_project(dir, make_project(7, 4, 6));
    std::string err;
    ASSERT_EQ(run_command(matlist_command(" summary dwg0 dwg1 dwg2 dwg3 --html s.html --title 'Unit <7> & more'"),
                          dir.path.string(), nullptr, &err),
              0)
        << err;
    const std::string page = read_file(dir.at("s.html"));
    EXPECT_EQ(page.substr(0, 15), "<!DOCTYPE html>");
    EXPECT_NE(page.find("<title>Unit &lt;7&gt; &amp; more &middot; material summary, 20"), std::string::npos);
    EXPECT_NE(page.find("<h1>Unit &lt;7&gt; &amp; more</h1>\n<p>4 drawings"), std::string::npos);
    // Every printed sheet: the title (escaped for the style sheet) and its page's number.
    EXPECT_NE(page.find("@top-left { content: \"Unit \\3c 7\\3e  \\26  more\""), std::string::npos);
    EXPECT_NE(page.find("counter(page) \" of \" counter(pages)"), std::string::npos);
    EXPECT_NE(page.find("<th colspan=\"9\">SHOP MATERIAL"), std::string::npos);
    EXPECT_NE(page.find("<th colspan=\"9\">FIELD MATERIAL"), std::string::npos);
    EXPECT_NE(page.find("<th>Material<th>Drawings"), std::string::npos);
    EXPECT_NE(page.find("VALVE, GATE &quot;FL&quot;"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

}  // namespace
