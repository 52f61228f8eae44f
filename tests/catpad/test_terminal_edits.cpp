// Edits as a user makes them in a real terminal (tmux at 80 x 25): a value that would
// change the words of its line is refused with the reason, a value longer than a field is
// refused with the limit, the fields of a wide catalog scroll, F2 saves at once, and an
// edit outlives a closed window, and a second editor of a catalog is told of the first.
#include "scratch.h"
#include "tmux.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class TerminalEdits : public testing::Test {
protected:
    scratch_dir dir;
    std::string example = read_file(source_path("examples/GATE150.CAT"));
    void SetUp() override { write_file(dir.at("GATE150.CAT"), example); }
    // catpad started on a catalog, waiting at its first data line.
    tmux_run open(const std::string& name = "gate150.cat") {
        tmux_run run = tmux_start({bin_path("catpad"), name}, dir.path.string());
        EXPECT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
        return run;
    }
    // Esc, the value typed, Enter.
    void type_value(const tmux_run& run, const std::string& value) {
        tmux_send_keys(run, {"Escape"});
        ASSERT_TRUE(tmux_wait_for_text(run, "Type in a new value")) << tmux_screen_text(tmux_capture(run));
        tmux_send_text(run, value);
        tmux_send_keys(run, {"Enter"});
    }
    // Ends the walk (PgDn to past the last data line) and the program.
    void walk_to_end_and_quit(const tmux_run& run) {
        for (int i = 0; i < 12; ++i) tmux_send_keys(run, {"NPage"});
        ASSERT_TRUE(tmux_wait_for_text(run, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(run));
        tmux_send_keys(run, {"y"});
        ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
        EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    }
    // What catpad --check finds in a file of the folder: nothing for a clean one.
    std::string check(const std::string& name) {
        std::string out;
        int status = run_command(shell_quote(bin_path("catpad")) + " --check " + shell_quote(name), dir.path.string(), &out);
        return std::to_string(status) + ":" + out;
    }
};

TEST_F(TerminalEdits, AValueStaysOneWord) {
    tmux_run run = open();
    for (int i = 0; i < 6; ++i) tmux_send_keys(run, {"Down"});
    type_value(run, "A 1002");
    ASSERT_TRUE(tmux_wait_for_text(run, "One word only: put a value with blanks in quotes"))
        << tmux_screen_text(tmux_capture(run));
    EXPECT_TRUE(tmux_wait_for_text(run, "    (GV2 2 150 7.00 15.25 40 \"GATE VALVE 2\" A-1002 )"));
    type_value(run, "\"A 1002\"");
    ASSERT_TRUE(tmux_wait_for_text(run, "    (GV2 2 150 7.00 15.25 40 \"GATE VALVE 2\" \"A 1002\" )"))
        << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_capture(run).row_text(24).find("One word"), std::string::npos);
    tmux_send_keys(run, {"Up"});
    type_value(run, "GATE VALVE 2 1/2\"");
    ASSERT_TRUE(tmux_wait_for_text(run, "One word only: no \" inside a value in quotes"))
        << tmux_screen_text(tmux_capture(run));
    walk_to_end_and_quit(run);
    std::string expected = example;
    expected.replace(expected.find(" A-1002 )"), 7, " \"A 1002\"");
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), expected);
    EXPECT_EQ(check("GATE150.CAT"), "0:");
}

TEST_F(TerminalEdits, AFullValueSaysItsLimit) {
    tmux_run run = open();
    for (int i = 0; i < 6; ++i) tmux_send_keys(run, {"Down"});
    tmux_send_keys(run, {"Escape"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in a new value")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, std::string(39, 'S'));
    ASSERT_TRUE(tmux_wait_for_text(run, std::string(39, 'S'))) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_capture(run).row_text(24).find("39 characters"), std::string::npos);
    tmux_send_text(run, "TT");
    ASSERT_TRUE(tmux_wait_for_text(run, " 39 characters at most")) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_capture(run).at(2, 24).attr, 4);
    tmux_send_keys(run, {"BSpace"});
    tmux_send_text(run, "U");
    tmux_send_keys(run, {"Enter"});
    const std::string value = std::string(38, 'S') + "U";
    ASSERT_TRUE(tmux_wait_for_text(run, "PARM7: Stock code     " + value)) << tmux_screen_text(tmux_capture(run));
    EXPECT_TRUE(tmux_wait_for_text(run, "\"GATE VALVE 2\" " + value.substr(0, 30))) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_capture(run).row_text(24).find("39 characters"), std::string::npos);
    walk_to_end_and_quit(run);
    std::string expected = example;
    expected.replace(expected.find(" A-1002 )"), 7, " " + value);
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), expected);
    EXPECT_EQ(check("GATE150.CAT"), "0:");
}

// A catalog of 20 parameters: Down goes on past field 13 to field 20, the rows scroll with
// the names, the marks say more fields lie above or below, and field 20 is edited and
// saved like any other.
TEST_F(TerminalEdits, EveryFieldOfAWideCatalog) {
    std::string text = "WIDE\r\ns\r\nd\r\nu\r\nCATALOG wide\r\n";
    std::string first = "(W1", second = "(W2";
    for (int i = 1; i <= 20; ++i) {
        text += "PARM=p" + std::to_string(i) + "\r\n";
        first += " " + std::to_string(i);
        second += " " + std::to_string(100 + i);
    }
    text += first + " )\r\n" + second + " )\r\n(END)\r\n";
    write_file(dir.at("WIDE.CAT"), text);
    tmux_run run = open("wide.cat");
    tmux_screen screen = tmux_capture(run);
    EXPECT_EQ(screen.at(1, 10).ch, " ");
    EXPECT_EQ(screen.at(1, 22).ch, "\u2193") << tmux_screen_text(screen);
    for (int i = 0; i < 19; ++i) tmux_send_keys(run, {"Down"});
    ASSERT_TRUE(tmux_wait_for_text(run, "  PARM20: p20           20")) << tmux_screen_text(tmux_capture(run));
    screen = tmux_capture(run);
    EXPECT_EQ(screen.row_text(10).substr(0, 3 + 10), "\u2191 PARM8: p8") << tmux_screen_text(screen);
    EXPECT_EQ(screen.at(1, 22).ch, " ");
    EXPECT_EQ(screen.cursor_row, 22);
    type_value(run, "77");
    ASSERT_TRUE(tmux_wait_for_text(run, " 19 77 )")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "  PARM20: p20           120")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    std::string expected = text;
    expected.replace(expected.find(" 20 )"), 5, " 77 )");
    EXPECT_EQ(read_file(dir.at("WIDE.CAT")), expected);
    EXPECT_EQ(check("WIDE.CAT"), "0:");
}

TEST_F(TerminalEdits, F2SavesNow) {
    tmux_run run = open();
    type_value(run, "9");
    ASSERT_TRUE(tmux_wait_for_text(run, "    (GV2 9 150")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"F2"});
    ASSERT_TRUE(tmux_wait_for_text(run, " Saved GATE150.CAT")) << tmux_screen_text(tmux_capture(run));
    std::string saved = example;
    saved.replace(saved.find("(GV2 2 "), 7, "(GV2 9 ");
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), saved);
    EXPECT_EQ(read_file(dir.at("GATE150.BAK")), example);
    EXPECT_TRUE(tmux_wait_for_text(run, "    (GV2 9 150")) << tmux_screen_text(tmux_capture(run));
    walk_to_end_and_quit(run);
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), saved);
    EXPECT_EQ(read_file(dir.at("GATE150.BAK")), example);
    EXPECT_EQ(check("GATE150.CAT"), "0:");
}

// The window closed, a hang-up or a kill with an edit unsaved: the edit is in the recovery
// file, and the next catpad restores it at R and saves it at the walk's end.
TEST_F(TerminalEdits, EditsSurviveAClosedWindow) {
    enum class ending { window_closed, hang_up, terminated };
    for (ending how : {ending::window_closed, ending::hang_up, ending::terminated}) {
        write_file(dir.at("GATE150.CAT"), example);
        std::string edited = example;
        edited.replace(edited.find("(GV2 2 "), 7, "(GV2 9 ");
        {
            tmux_run run = open();
            type_value(run, "9");
            ASSERT_TRUE(tmux_wait_for_text(run, "    (GV2 9 150")) << tmux_screen_text(tmux_capture(run));
            const int pid = tmux_program_pid(run);
            ASSERT_GT(pid, 0);
            if (how == ending::window_closed)
                tmux_close_terminal(run);
            else
                ASSERT_EQ(kill(pid, how == ending::hang_up ? SIGHUP : SIGTERM), 0);
            for (int i = 0; i < 500 && kill(pid, 0) == 0; ++i) usleep(10000);
            ASSERT_NE(kill(pid, 0), 0) << "catpad still runs";
        }
        ASSERT_EQ(read_file(dir.at("GATE150.CAT.RCV")), edited) << static_cast<int>(how);
        EXPECT_EQ(read_file(dir.at("GATE150.CAT")), example);
        tmux_run run = tmux_start({bin_path("catpad"), "gate150.cat"}, dir.path.string());
        ASSERT_TRUE(tmux_wait_for_text(run, "Unsaved edits of GATE150.CAT from ")) << tmux_screen_text(tmux_capture(run));
        EXPECT_TRUE(tmux_wait_for_text(run, " are kept: R Restore  D Discard")) << tmux_screen_text(tmux_capture(run));
        tmux_send_keys(run, {"r"});
        ASSERT_TRUE(tmux_wait_for_text(run, "    (GV2 9 150")) << tmux_screen_text(tmux_capture(run));
        walk_to_end_and_quit(run);
        EXPECT_EQ(read_file(dir.at("GATE150.CAT")), edited);
        EXPECT_FALSE(std::filesystem::exists(dir.at("GATE150.CAT.RCV")));
        EXPECT_EQ(check("GATE150.CAT"), "0:");
    }
}

// Two catpads on one catalog: the second is told who holds it, walks it, and may not
// save it; the first saves as ever.
TEST_F(TerminalEdits, TwoEditorsOfOneCatalog) {
    tmux_run first = open();
    const int first_pid = tmux_program_pid(first);
    ASSERT_GT(first_pid, 0);
    tmux_run second = open();
    ASSERT_TRUE(tmux_wait_for_text(second, "GATE150.CAT is being edited by another catpad (process " +
                                               std::to_string(first_pid) + ")"))
        << tmux_screen_text(tmux_capture(second));
    EXPECT_EQ(tmux_capture(second).at(2, 24).attr, 4);
    type_value(second, "8");
    ASSERT_TRUE(tmux_wait_for_text(second, "    (GV2 8 150")) << tmux_screen_text(tmux_capture(second));
    tmux_send_keys(second, {"F2"});
    ASSERT_TRUE(tmux_wait_for_text(second, "Cannot save GATE150.CAT: being edited by another catpad (process " +
                                               std::to_string(first_pid) + ")"))
        << tmux_screen_text(tmux_capture(second));
    tmux_send_keys(second, {"g"});
    ASSERT_TRUE(tmux_wait_for_text(second, ":Change Field")) << tmux_screen_text(tmux_capture(second));
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), example);
    EXPECT_FALSE(std::filesystem::exists(dir.at("GATE150.CAT.RCV")));
    tmux_send_keys(second, {"C-q"});
    ASSERT_TRUE(tmux_wait_for_text(second, "without saving")) << tmux_screen_text(tmux_capture(second));
    tmux_send_keys(second, {"y"});
    ASSERT_TRUE(tmux_wait_for_text(second, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(second));
    tmux_send_keys(second, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(second)) << tmux_screen_text(tmux_capture(second));

    type_value(first, "9");
    ASSERT_TRUE(tmux_wait_for_text(first, "    (GV2 9 150")) << tmux_screen_text(tmux_capture(first));
    walk_to_end_and_quit(first);
    std::string expected = example;
    expected.replace(expected.find("(GV2 2 "), 7, "(GV2 9 ");
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), expected);
    EXPECT_EQ(check("GATE150.CAT"), "0:");
}

}  // namespace
