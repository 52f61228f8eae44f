// catpad --check: the findings for catalogs with one fault each, clean catalogs (the
// examples among them), and the built program's output, order and exit statuses.
#include "check.h"
#include "session.h"

#include "dosfs.h"
#include "words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Lines 1-5 the header (with a layer line), 6-8 the parameter names, 11-13 the data
// lines, 14 the end line.
const std::string base_catalog =
    "VALVE\n"
    "Gate valves\n"
    "Gate valves, flanged\n"
    "INCHES\n"
    "CATALOG GATE\n"
    "PARM=Size\n"
    "PARM=Length\n"
    "PARM=Description\n"
    "====\n"
    "NOTE sizes in inches\n"
    "(G2 2 7.00 \"GATE 2\" )\n"
    "(G3 3 8.00 \"GATE 3\" )\n"
    "(G4 4 9.00 \"GATE 4\" )\n"
    "(END)\n";

// The base catalog with `count` lines from line n (from 1) replaced by the text (which
// may hold several lines, or none).
std::string with_line(int n, const std::string& text, int count = 1) {
    std::string out;
    std::size_t pos = 0;
    for (int i = 1; pos < base_catalog.size(); ++i) {
        std::size_t end = base_catalog.find('\n', pos) + 1;
        if (i == n) out += text;
        if (i < n || i >= n + count) out += base_catalog.substr(pos, end - pos);
        pos = end;
    }
    return out;
}

std::vector<std::string> findings_of(const std::string& text) {
    std::vector<std::string> out;
    for (const check_finding& f : check_catalog(text)) out.push_back(std::to_string(f.line) + ": " + f.message);
    return out;
}

/* ---- One fault each ---- */

struct fault_case {
    std::string name;
    std::string text;  // LF line ends; checked as read from a DOS file
    std::vector<std::string> expected;
};

void PrintTo(const fault_case& c, std::ostream* os) { *os << c.name; }

class OneFault : public testing::TestWithParam<fault_case> {};

TEST_P(OneFault, IsReportedAtItsLine) {
    EXPECT_EQ(findings_of(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Catalogs, OneFault,
    testing::Values(
        // A missing field shifts the later values under the wrong parameter.
        fault_case{"MissingField", with_line(12, "(G3 3 \"GATE 3\" )\n"),
                   {"12: 2 fields where most data lines have 3",
                    "12: field 2 (Length) is not a number: \"GATE 3\""}},
        fault_case{"ExtraField", with_line(12, "(G3 3 8.00 1 \"GATE 3\" )\n"),
                   {"12: 4 fields where most data lines have 3"}},
        fault_case{"OneFieldOnly", with_line(13, "(G4 4 )\n"), {"13: 1 field where most data lines have 3"}},
        fault_case{"NotANumber", with_line(12, "(G3 3 8.0O \"GATE 3\" )\n"),
                   {"12: field 2 (Length) is not a number: \"8.0O\""}},
        fault_case{"UnclosedQuote", with_line(12, "(G3 3 8.00 \"GATE 3 )\n"),
                   {"12: 2 fields where most data lines have 3",
                    "12: quoted word without its closing quote: \"GATE 3 )\""}},
        fault_case{"RepeatedKey", with_line(13, "(G2 4 9.00 \"GATE 4\" )\n"),
                   {"13: key \"(G2\" stands on line 11 too"}},
        fault_case{"LongLine", with_line(10, "NOTE " + std::string(250, 'x') + "\n"),
                   {"10: line of 255 characters, longer than 254"}},
        fault_case{"LongDataLineCountedWhole", with_line(13, "(G4 4 9.00 \"" + std::string(300, 'G') + "\" )\n"),
                   {"13: line of 315 characters, longer than 254", "13: 2 fields where most data lines have 3",
                    "13: quoted word without its closing quote: \"" + std::string(40, 'G') + "...\""}},
        // A line cut into two slots that both read as data lines: each slot's findings
        // in turn, by field within a slot.
        fault_case{"TwoDataSlotsOfOneLine",
                   with_line(12, "(G3 3 x \"GATE 3\" )" + std::string(255 - 18, ' ') + "(G5 y 8.00 \"GATE 5\" )\n"),
                   {"12: line of 276 characters, longer than 254", "12: field 2 (Length) is not a number: \"x\"",
                    "12: field 1 (Size) is not a number: \"y\""}},
        fault_case{"NoEndLine", with_line(14, ""), {"13: no end line"}},
        fault_case{"EndMarkInLowerCaseOnly", with_line(14, "(end)\n"), {"14: no end line"}},
        fault_case{"ParameterNameAfterTheFirstDataLine", with_line(12, "PARM=Weight\n(G3 3 8.00 \"GATE 3\" )\n"),
                   {"12: parameter name \"Weight\" after the first data line (line 11)"}},
        // Texts of the file are shown with their unprintable bytes escaped.
        fault_case{"UnprintableBytesEscaped", with_line(12, "(G3 3 8\x01\xC8 \"GATE 3\" )\n"),
                   {"12: field 2 (Length) is not a number: \"8\\x01\\xC8\""}}),
    [](const testing::TestParamInfo<fault_case>& p) { return p.param.name; });

// A field without a parameter name is named by its number alone.
TEST(Check, AFieldWithoutAParameterNameIsNamedByItsNumber) {
    std::string text = with_line(7, "");  // line 7 (PARM=Length) gone: lines move up by one
    text = text.replace(text.find("PARM=Description\n"), 17, "");
    text = text.replace(text.find("9.00"), 4, "x9");
    EXPECT_EQ(findings_of(text), (std::vector<std::string>{"11: field 2 is not a number: \"x9\""}));
}

// A parameter name is shown with its unprintable bytes escaped too.
TEST(Check, AParameterNameIsShownInPrintableText) {
    std::string text = with_line(12, "(G3 3 x8 \"GATE 3\" )\n");
    text.replace(text.find("PARM=Length"), 11, "PARM=L\x1b[2Jen");
    EXPECT_EQ(findings_of(text),
              (std::vector<std::string>{"12: field 2 (L\\x1B[2Jen) is not a number: \"x8\""}));
}

// Line numbers are those of the file as stored: the header of four lines, CR LF line
// ends and a line cut into two slots by the load all count as the file has them.
TEST(Check, LinesAreCountedAsStored) {
    std::string text = base_catalog.substr(base_catalog.find('\n') + 1);  // no layer line
    text.insert(text.find("(G2"), "NOTE " + std::string(300, 'n') + "\n");
    text.replace(text.find("(G4 4"), 5, "(G3 4");
    EXPECT_EQ(findings_of(text), (std::vector<std::string>{"10: line of 305 characters, longer than 254",
                                                           "13: key \"(G3\" stands on line 12 too"}));
}

// Keys repeated in a long catalog, near its start, its middle and its end, and one
// repeated twice: each repeat names the first line with its key, and no other key is
// taken for a repeat.
TEST(Check, RepeatedKeysInALongCatalog) {
    std::string data;
    for (int n = 0; n < 3000; ++n) data += "(K" + std::to_string(n) + " 2 7.00 \"GATE\" )\n";
    for (int n : {0, 17, 1500, 2999, 17})
        data += "(K" + std::to_string(n) + " 2 7.00 \"GATE\" )\n";
    EXPECT_EQ(findings_of(with_line(11, data, 3)),
              (std::vector<std::string>{"3011: key \"(K0\" stands on line 11 too",
                                        "3012: key \"(K17\" stands on line 28 too",
                                        "3013: key \"(K1500\" stands on line 1511 too",
                                        "3014: key \"(K2999\" stands on line 3010 too",
                                        "3015: key \"(K17\" stands on line 28 too"}));
}

/* ---- Words ---- */

// The check's word spans are the editor's words: the same starts and texts as
// split_line gives, for lines that take every rule of the word reading.
TEST(Check, WordSpansAreTheEditorsWords) {
    const char* lines[] = {
        "(G2 2 7.00 \"GATE 2\" A-1 )\n",
        "(G2  2\t7.00 \"\" \"GATE\"\"2\" )\n",   // tabs, an empty quoted word, quotes side by side
        "(*2 2 (*x \"(*q\" )\n",                 // "(*" steps onto the "*"
        "(G2 2 \"open quote to the end   \n",
        "(G2 \" \n",                             // a quote as the last character
        "  \t (G2 x\v\fy\r z   \n",              // other white space inside and at the ends
        "(G2 2",                                 // no line end (a cut line)
        "\"\"",
        "(",
        "   \n",
        "\n",
        "",
    };
    std::vector<word_span> spans;
    for (const std::string line : lines) {
        const std::vector<line_word> words = split_line(line);
        check_word_spans(line, spans);
        ASSERT_EQ(spans.size(), words.size()) << line;
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(spans[i].start, words[i].start) << line << " word " << i;
            EXPECT_EQ(line.substr(spans[i].start, spans[i].end - spans[i].start), words[i].text) << line << " word " << i;
        }
    }
}

/* ---- Clean catalogs ---- */

struct clean_case {
    std::string name;
    std::string text;
};

void PrintTo(const clean_case& c, std::ostream* os) { *os << c.name; }

class Clean : public testing::TestWithParam<clean_case> {};

TEST_P(Clean, HasNoFindings) { EXPECT_EQ(findings_of(GetParam().text), std::vector<std::string>{}); }

INSTANTIATE_TEST_SUITE_P(
    Catalogs, Clean,
    testing::Values(
        clean_case{"Base", base_catalog},
        clean_case{"FourLineHeader", base_catalog.substr(base_catalog.find('\n') + 1)},
        clean_case{"LineOf254", with_line(10, "NOTE " + std::string(249, 'x') + "\n")},
        // "(*" keys: the rest of the key is the first field, a text on every line.
        clean_case{"StarKeys",
                   with_line(11, "(*2 2 7.00 \"GATE 2\" )\n(*3 3 8.00 \"GATE 3\" )\n(*4 4 9.00 \"GATE 4\" )\n", 3)},
        // "END" in a key does not end the file early, as the editor reads it.
        clean_case{"EndInAKey", with_line(12, "(GEND 3 8.00 \"GATE 3\" )\n")},
        clean_case{"TextAfterTheEndMark", with_line(14, "(END) remark\n(G9 x )\nnot read\n")},
        clean_case{"AllTextsInAColumn", with_line(11, "(G2 2 7.00 \"\" )\n")},
        clean_case{"NumbersOfEveryForm", with_line(11, "(G2 -2 +7. \"GATE 2\" )\n(G5 .5 1e3 \"GATE 5\" )\n")},
        clean_case{"InchMarksInTheHeader", with_line(3, "Gate valves 2\" to 24\"\n")},
        clean_case{"CtrlZEndsTheFile", base_catalog + std::string(1, char(26)) + "(G9 broken\n"}),
    [](const testing::TestParamInfo<clean_case>& p) { return p.param.name; });

// The example catalog and every catalog on the six example disks, as read from disk.
TEST(Check, TheExampleCatalogsAreClean) {
    std::vector<std::string> catalogs;
    for (const auto& e : fs::recursive_directory_iterator(source_path("examples")))
        if (e.is_regular_file() && e.path().extension() == ".CAT") catalogs.push_back(e.path().string());
    std::sort(catalogs.begin(), catalogs.end());
    EXPECT_GE(catalogs.size(), 7u);
    for (const std::string& name : catalogs) {
        std::string text, error;
        ASSERT_TRUE(dos_read_text_file(name, text, error)) << name << ": " << error;
        EXPECT_EQ(findings_of(text), std::vector<std::string>{}) << name;
    }
}

/* ---- The built program ---- */

struct program_run {
    int status;
    std::string out, err;
};

program_run check(const scratch_dir& dir, const std::string& args) {
    program_run r;
    // No terminal: no TERM, no standard input, output to pipes.
    r.status = run_command("env -u TERM timeout 60 " + shell_quote(bin_path("catpad")) + " --check" + args + " </dev/null",
                           dir.path.string(), &r.out, &r.err);
    return r;
}

class CheckProgram : public testing::Test {
protected:
    scratch_dir dir;
    void put(const std::string& name, const std::string& text) { write_file(dir.at(name), crlf(text)); }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir.path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(CheckProgram, ExitStatuses) {
    put("CLEAN.CAT", base_catalog);
    put("KEY.CAT", with_line(13, "(G2 4 9.00 \"GATE 4\" )\n"));
    fs::create_directory(dir.at("LIB"));
    struct {
        const char* args;
        int status;
    } cases[] = {
        {" CLEAN.CAT", 0},          {" CLEAN.CAT CLEAN.CAT", 0}, {" CLEAN.CAT KEY.CAT", 1},
        {" KEY.CAT MISSING.CAT", 2}, {" MISSING.CAT", 2},
        // A folder stands for the catalogs beneath it: an empty one holds none.
        {" LIB CLEAN.CAT", 0},      {" LIB", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(check(dir, c.args).status, c.status) << c.args;
}

// Findings in the order of the files given and of their lines, named as given.
TEST_F(CheckProgram, FindingsInFileAndLineOrder) {
    put("A.CAT", with_line(13, "(G2 4 9.00 \"GATE 4\" )\n"));
    put("B.CAT", with_line(12, "(G3 3 \"GATE 3\" )\n"));
    program_run r = check(dir, " B.CAT ./A.CAT");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "B.CAT:12: 2 fields where most data lines have 3\n"
                     "B.CAT:12: field 2 (Length) is not a number: \"GATE 3\"\n"
                     "./A.CAT:13: key \"(G2\" stands on line 11 too\n");
    EXPECT_EQ(r.err, "");
}

// A binary file and a missing one among the files: the binary file is read as any
// catalog (its findings shown in printable text), the missing one is said on the
// standard error stream, and the files after it are still checked.
TEST_F(CheckProgram, ABinaryFileAndAMissingOneAmongTheFiles) {
    fs::copy_file(bin_path("catpad"), dir.at("PROGRAM.CAT"));
    put("KEY.CAT", with_line(13, "(G2 4 9.00 \"GATE 4\" )\n"));
    put("CLEAN.CAT", base_catalog);
    program_run r = check(dir, " PROGRAM.CAT MISSING.CAT KEY.CAT CLEAN.CAT");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("catpad: MISSING.CAT: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    ASSERT_FALSE(r.out.empty());
    EXPECT_TRUE(std::all_of(r.out.begin(), r.out.end(),
                            [](char c) { return c == '\n' || (c >= 32 && c < 127); }))
        << "unprintable bytes in the findings";
    std::size_t lines = 0, of_program = 0;
    for (std::size_t pos = 0; pos < r.out.size(); pos = r.out.find('\n', pos) + 1) {
        ++lines;
        of_program += r.out.compare(pos, 12, "PROGRAM.CAT:") == 0;
    }
    EXPECT_EQ(of_program, lines - 1);
    EXPECT_TRUE(r.out.ends_with("KEY.CAT:13: key \"(G2\" stands on line 11 too\n")) << r.out;
}

/* ---- Folders ---- */

// The finding of the catalog that put_broken writes, under the name given.
std::string broken_finding(const std::string& name) { return name + ":13: key \"(G2\" stands on line 11 too\n"; }

class CheckFolder : public CheckProgram {
protected:
    void put_broken(const std::string& name) {
        fs::create_directories(fs::path(dir.at(name)).parent_path());
        put(name, with_line(13, "(G2 4 9.00 \"GATE 4\" )\n"));
    }
};

// Every catalog beneath the folder, at any depth and in any letter case, in name order
// (by bytes: capitals first), named by the folder as given; other files and names
// beginning with a dot are passed over.
TEST_F(CheckFolder, WalksNestedFoldersInNameOrder) {
    for (const char* name : {"LIB/b.cat", "LIB/A.CAT", "LIB/sub/deeper/X.Cat", "LIB/sub2/Y.CAT", "LIB/sub/Z.CAT",
                             "LIB/Sub/M.cAt", "LIB/NOTES.TXT", "LIB/CAT", "LIB/.CAT", "LIB/.hidden/H.CAT",
                             "LIB/sub/.H.CAT", "LIB/sub/X.CATS", "OUT.CAT"})
        put_broken(name);
    fs::create_directories(dir.at("LIB/empty/none"));
    fs::create_directories(dir.at("LIB/FOLDER.CAT/IN"));
    put_broken("LIB/FOLDER.CAT/IN/F.CAT");
    const std::string expected = broken_finding("LIB/A.CAT") + broken_finding("LIB/FOLDER.CAT/IN/F.CAT") +
                                 broken_finding("LIB/Sub/M.cAt") + broken_finding("LIB/b.cat") +
                                 broken_finding("LIB/sub/Z.CAT") + broken_finding("LIB/sub/deeper/X.Cat") +
                                 broken_finding("LIB/sub2/Y.CAT");
    for (const char* args : {" LIB", " LIB/"}) {
        program_run r = check(dir, args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.out, expected) << args;
        EXPECT_EQ(r.err, "") << args;
    }
    // Files and folders mixed, in the order given; a folder named by its full path.
    program_run r = check(dir, " OUT.CAT " + shell_quote(dir.at("LIB/sub")) + " LIB/sub2");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, broken_finding("OUT.CAT") + broken_finding(dir.at("LIB/sub/Z.CAT")) +
                         broken_finding(dir.at("LIB/sub/deeper/X.Cat")) + broken_finding("LIB/sub2/Y.CAT"));
}

// Links: one to a file is checked as that file; one to a folder is not followed, so a
// loop (a link to the folder itself or above it) ends the walk as any folder would; a
// link that points nowhere is a catalog that cannot be read. A folder named on the
// command line may itself be a link.
TEST_F(CheckFolder, LinksToFoldersAreNotFollowed) {
    put_broken("LIB/A.CAT");
    put_broken("LIB/sub/B.CAT");
    put_broken("OUT/C.CAT");
    fs::create_directory_symlink("..", dir.at("LIB/sub/up"));
    fs::create_directory_symlink(".", dir.at("LIB/self"));
    fs::create_directory_symlink(dir.at("OUT"), dir.at("LIB/out"));
    fs::create_symlink("../OUT/C.CAT", dir.at("LIB/LINKED.CAT"));
    fs::create_symlink("nowhere", dir.at("LIB/GONE.CAT"));
    fs::create_directory_symlink("LIB", dir.at("LINKED"));
    program_run r = check(dir, " LIB");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, broken_finding("LIB/A.CAT") + broken_finding("LIB/LINKED.CAT") + broken_finding("LIB/sub/B.CAT"));
    EXPECT_EQ(r.err.rfind("catpad: LIB/GONE.CAT: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    fs::remove(dir.at("LIB/GONE.CAT"));
    r = check(dir, " LINKED");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, broken_finding("LINKED/A.CAT") + broken_finding("LINKED/LINKED.CAT") +
                         broken_finding("LINKED/sub/B.CAT"));
}

// A folder that the user may not read is said with the system's reason, and the rest of
// the tree is still checked (run as another user: root reads any folder).
TEST_F(CheckFolder, AnUnreadableFolderIsSaidAndTheRestChecked) {
    put_broken("LIB/A.CAT");
    put_broken("LIB/locked/B.CAT");
    put_broken("LIB/open/C.CAT");
    fs::create_directories(dir.at("LIB/open/shut"));
    for (const auto& e : fs::recursive_directory_iterator(dir.path))
        fs::permissions(e.path(), e.is_directory() ? fs::perms(0755) : fs::perms(0644));
    fs::permissions(dir.path, fs::perms(0755));
    fs::permissions(dir.at("LIB/locked"), fs::perms(0));
    fs::permissions(dir.at("LIB/open/shut"), fs::perms(0311));  // may be entered, not listed
    program_run r;
    r.status = run_command("env -u TERM setpriv --reuid=65534 --regid=65534 --clear-groups " +
                               shell_quote(bin_path("catpad")) + " --check LIB </dev/null",
                           dir.path.string(), &r.out, &r.err);
    fs::permissions(dir.at("LIB/locked"), fs::perms(0755));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, broken_finding("LIB/A.CAT") + broken_finding("LIB/open/C.CAT"));
    EXPECT_EQ(r.err, "catpad: LIB/locked: Permission denied\ncatpad: LIB/open/shut: Permission denied\n");
}

// Findings that cannot be written (a full disk under the report) are no result: said on
// the standard error stream, exit status 2, also when the files are checked to the end.
TEST_F(CheckProgram, AReportThatCannotBeWrittenIsAFailure) {
    put("KEY.CAT", with_line(13, "(G2 4 9.00 \"GATE 4\" )\n"));
    put("CLEAN.CAT", base_catalog);
    for (const char* args : {" KEY.CAT", " KEY.CAT CLEAN.CAT", " KEY.CAT MISSING.CAT"}) {
        program_run r;
        r.status = run_command("env -u TERM " + shell_quote(bin_path("catpad")) + " --check" + args +
                                   " </dev/null >/dev/full",
                               dir.path.string(), nullptr, &r.err);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("catpad: cannot write the findings: No space left on device\n"), std::string::npos)
            << args << ": " << r.err;
    }
    // A clean library writes nothing, so nothing can fail.
    program_run r;
    r.status = run_command("env -u TERM " + shell_quote(bin_path("catpad")) + " --check CLEAN.CAT </dev/null >/dev/full",
                           dir.path.string(), nullptr, &r.err);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// Nothing is written: the files keep their bytes and no backup or other file appears.
TEST_F(CheckProgram, ChangesNoFile) {
    put("A.CAT", with_line(14, "(END) remark\n"));
    put("B.CAT", with_line(12, "(G3 3 \"GATE 3\" )\n"));
    const std::string a = read_file(dir.at("A.CAT")), b = read_file(dir.at("B.CAT"));
    const auto a_time = fs::last_write_time(dir.at("A.CAT"));
    EXPECT_EQ(check(dir, " A.CAT B.CAT").status, 1);
    EXPECT_EQ(read_file(dir.at("A.CAT")), a);
    EXPECT_EQ(read_file(dir.at("B.CAT")), b);
    EXPECT_EQ(fs::last_write_time(dir.at("A.CAT")), a_time);
    EXPECT_EQ(names(), (std::vector<std::string>{"A.CAT", "B.CAT"}));
}

// The example disks, named by a glob as a library is.
TEST_F(CheckProgram, TheExampleDisksAreClean) {
    program_run r = check(dir, " " + shell_quote(source_path("examples")) + "/disks/*/*/*.CAT " +
                                   shell_quote(source_path("examples/GATE150.CAT")));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

}  // namespace
