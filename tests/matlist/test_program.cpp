// The program as the drafting side meets it: command line, exit codes, the standard
// error stream, and what happens to quant.in and mark.in when something goes wrong.
#include "dos_testing.h"
#include "dosfs.h"
#include "matlist_fixture.h"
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
    const char* arguments[] = {"", " ''", " I T", " i", " t", " X", " -I", " ' I'"};
    for (const char* args : arguments) {
        scratch_dir dir;
        write_file(dir.at("parts.txt"), small_job());
        write_file(dir.at("quant.in"), "old list");
        std::string out, err;
        EXPECT_EQ(run_command(matlist_command(args), dir.path.string(), &out, &err), 1) << args;
        EXPECT_EQ(err, "Error: mode switch required\n") << args;
        EXPECT_EQ(out, "");
        EXPECT_EQ(read_file(dir.at("quant.in")), "old list") << args;
        EXPECT_EQ(names_in(dir), (std::set<std::string>{"parts.txt", "quant.in"})) << args;
    }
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
        {dos_fault::rename, 0, "quant.in"},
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

// Text longer than its field is cut to the field's width, with one line per part and
// field; the rest of the record reads on normally.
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
              "matlist: part 2: class_code longer than 4 characters, cut\n"
              "matlist: part 2: text_a longer than 15 characters, cut\n"
              "matlist: part 2: measure longer than 17 characters, cut\n"
              "matlist: part 2: description longer than 77 characters, cut\n");
    EXPECT_EQ(read_file(dir.at("quant.in")),
              "1\r\n1\r\n4\r\nD\r\n(-)\r\nT6\r\nT7\r\n"
              "1\r\n2\r\n444444444444444\r\n" + std::string(77, 'D') + "\r\n120.0000000000000\r\nT6\r\nT7\r\n");
}

// A record that stops matching keeps what it read and the reading goes on at the
// character that did not match; the message gives the part and the offset in the file
// as it stands on the disk (CR LF counted as two bytes).
TEST(Program, RecordThatStopsMatching) {
    record_fields good, bad;
    bad.value_1 = "x";
    std::string first = record_line(good), second = record_line(bad);
    scratch_dir dir;
    write_file(dir.at("parts.txt"), first + second);
    std::size_t x_at = first.size() + second.find('x');
    std::string err;
    EXPECT_EQ(run_command(matlist_command(" I"), dir.path.string(), nullptr, &err), 0);
    // Part 3 begins at the 'x': its first field runs to the next bar, and the file
    // ends inside its second.
    EXPECT_EQ(err, "matlist: part 2 stops matching at byte " + std::to_string(x_at) +
                       "\n"
                       "matlist: part 3: class_code longer than 4 characters, cut\n"
                       "matlist: part 3 stops at the end of the file, byte " +
                       std::to_string(first.size() + second.size()) + "\n");
    // Parts 1 and 2 agree on everything but the texts after the stop.
    std::string mark = read_file(dir.at("mark.in"));
    EXPECT_EQ(std::count(mark.begin(), mark.end(), '\n'), 9);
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
#if defined(__SANITIZE_ADDRESS__)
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
