// The program as the drafting side meets it: command line, exit codes, the standard
// error stream, and what happens to quant.in and mark.in when something goes wrong.
#include "dos_testing.h"
#include "dosfs.h"
#include "list_files.h"
#include "matlist_fixture.h"
#include "ordering.h"
#include "parts_loader.h"
#include "parts_table.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

int matlist_main(int argc, char** argv);

namespace {

namespace fs = std::filesystem;

// Every run is bounded in time, so that a fault can fail a test but never hang it.
std::string matlist_command(const std::string& args) { return "timeout 60 " + shell_quote(bin_path("matlist")) + args; }

std::string small_job() {
    record_fields flange, pipe;
    flange.class_code = "5";
    pipe.class_code = "17";
    pipe.measure = "120";
    pipe.category = 'F';
    return record_line(flange) + record_line(pipe) + record_line(flange);
}

std::set<std::string> names_in(const scratch_dir& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path)) names.insert(e.path().filename().string());
    return names;
}

// A mode other than "I" or "T", or no single argument: the usage line, exit code 1,
// and no file created or changed.
TEST(Program, ModeSwitchRequired) {
    const char* arguments[] = {"", " ''", " I T", " i", " t", " X", " -I", " ' I'", " --help I", " --helpx", " -h"};
    for (const char* args : arguments) {
        scratch_dir dir;
        write_file(dir.at("parts.txt"), small_job());
        write_file(dir.at("quant.in"), "old list");
        std::string out, err;
        EXPECT_EQ(run_command(matlist_command(args), dir.path.string(), &out, &err), 1) << args;
        EXPECT_EQ(err, "Error: mode switch required\n"
                       "matlist: the mode is I or T (matlist --help tells more)\n")
            << args;
        EXPECT_EQ(out, "");
        EXPECT_EQ(read_file(dir.at("quant.in")), "old list") << args;
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"parts.txt", "quant.in"})) << args;
    }
}

// --help and --version: to standard output, exit code 0, no file touched; the version is
// the project's.
TEST(Program, HelpAndVersion) {
    struct {
        const char* args;
        const char* first_line;
    } cases[] = {
        {" --help", "Usage: matlist MODE [--csv FILE] [--html FILE] [--totals FILE] [--title TEXT]\n"},
        {" --version", "matlist " TALVEX_VERSION "\n"},
    };
    for (const auto& c : cases) {
        scratch_dir dir;
        write_file(dir.at("parts.txt"), small_job());
        std::string out, err;
        EXPECT_EQ(run_command(matlist_command(c.args), dir.path.string(), &out, &err), 0) << c.args;
        EXPECT_EQ(out.substr(0, out.find('\n') + 1), c.first_line) << c.args;
        EXPECT_EQ(out.back(), '\n') << c.args;
        EXPECT_EQ(err, "") << c.args;
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"parts.txt"})) << c.args;
    }
    std::string help;
    run_command(matlist_command(" --help"), ".", &help);
    for (const char* mentioned : {"  I ", "  T ", "--version", "parts.txt", "quant.in", "mark.in"})
        EXPECT_NE(help.find(mentioned), std::string::npos) << mentioned;
}

// Only the first character of the argument is the mode.
TEST(Program, ModeIsTheFirstCharacter) {
    scratch_dir dir;
    write_file(dir.at("parts.txt"), small_job());
    EXPECT_EQ(run_command(matlist_command(" Tabc"), dir.path.string()), 0);
    EXPECT_EQ(read_file(dir.at("mark.in")), "1\r\n1.000000\r\n1.000000\r\n1\r\n1.000000\r\n1.000000\r\n"
                                            "A\r\n1.000000\r\n1.000000\r\n");
}

TEST(Program, PartsTxtThatCannotBeRead) {
    struct {
        const char* name;
        void (*make)(const scratch_dir&);
        const char* reason;
    } cases[] = {
        {"missing", [](const scratch_dir&) {}, "No such file or directory"},
        {"a directory", [](const scratch_dir& d) { fs::create_directory(d.path / "parts.txt"); }, "Is a directory"},
    };
    for (const auto& c : cases) {
        scratch_dir dir;
        c.make(dir);
        write_file(dir.at("mark.in"), "old marks");
        std::string err;
        EXPECT_EQ(run_command(matlist_command(" I"), dir.path.string(), nullptr, &err), 2) << c.name;
        EXPECT_EQ(err, std::string("matlist: cannot read parts.txt: ") + c.reason + "\n") << c.name;
        EXPECT_EQ(read_file(dir.at("mark.in")), "old marks") << c.name;
        EXPECT_FALSE(fs::exists(dir.path / "quant.in")) << c.name;
    }
}

// quant.in or mark.in that cannot be written whole: one line on the standard error
// stream, exit code 2, the old files as they were and no temporary file left behind.
TEST(Program, ListsThatCannotBeWritten) {
    // Large enough that both files go out in several pieces.
    std::string job;
    for (int i = 0; i < 3000; ++i) {
        record_fields r;
        r.class_code = std::to_string(i % 50);
        r.text_b = std::to_string(i);
        job += record_line(r);
    }
    list_output whole = lists_in_memory(job, 'I');
    const long total = long(whole.quant.size() + whole.mark.size());
    struct fault_case {
        dos_fault kind;
        long after;
        const char* file;  // the one the message names; null for either
    } cases[] = {
        {dos_fault::open_write, 0, "quant.in"}, {dos_fault::open_write, 1, "mark.in"},
        {dos_fault::write, 0, "quant.in"},      {dos_fault::write, 100, "quant.in"},
        {dos_fault::write, 70000, nullptr},     {dos_fault::write, total - 1, "mark.in"},
        {dos_fault::rename, 0, "quant.in"},     {dos_fault::rename, 1, "mark.in"},
        {dos_fault::sync, 0, "quant.in"},       {dos_fault::sync, 1, "mark.in"},
    };
    for (const fault_case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.kind)) + " after " + std::to_string(c.after));
        scratch_dir dir;
        write_file(dir.at("parts.txt"), job);
        write_file(dir.at("quant.in"), "old list");
        write_file(dir.at("mark.in"), "old marks");
        int status;
        std::string err;
        {
            cwd_guard in(dir.path);
            char arg0[] = "matlist", arg1[] = "I";
            char* argv[] = {arg0, arg1, nullptr};
            dos_inject_fault(c.kind, c.after);
            testing::internal::CaptureStderr();
            status = matlist_main(2, argv);
            err = testing::internal::GetCapturedStderr();
            dos_clear_faults();
        }
        EXPECT_EQ(status, 2);
        const std::string lead = "matlist: cannot write ";
        std::string named = c.file ? c.file : err.substr(lead.size(), err.find(':', lead.size()) - lead.size());
        EXPECT_EQ(err.rfind(lead + named + ": ", 0), 0u) << err;
        EXPECT_TRUE(named == "quant.in" || named == "mark.in") << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_TRUE(read_file(dir.at("quant.in")) == "old list");
        EXPECT_TRUE(read_file(dir.at("mark.in")) == "old marks");
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"parts.txt", "quant.in", "mark.in"}));
    }
}

// A job that the writer may share between two threads, each writing one file: the
// files are the same as one walk writes them in memory, and a failing write leaves the
// old files as they were and no temporary file.
TEST(Program, ListsTheSameInOneThreadOrTwo) {
    std::mt19937 rng(2);
    std::string parts_bytes;
    for (int i = 0; i < 4000; ++i) {
        record_fields r;
        r.class_code = std::to_string(rng() % 3 == 0 ? 17 : rng() % 20);
        r.measure = rng() % 9 == 0 ? "(-)" : std::to_string(rng() % 300) + "." + std::to_string(rng() % 10);
        r.text_b = std::to_string(rng() % 30);
        r.value_1 = std::to_string(rng() % 1000) + ".25";
        r.category = "SFX"[rng() % 3];
        parts_bytes += record_line(r);
    }
    for (char m : {'I', 'T'}) {
        list_output whole = lists_in_memory(parts_bytes, m);
        for (bool two_threads : {false, true}) {
            SCOPED_TRACE(std::string("mode ") + m + (two_threads ? ", two threads" : ", one thread"));
            scratch_dir dir;
            write_file(dir.at("parts.txt"), parts_bytes);
            write_file(dir.at("quant.in"), "old list");
            write_file(dir.at("mark.in"), "old marks");
            cwd_guard in(dir.path);
            std::string error;
            parts_job job;
            load_warnings warnings;
            ASSERT_TRUE(load_parts(job, warnings, error)) << error;
            order_parts(job, two_threads);
            job.mode = m;
            const long total = long(whole.quant.size() + whole.mark.size());
            for (long after : {1000L, total / 2, total - 1}) {
                dos_inject_fault(dos_fault::write, after);
                EXPECT_FALSE(write_list_files(job, two_threads, error)) << after;
                dos_clear_faults();
                EXPECT_TRUE(error.rfind("matlist: cannot write quant.in: ", 0) == 0 ||
                            error.rfind("matlist: cannot write mark.in: ", 0) == 0)
                    << error;
                EXPECT_EQ(read_file(dir.at("quant.in")), "old list");
                EXPECT_EQ(read_file(dir.at("mark.in")), "old marks");
                EXPECT_EQ(names_in(dir), (std::set<std::string>{"parts.txt", "quant.in", "mark.in"}));
            }
            ASSERT_TRUE(write_list_files(job, two_threads, error)) << error;
            EXPECT_TRUE(read_file(dir.at("quant.in")) == whole.quant);
            EXPECT_TRUE(read_file(dir.at("mark.in")) == whole.mark);
        }
    }
}

TEST(Program, AnOutputNameThatIsADirectory) {
    for (const char* name : {"quant.in", "mark.in"}) {
        scratch_dir dir;
        write_file(dir.at("parts.txt"), small_job());
        fs::create_directory(dir.path / name);
        std::string other = std::string(name) == "quant.in" ? "mark.in" : "quant.in";
        write_file(dir.at(other), "old");
        std::string err;
        EXPECT_EQ(run_command(matlist_command(" T"), dir.path.string(), nullptr, &err), 2);
        EXPECT_EQ(err, std::string("matlist: cannot write ") + name + ": is a directory\n");
        EXPECT_EQ(read_file(dir.at(other)), "old");
        EXPECT_EQ(names_in(dir).size(), 3u);
    }
}

// Text longer than its field is cut to the field's width, with one line per field
// (test_messages.cpp has the rest of the messages); the rest of the record reads on
// normally.
TEST(Program, TextOverCapacityIsCut) {
    record_fields ok, long_texts;
    long_texts.class_code = "17000";
    long_texts.text_a = "4444444444444444";                  // 16 for 15
    long_texts.measure = "120.000000000000000";              // 19 for 17
    long_texts.description = std::string(77, 'D') + "XYZ";  // 80 for 77
    long_texts.text_c = "T7";
    scratch_dir dir;
    write_file(dir.at("parts.txt"), record_line(ok) + record_line(long_texts));
    std::string err;
    EXPECT_EQ(run_command(matlist_command(" I"), dir.path.string(), nullptr, &err), 0);
    EXPECT_EQ(err,
              "parts.txt:2: class code longer than 4 characters, cut\n"
              "parts.txt:2: size longer than 15 characters, cut\n"
              "parts.txt:2: measure longer than 17 characters, cut\n"
              "parts.txt:2: description longer than 77 characters, cut\n");
    EXPECT_EQ(read_file(dir.at("quant.in")),
              "1\r\n1\r\n4\r\nD\r\n(-)\r\nT6\r\nT7\r\n"
              "1\r\n2\r\n444444444444444\r\n" + std::string(77, 'D') + "\r\n120.0000000000000\r\nT6\r\nT7\r\n");
}

// A NUL byte ends a field's text, as the drafting side keeps texts: the rest of the
// field is not listed and does not count toward its capacity, and the record reads on.
TEST(Program, NulByteInsideAField) {
    using namespace std::string_literals;
    record_fields flange, pipe;
    flange.description = "AB\0CD"s;
    flange.text_c = "\0T7"s;
    pipe.class_code = "17\0xyz"s;  // six bytes, but its text is "17": a length item, not cut
    pipe.measure = "120";
    pipe.text_a = "4\0"s + std::string(40, 'x');
    scratch_dir dir;
    write_file(dir.at("parts.txt"), record_line(flange) + record_line(pipe));
    std::string err;
    EXPECT_EQ(run_command(matlist_command(" I"), dir.path.string(), nullptr, &err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(read_file(dir.at("quant.in")), "1\r\n1\r\n4\r\nAB\r\n(-)\r\nT6\r\n\r\n"
                                             "1\r\nA\r\n4\r\nD\r\n10'-0''\r\nT6\r\nT7\r\n");
    EXPECT_EQ(read_file(dir.at("mark.in")), "1\r\n1.000000\r\n1.000000\r\nA\r\n1.000000\r\n1.000000\r\n");
}

// The SHOP and FIELD headings go by the categories of every part loaded: a category
// whose parts are all skipped length items still gets its heading, and the other's
// lines stand between the two.
TEST(Program, HeadingsForEveryLoadedCategory) {
    record_fields shop, field, skipped_shop, skipped_field;
    field.category = skipped_field.category = 'F';
    skipped_shop.class_code = skipped_field.class_code = "17";  // measure (-): skipped
    const std::string line = "1\r\n1\r\n4\r\nD\r\n(-)\r\nT6\r\nT7\r\n";
    const std::string shop_heading = "\r\n\r\n\r\nSHOP MATERIAL\r\n\r\n\r\n\r\n";
    const std::string field_heading_i = "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nFIELD MATERIAL\r\n\r\n\r\n\r\n";
    const std::string field_heading_t =
        "(-)\r\n(-)\r\n(-)\r\n(-)\r\n(-)\r\n(-)\r\n(-)\r\n(-)\r\n(-)\r\n(-)\r\nFIELD MATERIAL\r\n(-)\r\n(-)\r\n(-)\r\n";
    struct {
        const char* name;
        std::string parts_txt;
    } cases[] = {
        {"field parts all skipped", record_line(shop) + record_line(skipped_field)},
        {"shop parts all skipped", record_line(skipped_field) + record_line(skipped_shop) + record_line(field)},
    };
    for (const auto& c : cases)
        for (const char* mode : {"I", "T"}) {
            SCOPED_TRACE(std::string(c.name) + ", mode " + mode);
            scratch_dir dir;
            write_file(dir.at("parts.txt"), c.parts_txt);
            EXPECT_EQ(run_command(matlist_command(std::string(" ") + mode), dir.path.string()), 0);
            EXPECT_EQ(read_file(dir.at("quant.in")),
                      shop_heading + line + (mode[0] == 'T' ? field_heading_t : field_heading_i));
            EXPECT_EQ(read_file(dir.at("mark.in")), "1\r\n1.000000\r\n1.000000\r\n");
        }
}

// A parts.txt that begins with a UTF-8 byte-order mark, as editors on Windows write,
// is read as if the mark were not there: the same lists, and no warning. The bytes
// elsewhere are text as any other.
TEST(Program, AByteOrderMarkIsNoPart) {
    const std::string mark = "\xEF\xBB\xBF";
    record_fields long_description;
    long_description.description = std::string(78, 'D');
    const struct {
        std::string with_mark, without;
        const char* err;
    } cases[] = {
        {mark + small_job(), small_job(), ""},
        {mark, "", ""},
        {mark + small_job() + record_line(long_description), small_job() + record_line(long_description),
         "parts.txt:4: description longer than 77 characters, cut\n"},
    };
    for (const auto& c : cases)
        for (const char* mode : {" I", " T"}) {
            scratch_dir with, without;
            write_file(with.at("parts.txt"), c.with_mark);
            write_file(without.at("parts.txt"), c.without);
            std::string err;
            EXPECT_EQ(run_command(matlist_command(mode), with.path.string(), nullptr, &err), 0);
            EXPECT_EQ(err, c.err);
            EXPECT_EQ(run_command(matlist_command(mode), without.path.string()), 0);
            for (const char* name : {"quant.in", "mark.in"})
                EXPECT_EQ(read_file(with.at(name)), read_file(without.at(name))) << name << mode;
        }
    // A mark that does not begin the file is text of the record it stands in.
    record_fields marked;
    marked.description = mark + "D";
    scratch_dir dir;
    write_file(dir.at("parts.txt"), record_line(record_fields{}) + record_line(marked));
    EXPECT_EQ(run_command(matlist_command(" I"), dir.path.string()), 0);
    EXPECT_EQ(read_file(dir.at("quant.in")),
              "1\r\n1\r\n4\r\nD\r\n(-)\r\nT6\r\nT7\r\n1\r\n2\r\n4\r\n" + mark + "D\r\n(-)\r\nT6\r\nT7\r\n");
}

// Damaged files of every kind end normally, in bounded time and memory.
TEST(Program, DamagedFilesEndNormally) {
    std::mt19937 rng(5);
    std::string junk(4 << 20, '\0');
    for (char& c : junk) c = char(rng());
    std::string bars_and_text;
    for (int i = 0; i < (1 << 20); ++i) bars_and_text += "ab|";
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"binary junk", junk},
        {"NUL bytes", std::string(1 << 20, '\0')},
        {"one line of four megabytes", std::string(4 << 20, 'a')},
        {"megabyte fields", "~" + std::string(1 << 20, '7') + "|~~" + std::string(1 << 20, 'b') + "|~~K|~~B|~~G|~~" +
                                std::string(1 << 20, '9') + "|~~C|~1,2~~D|~~S~\r\n"},
        {"short fields and bars", bars_and_text},
        {"only separators", std::string(1 << 20, '|')},
        {"only blanks and line breaks", std::string(1 << 20, '\n') + std::string(1 << 20, ' ') + "\r\n\r\n"},
        {"a Ctrl-Z ends the file", "\x1a" + junk},
    };
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::string limit = "";  // the sanitizer's shadow memory needs a large address space
#else
    const std::string limit = "ulimit -v 1000000; ";
#endif
    for (const auto& c : cases) {
        scratch_dir dir;
        write_file(dir.at("parts.txt"), c.bytes);
        for (const char* m : {" I", " T"}) {
            EXPECT_EQ(run_command(limit + matlist_command(m) + " 2>/dev/null", dir.path.string()), 0)
                << c.name << m;
            EXPECT_TRUE(fs::exists(dir.path / "quant.in")) << c.name;
            EXPECT_TRUE(fs::exists(dir.path / "mark.in")) << c.name;
        }
    }
}

}  // namespace
