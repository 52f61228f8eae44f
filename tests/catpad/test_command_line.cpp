// catpad's command line: a file name taken as the first input of the file prompt (in
// process against the scripted console, and the built program in tmux), and --help,
// --version and the usage errors of the built program.
#include "session.h"

#include "tmux.h"
#include "program.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

const std::string not_found = "File not found -- reenter or type 'Quit' to teminate";
const std::string typed_prompt = "Type in the name of the file to edit -- enter 'Quit' to terminate";

// Runs catpad with one command-line argument and the key script; true when it ended.
bool run_catpad_named(const std::string& name, const std::string& keys) {
    con_use_script(con_keys(keys));
    std::string arg0 = "catpad", arg1 = name;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    try {
        catpad_main(2, argv);
        return true;
    } catch (const program_ended&) {
        return true;
    } catch (const keys_exhausted&) {
        return false;
    }
}

class Named : public testing::Test {
protected:
    scratch_dir dir;
    cwd_guard cwd{dir.path};
    void put(const std::string& name, const std::string& text) { write_file(dir.at(name), crlf(text)); }
};

// The name is shown at the prompt, in upper case, and the file opens without a key.
TEST_F(Named, TheNameIsTakenAsTheFirstInput) {
    put("EX.CAT", example_catalog);
    ASSERT_FALSE(run_catpad_named("ex.cat", ""));
    EXPECT_EQ(row(2), row_with({{23, "File Name: "}, {34, "EX.CAT"}})) << con_dump();
    EXPECT_EQ(attr_at(34, 2), intense_attr);
    EXPECT_EQ(row(4), row_with({{12, "Layer Name: layer name"}})) << con_dump();
    EXPECT_EQ(row(23), row_with({{5, "(KEY1 10 \"two words\" 3.5 )"}})) << con_dump();
    EXPECT_EQ(row(25), row_with({{2, walk_prompt}}));
    EXPECT_EQ(con_bell_count(), 0);
}

// After the quit question the cycle goes on as for a typed name: the name is offered,
// and Enter alone takes it again.
TEST_F(Named, AfterTheQuitQuestionTheNameIsOffered) {
    put("EX.CAT", example_catalog);
    ASSERT_FALSE(run_catpad_named("ex.cat", "{PgDn}{PgDn}n"));
    EXPECT_EQ(row(2), row_with({{23, "File Name: "}, {34, "EX.CAT"}})) << con_dump();
    EXPECT_EQ(row(25), row_with({{2, typed_prompt}})) << con_dump();
    EXPECT_EQ(con_cursor_col(), 34);
    EXPECT_FALSE(fs::exists(dir.at("EX.BAK")));  // a walk without an edit writes nothing
    ASSERT_TRUE(run_catpad_named("ex.cat", "{PgDn}{PgDn}n{Enter}{PgDn}{PgDn}y"));
    EXPECT_EQ(con_script_state().keys_used, con_script_state().keys_total);
    EXPECT_EQ(read_file(dir.at("EX.CAT")), crlf(example_catalog));
}

// A name that is not found: the message and the bell, and the prompt asks again with the
// name offered, as for a typed one.
TEST_F(Named, ANameNotFoundAsksAgain) {
    ASSERT_FALSE(run_catpad_named("nofile.cat", ""));
    EXPECT_EQ(row(2), row_with({{23, "File Name: "}, {34, "NOFILE.CAT"}})) << con_dump();
    EXPECT_EQ(row(24), row_with({{2, not_found}})) << con_dump();
    EXPECT_EQ(attr_at(2, 24), error_attr);
    EXPECT_EQ(con_bell_count(), 1);
    EXPECT_EQ(con_cursor_col(), 34);
    EXPECT_EQ(row(25), row_with({{2, typed_prompt}}));
    put("EX.CAT", example_catalog);
    ASSERT_FALSE(run_catpad_named("nofile.cat", "ex.cat{Enter}"));
    EXPECT_EQ(row(24), "") << con_dump();
    EXPECT_EQ(row(23), row_with({{5, "(KEY1 10 \"two words\" 3.5 )"}})) << con_dump();
}

// "Quit" on the command line ends the program as typed at the prompt; a name with a
// folder opens the file there.
TEST_F(Named, QuitAndAFolder) {
    EXPECT_TRUE(run_catpad_named("quit", ""));
    fs::create_directory(dir.at("lib"));
    put("lib/EX.CAT", example_catalog);
    ASSERT_FALSE(run_catpad_named("lib/ex.cat", ""));
    EXPECT_EQ(row(2), row_with({{23, "File Name: "}, {34, "LIB/EX.CAT"}})) << con_dump();
    EXPECT_EQ(row(23), row_with({{5, "(KEY1 10 \"two words\" 3.5 )"}})) << con_dump();
}

// A name longer than the prompt's input takes (34 characters) is taken whole, as a
// path to a catalog often is; the next prompt offers it whole too.
TEST_F(Named, ANameLongerThanTheInputIsTakenWhole) {
    const std::string folder = "catalogs/valves/flanged/gate-class-150/library-2026";
    fs::create_directories(dir.at(folder));
    put(folder + "/EX.CAT", example_catalog);
    const std::string name = folder + "/ex.cat";
    ASSERT_GT(name.size(), 34u);
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_FALSE(run_catpad_named(name, "{PgDn}{PgDn}n"));
    EXPECT_EQ(row(2), row_with({{23, "File Name: "}, {34, upper.substr(0, 47)}})) << con_dump();
    EXPECT_EQ(row(3), upper.substr(47)) << con_dump();
    EXPECT_FALSE(fs::exists(dir.at(folder + "/EX.BAK")));  // a walk without an edit writes nothing
    ASSERT_TRUE(run_catpad_named(name, "{PgDn}{PgDn}n{Enter}{PgDn}{PgDn}y"));
    EXPECT_EQ(con_script_state().keys_used, con_script_state().keys_total);
}

/* ---- The built program ---- */

std::string catpad_command(const std::string& args) {
    return "timeout 20 " + shell_quote(bin_path("catpad")) + args + " </dev/null";
}

TEST(CatpadProgram, HelpShowsBothUses) {
    scratch_dir dir;
    std::string out, err;
    EXPECT_EQ(run_command("env -u TERM " + catpad_command(" --help"), dir.path.string(), &out, &err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out.rfind("Usage: catpad [FILE]\n       catpad --check FILE|FOLDER...\n", 0), 0u) << out;
    EXPECT_NE(out.find("FILE:LINE: message"), std::string::npos) << out;
    // Every key of the editor is listed, as the help window lists it.
    for (const char* key : {"PgDn", "F1", "F3", "Shift-F3", "Ctrl-G", "Ctrl-Home", "Ctrl-End", "Ctrl-U", "Ctrl-R", "Ctrl-Q"})
        EXPECT_NE(out.find("\n  " + std::string(key) + " "), std::string::npos) << key << "\n" << out;
    EXPECT_EQ(out.back(), '\n');
}

TEST(CatpadProgram, Version) {
    scratch_dir dir;
    std::string out;
    EXPECT_EQ(run_command(catpad_command(" --version"), dir.path.string(), &out), 0);
    EXPECT_EQ(out, "catpad " TALVEX_VERSION "\n");
}

// A usage error says what is wrong on the standard error stream, with the usage line,
// and touches no file.
TEST(CatpadProgram, UsageErrors) {
    struct {
        const char* args;
        const char* first_line;
    } cases[] = {
        {" --check", "catpad: --check needs the names of the files to check\n"},
        {" --edit", "catpad: unknown option --edit\n"},
        {" --help --version", "catpad: unknown option --help\n"},
        {" A.CAT B.CAT", "catpad: one file name at most (--check takes several)\n"},
    };
    for (const auto& c : cases) {
        scratch_dir dir;
        write_file(dir.at("A.CAT"), crlf(example_catalog));
        std::string out, err;
        EXPECT_EQ(run_command(catpad_command(c.args), dir.path.string(), &out, &err), 2) << c.args;
        EXPECT_EQ(out, "") << c.args;
        EXPECT_EQ(err, std::string(c.first_line) + "Usage: catpad [FILE] | --check FILE|FOLDER... | --help | --version\n")
            << c.args;
        EXPECT_FALSE(fs::exists(dir.at("A.BAK")));
    }
}

// In a real terminal: the file named on the command line opens at once.
TEST(CatpadProgram, OpensTheFileNamedInATerminal) {
    scratch_dir dir;
    const std::string example = read_file(source_path("examples/GATE150.CAT"));
    write_file(dir.at("GATE150.CAT"), example);
    tmux_run run = tmux_start({bin_path("catpad"), "gate150.cat"}, dir.path.string());
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    tmux_screen s = tmux_capture(run);
    EXPECT_EQ(s.row_text(2).substr(22, 22), "File Name: GATE150.CAT") << tmux_screen_text(s);
    EXPECT_NE(s.row_text(4).find("Layer Name: VALVE-GATE"), std::string::npos) << tmux_screen_text(s);
    for (int i = 0; i < 12; ++i) tmux_send_keys(run, {"NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), example);
}

}  // namespace
