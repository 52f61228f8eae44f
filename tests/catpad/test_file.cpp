// The file prompt, the load and the save: names, messages, backups, and files kept whole.
#include "session.h"

#include "console.h"
#include "dos_testing.h"
#include "dosfs.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

const std::string not_found = "File not found -- reenter or type 'Quit' to teminate";
const std::string to_end = "{PgDn}{PgDn}";  // from the first data line of the example past its last

class File : public testing::Test {
protected:
    scratch_dir dir;
    cwd_guard cwd{dir.path};
    void TearDown() override { dos_clear_faults(); }
    void put(const std::string& name, const std::string& text) { write_file(dir.at(name), crlf(text)); }
    std::string get(const std::string& name) { return read_file(dir.at(name)); }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(File, QuitInAnyCaseEndsTheProgram) {
    for (std::string name : {"QUIT", "quit", "Quit", "qUiT", "QUITE.CAT", "quit.cat"}) {
        put("QUITE.CAT", example_catalog);
        put("QUIT.CAT", example_catalog);
        EXPECT_TRUE(run_catpad(name + "{Enter}")) << name;
        EXPECT_EQ(con_script_state().keys_used, con_script_state().keys_total);
        EXPECT_EQ(get("QUITE.CAT"), crlf(example_catalog));
        EXPECT_EQ(names(), (std::vector<std::string>{"QUIT.CAT", "QUITE.CAT"})) << name;
    }
}

TEST_F(File, NotFoundAsksAgainWithTheNameOffered) {
    ASSERT_FALSE(run_catpad("nofile.cat{Enter}"));
    EXPECT_EQ(row(2), row_with({{23, "File Name: "}, {34, "NOFILE.CAT"}})) << con_dump();
    EXPECT_EQ(row(24), row_with({{2, not_found}})) << con_dump();
    EXPECT_EQ(attr_at(2, 24), error_attr);
    EXPECT_EQ(attr_at(34, 2), intense_attr);
    EXPECT_EQ(con_bell_count(), 1);
    EXPECT_EQ(con_cursor_col(), 34);
    EXPECT_EQ(con_cursor_row(), 2);
    EXPECT_EQ(row(25), row_with({{2, "Type in the name of the file to edit -- enter 'Quit' to terminate"}}));
}

TEST_F(File, EmptyFirstNameIsNotFound) {
    ASSERT_FALSE(run_catpad("{Enter}"));
    EXPECT_EQ(row(24), row_with({{2, not_found}})) << con_dump();
    EXPECT_EQ(con_bell_count(), 1);
}

// A shorter name typed over the one offered shows the name taken, not a mix of the two.
TEST_F(File, NameTakenReplacesOfferedName) {
    put("A.CAT", example_catalog);
    ASSERT_FALSE(run_catpad("longername.cat{Enter}a.cat{Enter}"));
    EXPECT_EQ(row(2), row_with({{23, "File Name: "}, {34, "A.CAT"}})) << con_dump();
    EXPECT_EQ(row(24), "") << con_dump();
    EXPECT_EQ(row(23), row_with({{5, "(KEY1 10 \"two words\" 3.5 )"}})) << con_dump();
}

// A directory exists but cannot be edited: a red message, the bell, and the prompt again.
TEST_F(File, DirectoryCannotBeOpened) {
    fs::create_directory(dir.at("SUB.CAT"));
    ASSERT_FALSE(run_catpad("sub.cat{Enter}"));
    EXPECT_EQ(row(24), row_with({{2, "Cannot open SUB.CAT -- reenter or type 'Quit'"}})) << con_dump();
    EXPECT_EQ(attr_at(2, 24), error_attr);
    EXPECT_EQ(con_bell_count(), 1);
    EXPECT_EQ(con_cursor_col(), 34);
    EXPECT_EQ(con_cursor_row(), 2);
    put("B.CAT", example_catalog);
    ASSERT_FALSE(run_catpad("sub.cat{Enter}b.cat{Enter}"));
    EXPECT_EQ(row(24), "") << con_dump();
    EXPECT_EQ(row(23), row_with({{5, "(KEY1 10 \"two words\" 3.5 )"}})) << con_dump();
}

TEST_F(File, NameBoundedTo34) {
    ASSERT_FALSE(run_catpad(std::string(40, 'n') + "{Enter}"));
    EXPECT_EQ(row(2), row_with({{23, "File Name: "}, {34, std::string(34, 'N')}})) << con_dump();
    EXPECT_EQ(con_bell_count(), 7);
}

// A lower-case name on disk is found, shown in upper case, and keeps its name on disk.
TEST_F(File, LowerCaseNames) {
    put("test.cat", example_catalog);
    ASSERT_FALSE(run_catpad("Test.Cat{Enter}{Esc}11{Enter}" + to_end));
    EXPECT_EQ(row(2), row_with({{23, "File Name: "}, {34, "TEST.CAT"}})) << con_dump();
    std::string edited = example_catalog;
    edited.replace(edited.find("10"), 2, "11");
    std::vector<std::string> listed = names();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1], "test.cat");
    EXPECT_TRUE(listed[0] == "TEST.BAK" || listed[0] == "test.bak") << listed[0];
    EXPECT_EQ(get("test.cat"), crlf(edited));
    EXPECT_EQ(get(listed[0]), crlf(example_catalog));
}

// A walk that changes nothing writes nothing: the file (the very same file, not a copy)
// and its old backup stay as they were, whatever the file holds, also when it is opened
// again.
TEST_F(File, UnchangedFileIsNotWritten) {
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"catalog", crlf(example_catalog)},
        {"binary with Ctrl-Z", std::string("MZ\x90\x00\x03\r\n(K 1 )\r\n\x1a\x00\xff(END)\r\nrest", 29)},
        {"Ctrl-Z before the data lines", crlf("a\nb\nc\nCATALOG d\n\x1a(K 1 )\n(L 2 )\n(END)\n")},
        {"program text", "(defun c:elbow ()\n  (setq a 1)\n  (princ \"END\")\n)\n"},
        {"text after the end line", crlf("a\nb\nc\nCATALOG d\n(K 1 )\n(END) remark\nmore\n")},
    };
    for (auto& c : cases) {
        for (const auto& e : fs::directory_iterator(dir.path)) fs::remove(e.path());
        write_file(dir.at("T.CAT"), c.bytes);
        put("T.BAK", "an older backup\n");
        struct stat before {};
        ASSERT_EQ(stat(dir.at("T.CAT").c_str(), &before), 0);
        for (int run = 0; run < 2; ++run) {
            // Past the end of any of the files, to the quit question and the file prompt again.
            ASSERT_FALSE(run_catpad("t.cat{Enter}" + to_end + to_end + to_end)) << c.name;
        }
        struct stat after {};
        ASSERT_EQ(stat(dir.at("T.CAT").c_str(), &after), 0);
        EXPECT_EQ(get("T.CAT"), c.bytes) << c.name;
        EXPECT_EQ(get("T.BAK"), crlf("an older backup\n")) << c.name;
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << c.name;
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << c.name;
        EXPECT_EQ(names(), (std::vector<std::string>{"T.BAK", "T.CAT"})) << c.name;
    }
}

// A value typed back to what it was is no change either.
TEST_F(File, EditBackToTheOldValueIsNotWritten) {
    put("T.CAT", example_catalog);
    ASSERT_FALSE(run_catpad("t.cat{Enter}{Esc}11{Enter}{Esc}10{Enter}" + to_end));
    EXPECT_EQ(get("T.CAT"), crlf(example_catalog));
    EXPECT_EQ(names(), (std::vector<std::string>{"T.CAT"}));
}

TEST_F(File, BackupNameOfANameWithoutExtension) {
    put("PLAIN", example_catalog);
    ASSERT_FALSE(run_catpad("plain{Enter}{Esc}5{Enter}" + to_end));
    EXPECT_EQ(names(), (std::vector<std::string>{"PLAIN", "PLAIN.BAK"}));
}

// A file named as its own backup is saved with no backup left.
TEST_F(File, BakFileHasNoBackup) {
    put("OLD.BAK", example_catalog);
    ASSERT_FALSE(run_catpad("old.bak{Enter}{Esc}5{Enter}" + to_end));
    std::string edited = example_catalog;
    edited.replace(edited.find("10"), 2, "5");
    EXPECT_EQ(names(), (std::vector<std::string>{"OLD.BAK"}));
    EXPECT_EQ(get("OLD.BAK"), crlf(edited));
}

TEST_F(File, LastNameOfferedAndTakenByEnter) {
    put("T.CAT", example_catalog);
    ASSERT_FALSE(run_catpad("t.cat{Enter}" + to_end + "n"));
    EXPECT_EQ(row(2), row_with({{23, "File Name: "}, {34, "T.CAT"}})) << con_dump();
    ASSERT_FALSE(run_catpad("t.cat{Enter}" + to_end + "n{Enter}"));
    EXPECT_EQ(row(23), row_with({{5, "(KEY1 10 \"two words\" 3.5 )"}})) << con_dump();
    EXPECT_EQ(row(4), row_with({{12, "Layer Name: layer name"}})) << con_dump();
    // The field cursor keeps its number into the next file.
    ASSERT_FALSE(run_catpad("t.cat{Enter}{Down}" + to_end + "n{Enter}"));
    EXPECT_EQ(attr_at(25, 11), intense_attr) << con_dump();
    EXPECT_EQ(attr_at(25, 10), regular_attr) << con_dump();
}

// Every run starts afresh: nothing of an earlier run is offered or kept.
TEST_F(File, EachRunStartsAfresh) {
    put("T.CAT", example_catalog);
    ASSERT_FALSE(run_catpad("t.cat{Enter}{Down}{Down}" + to_end + "n"));
    ASSERT_FALSE(run_catpad("t.cat{Enter}"));
    EXPECT_EQ(attr_at(25, 10), intense_attr) << con_dump();
    ASSERT_FALSE(run_catpad(""));
    EXPECT_EQ(row(2), row_with({{23, "File Name: "}})) << con_dump();
}

const std::string save_choices = "R: Retry   A: Another Name   G: Give Up";

// The save never loses the file: when it fails, the file and its backup stay as they
// were, row 24 says why in red, with the bell, and the user may try again, save under
// another name or give up; the edits are kept until then.
TEST_F(File, FailedSaveKeepsFileAndBackup) {
    struct {
        const char* name;
        dos_fault fault;
        long after;
        const char* reason;
    } cases[] = {
        {"create", dos_fault::open_write, 0, "Permission denied"},
        {"write at once", dos_fault::write, 0, "No space left on device"},
        {"write midway", dos_fault::write, 100, "No space left on device"},
        {"rename", dos_fault::rename, 0, ""},
    };
    std::string edited = example_catalog;
    edited.replace(edited.find("10"), 2, "77");
    for (auto& c : cases) {
        std::string keys = "t.cat{Enter}{Esc}77{Enter}" + to_end;
        auto fail_at_save = [&](std::size_t used) {
            if (used == con_keys(keys).size() - 1) dos_inject_fault(c.fault, c.after);
        };
        // Given up: nothing written, the message stays beside the quit question.
        put("T.CAT", example_catalog);
        put("T.BAK", "an older backup\n");
        ASSERT_FALSE(run_catpad(keys + "x{Down}g", fail_at_save)) << c.name;
        dos_clear_faults();
        EXPECT_EQ(get("T.CAT"), crlf(example_catalog)) << c.name;
        EXPECT_EQ(get("T.BAK"), crlf("an older backup\n")) << c.name;
        EXPECT_EQ(names(), (std::vector<std::string>{"T.BAK", "T.CAT"})) << c.name;
        std::string message = row(24);
        EXPECT_EQ(message.substr(0, 19), " Cannot save T.CAT:") << c.name << "\n" << con_dump();
        if (*c.reason) {
            EXPECT_EQ(message, row_with({{2, std::string("Cannot save T.CAT: ") + c.reason}})) << c.name;
        }
        EXPECT_EQ(attr_at(2, 24), error_attr) << c.name;
        // The bell for the message, and for each key that is none of the choices.
        EXPECT_EQ(con_bell_count(), 3) << c.name;
        EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << c.name << "\n" << con_dump();

        // Asked what to do, with the edits still held.
        put("T.CAT", example_catalog);
        ASSERT_FALSE(run_catpad(keys, fail_at_save)) << c.name;
        EXPECT_EQ(row(25), row_with({{2, save_choices}})) << c.name << "\n" << con_dump();
        EXPECT_EQ(attr_at(2, 25), intense_attr);
        // A retry that fails again asks again; one that succeeds saves the edits.
        ASSERT_FALSE(run_catpad(keys + "r", fail_at_save)) << c.name;
        EXPECT_EQ(con_bell_count(), 2) << c.name;
        EXPECT_EQ(row(25), row_with({{2, save_choices}})) << c.name << "\n" << con_dump();
        ASSERT_FALSE(run_catpad(keys + "r", [&](std::size_t used) {
            fail_at_save(used);
            if (used == con_keys(keys).size()) dos_clear_faults();
        })) << c.name;
        EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << c.name << "\n" << con_dump();
        EXPECT_EQ(row(24), "") << c.name << "\n" << con_dump();
        EXPECT_EQ(get("T.CAT"), crlf(edited)) << c.name;
        EXPECT_EQ(get("T.BAK"), crlf(example_catalog)) << c.name;
        dos_clear_faults();
    }
}

// Saved under another name after a failure: that file gets the edits, the file named
// first stays as it was.
TEST_F(File, FailedSaveUnderAnotherName) {
    put("T.CAT", example_catalog);
    std::string keys = "t.cat{Enter}{Esc}77{Enter}" + to_end;
    std::string edited = example_catalog;
    edited.replace(edited.find("10"), 2, "77");
    ASSERT_FALSE(run_catpad(keys + "a", [&](std::size_t used) {
        if (used == con_keys(keys).size() - 1) dos_inject_fault(dos_fault::write, 0);
        if (used == con_keys(keys).size()) dos_clear_faults();
    }));
    EXPECT_EQ(row(25), row_with({{2, "Save as: "}})) << con_dump();
    EXPECT_EQ(con_cursor_col(), 11);
    EXPECT_EQ(con_cursor_row(), 25);
    ASSERT_FALSE(run_catpad(keys + "a{Esc}", [&](std::size_t used) {
        if (used == con_keys(keys).size() - 1) dos_inject_fault(dos_fault::write, 0);
        if (used == con_keys(keys).size()) dos_clear_faults();
    }));
    EXPECT_EQ(row(25), row_with({{2, save_choices}})) << con_dump();
    ASSERT_FALSE(run_catpad(keys + "anew.cat{Enter}n", [&](std::size_t used) {
        if (used == con_keys(keys).size() - 1) dos_inject_fault(dos_fault::write, 0);
        if (used == con_keys(keys).size()) dos_clear_faults();
    }));
    EXPECT_EQ(get("T.CAT"), crlf(example_catalog));
    EXPECT_EQ(get("NEW.CAT"), crlf(edited));
    EXPECT_EQ(names(), (std::vector<std::string>{"NEW.CAT", "T.CAT"}));
    // The next prompt offers the name saved.
    EXPECT_EQ(row(2), row_with({{23, "File Name: "}, {34, "NEW.CAT"}})) << con_dump();
}

// A file that cannot be saved is still loaded and walked, and row 24 says at once, in
// red, that it cannot be saved.
TEST_F(File, ReadOnlyFileIsWalkedWithAWarning) {
    put("T.CAT", example_catalog);
    dos_inject_fault(dos_fault::open_write, 0);
    ASSERT_FALSE(run_catpad("t.cat{Enter}"));
    EXPECT_EQ(row(24), row_with({{2, "T.CAT is read-only: Permission denied"}})) << con_dump();
    EXPECT_EQ(attr_at(2, 24), error_attr);
    EXPECT_EQ(row(23), row_with({{5, "(KEY1 10 \"two words\" 3.5 )"}})) << con_dump();
    EXPECT_EQ(row(25), row_with({{2, walk_prompt}})) << con_dump();
    EXPECT_EQ(con_bell_count(), 0);
    // It stays while the file is walked; a save then fails and asks what to do.
    ASSERT_FALSE(run_catpad("t.cat{Enter}{Esc}5{Enter}{PgDn}"));
    EXPECT_EQ(row(24), row_with({{2, "T.CAT is read-only: Permission denied"}})) << con_dump();
    ASSERT_FALSE(run_catpad("t.cat{Enter}{Esc}5{Enter}" + to_end));
    EXPECT_EQ(row(24), row_with({{2, "Cannot save T.CAT: Permission denied"}})) << con_dump();
    EXPECT_EQ(row(25), row_with({{2, save_choices}})) << con_dump();
    dos_clear_faults();
    EXPECT_EQ(get("T.CAT"), crlf(example_catalog));
    EXPECT_EQ(names(), (std::vector<std::string>{"T.CAT"}));
}

// A file that cannot be read is neither walked nor saved.
TEST_F(File, FailedLoadLeavesTheFile) {
    put("T.CAT", example_catalog);
    dos_inject_fault(dos_fault::read, 0);
    ASSERT_FALSE(run_catpad("t.cat{Enter}"));
    dos_clear_faults();
    EXPECT_EQ(row(24), row_with({{2, "Cannot read T.CAT"}})) << con_dump();
    EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
    EXPECT_EQ(get("T.CAT"), crlf(example_catalog));
    EXPECT_EQ(names(), (std::vector<std::string>{"T.CAT"}));
}

// A break during the walk ends the program and leaves the file as it was; with unsaved
// edits it asks first, and any answer but Y goes back to the walk as it was.
TEST_F(File, BreakEndsWithoutSaving) {
    put("T.CAT", example_catalog);
    EXPECT_TRUE(run_catpad("t.cat{Enter}{Break}{PgDn}"));
    EXPECT_EQ(get("T.CAT"), crlf(example_catalog));
    EXPECT_EQ(names(), (std::vector<std::string>{"T.CAT"}));

    ASSERT_FALSE(run_catpad("t.cat{Enter}{Esc}9{Enter}{Break}"));
    EXPECT_EQ(row(24), row_with({{2, "Leave T.CAT without saving (Y/N)?"}})) << con_dump();
    EXPECT_EQ(attr_at(2, 24), intense_attr);
    EXPECT_TRUE(run_catpad("t.cat{Enter}{Esc}9{Enter}{Break}y{PgDn}"));
    EXPECT_EQ(get("T.CAT"), crlf(example_catalog));
    EXPECT_EQ(names(), (std::vector<std::string>{"T.CAT"}));

    std::vector<unsigned char> before;
    ASSERT_FALSE(run_catpad("t.cat{Enter}{Esc}9{Enter}{Break}n", [&](std::size_t used) {
        if (used == 9) con_save_rect(1, 1, screen_width, screen_height, before);
    }));
    std::vector<unsigned char> after;
    con_save_rect(1, 1, screen_width, screen_height, after);
    EXPECT_EQ(after, before) << con_dump();
    ASSERT_FALSE(run_catpad("t.cat{Enter}{Esc}9{Enter}{Break}n" + to_end));
    std::string edited = example_catalog;
    edited.replace(edited.find("10"), 2, "9");
    EXPECT_EQ(get("T.CAT"), crlf(edited));
}

/* ---- Files kept whole ---- */

struct whole_case {
    const char* name;
    std::string bytes;  // the file on disk
    std::string keys;   // after the name, to the quit question
    std::string saved;  // the file saved
};
// A case prints as its name (in the test listing and in failure messages), not as
// the bytes of the struct.
void PrintTo(const whole_case& c, std::ostream* os) { *os << c.name; }

class Whole : public File, public testing::WithParamInterface<whole_case> {};

TEST_P(Whole, Saved) {
    const whole_case& c = GetParam();
    write_file(dir.at("W.CAT"), c.bytes);
    ASSERT_FALSE(run_catpad("w.cat{Enter}" + c.keys));
    EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
    EXPECT_EQ(get("W.CAT"), c.saved);
    EXPECT_EQ(get("W.BAK"), c.bytes);
}

std::string many_lines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "NOTE line " + std::to_string(i) + "\r\n";
    return text;
}

const std::string header = crlf("lay\nshort\nlong\nunits\nCATALOG c\nPARM=a\n");
// Field 1 of the first data line from 1 to 2, then on past the line.
const std::string edit_first = "{Esc}2{Enter}{PgDn}";

INSTANTIATE_TEST_SUITE_P(
    Files, Whole,
    testing::Values(
        // What follows the end line, and the end line itself, are written back as they were.
        whole_case{"EndLineAndAfterKept", header + "(K 1 )\r\n(END) remark ) more\r\nafter\r\n", edit_first,
                   header + "(K 2 )\r\n(END) remark ) more\r\nafter\r\n"},
        whole_case{"EndLineWithoutLineEnd", header + "(K 1 )\r\n(END)x", edit_first, header + "(K 2 )\r\n(END)x"},
        whole_case{"CtrlZAndAfterKept", header + "(K 1 )\r\n(END)\r\n\x1a" "garbage", edit_first,
                   header + "(K 2 )\r\n(END)\r\n\x1a" "garbage"},
        whole_case{"CtrlZBeforeTheEndLine", header + "(K 1 )\r\n(L 2 )\r\n\x1a(M 3 )\r\n(END)\r\n", edit_first,
                   header + "(K 2 )\r\n(L 2 )\r\n\x1a(M 3 )\r\n(END)\r\n"},
        // A data line with END in a field is no end line: nothing after it is lost.
        whole_case{"EndInADataLine", header + "(K END )\r\n(L 2 )\r\n(END)\r\n", edit_first + "{PgDn}",
                   header + "(K 2 )\r\n(L 2 )\r\n(END)\r\n"},
        whole_case{"EndInANote", header + "NOTE (see END)\r\n(K 1 )\r\n(END)\r\n", edit_first,
                   header + "NOTE (see END)\r\n(K 2 )\r\n(END)\r\n"},
        whole_case{"EndMarkInLowerCase", header + "(K 1 )\r\n(end) END\r\nafter\r\n", edit_first,
                   header + "(K 2 )\r\n(end) END\r\nafter\r\n"},
        // No line limit: a file of many lines is written back whole.
        whole_case{"MoreThan300Lines", header + many_lines(400) + "(K 1 )\r\n" + many_lines(100) + "(END)\r\n",
                   edit_first, header + many_lines(400) + "(K 2 )\r\n" + many_lines(100) + "(END)\r\n"},
        // Lines longer than a slot go on in the next one and come back whole.
        whole_case{"LongLine", header + "NOTE " + std::string(600, 'n') + "\r\n(K 1 )\r\n(END)\r\n", edit_first,
                   header + "NOTE " + std::string(600, 'n') + "\r\n(K 2 )\r\n(END)\r\n"},
        // A data line longer than a slot cannot be edited (the bell), but a line after it can.
        whole_case{"LongDataLine", header + "(K 1 " + std::string(300, 'd') + " )\r\n(L 1 )\r\n(END)\r\n",
                   edit_first + "{Esc}2{Enter}{PgDn}",
                   header + "(K 1 " + std::string(300, 'd') + " )\r\n(L 2 )\r\n(END)\r\n"},
        // Without an end line the last line stands in its place and is written back.
        whole_case{"NoEndLine", header + "(K 1 )\r\n(L 2 )\r\nlast", edit_first + "{PgDn}",
                   header + "(K 2 )\r\n(L 2 )\r\nlast"},
        // Lines not edited keep every byte, carriage returns inside them too; the edited
        // line is written as it is held.
        whole_case{"LoneCarriageReturns", header + "NOTE a\rb\r\n(K 1\r2 )\r\n(END)\r\n", edit_first,
                   header + "NOTE a\rb\r\n(K 2 )\r\n(END)\r\n"},
        // Each line keeps its own line end, the edited one too.
        whole_case{"LfOnlyLinesKeepTheirLineEnds", "lay\nshort\nlong\nunits\nCATALOG c\n(K 1 )\n(END)\n", edit_first,
                   "lay\nshort\nlong\nunits\nCATALOG c\n(K 2 )\n(END)\n"},
        whole_case{"MixedLineEnds", header + "(K 1 )\n(L 1 )\r\n(END)\n", edit_first + "{Esc}3{Enter}{PgDn}",
                   header + "(K 2 )\n(L 3 )\r\n(END)\n"},
        whole_case{"SecondLineOnly", header + "(K 1 )\r\n(L 1 )\r\n(END)\r\n", "{PgDn}{Esc}3{Enter}{PgDn}",
                   header + "(K 1 )\r\n(L 3 )\r\n(END)\r\n"}),
    [](const testing::TestParamInfo<whole_case>& param_info) { return param_info.param.name; });

}  // namespace
