// The keys beyond the walk's own, as a real terminal (tmux at 80 x 25) sends them: F1,
// F3, Shift-F3, Ctrl-G, Ctrl-Home, Ctrl-End, Ctrl-U, Ctrl-R, Ctrl-Q, and Ctrl-C with
// unsaved edits; Ctrl-Z still suspends. Also a file that cannot be saved, and a break
// during the load of a large file.
#include "scratch.h"
#include "tmux.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Drives the real catpad binary in a tmux session and checks what it draws, how it ends and what
// it leaves on disk. gtest builds a new fixture for each test, so edits and stray files of one
// test cannot reach another. A test sends keys, waits for text that proves the program has acted
// on them, and only then captures the screen or sends keys that depend on it; a capture made too
// early would show the old screen. The free functions below turn a captured screen into strings to
// compare. The closing checks look at the exit status, the terminal modes against those before the
// start, and the directory against the untouched example.
class TerminalKeys : public testing::Test {
protected:
    scratch_dir dir;
    // Kept in memory as the reference: the tests that must leave the file alone compare its bytes
    // with this copy at the end.
    std::string example = read_file(source_path("examples/GATE150.CAT"));
    void SetUp() override { write_file(dir.at("GATE150.CAT"), example); }
    // Starts the program, names the example in lower case although the file on disk is in
    // capitals, and returns once the walk shows its key row. Words in argv go in front of the
    // binary, so a wrapper such as setpriv can start it. The checks are EXPECT because gtest's
    // ASSERT returns without a value, which does not compile in a function that returns the run.
    tmux_run open(const std::vector<std::string>& argv = {}) {
        std::vector<std::string> command = argv;
        command.push_back(bin_path("catpad"));
        tmux_run run = tmux_start(command, dir.path.string());
        EXPECT_TRUE(tmux_wait_for_text(run, "File Name:")) << tmux_screen_text(tmux_capture(run));
        tmux_send_text(run, "gate150.cat");
        tmux_send_keys(run, {"Enter"});
        EXPECT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
        return run;
    }
    // Lists whatever is in the directory, dot files included, so a leftover backup or temporary
    // file makes the comparison fail. The sort is needed because directory_iterator gives no fixed
    // order.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Both ends are included and columns count from 1. The row comes first here, while at() takes the
// column first. A cell's character is a string that may hold several UTF-8 bytes, so the result
// can have more bytes than cells.
std::string cols(const tmux_screen& s, int row, int from, int to) {
    std::string out;
    for (int c = from; c <= to; ++c) out += s.at(c, row).ch;
    return out;
}

// The current line on row 23 from column 5, up to its closing parenthesis.
std::string current(const tmux_screen& s) {
    std::string text = cols(s, 23, 5, 80);
    // With no ')' on the row, find gives npos, and npos + 1 wraps to 0, so the result is an empty
    // string rather than the whole row.
    return text.substr(0, text.find(')') + 1);
}

// The same characters everywhere, the same colours of every character written, the
// cursor at the same place (the colours of blanks cannot all be read back).
std::string screen_difference(const tmux_screen& a, const tmux_screen& b) {
    // Returns a description of the first difference only, the cursor before the cells, and an
    // empty string when the screens match, so callers can both loop on it and print it.
    if (a.cursor_col != b.cursor_col || a.cursor_row != b.cursor_row)
        return "cursor " + std::to_string(a.cursor_col) + "," + std::to_string(a.cursor_row) + " against " +
               std::to_string(b.cursor_col) + "," + std::to_string(b.cursor_row);
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            const tmux_cell &x = a.at(c, r), &y = b.at(c, r);
            // Colours count only where the character is not a blank; at that point both cells hold
            // the same character, so testing x alone is enough.
            if (x.ch != y.ch || (x.ch != " " && x.attr != y.attr))
                return "cell " + std::to_string(c) + "," + std::to_string(r) + ": '" + x.ch + "' " +
                       std::to_string(x.attr) + " against '" + y.ch + "' " + std::to_string(y.attr);
        }
    return "";
}

// Waits until the current line begins with the text.
bool wait_for_line(const tmux_run& run, const std::string& start) {
    // The line starts at column 5, hence four blanks before it. Callers end the word with a space
    // where names share a beginning: "(GV2 " matches neither "(GV2H " nor "(GV20 ".
    return tmux_wait_for_text(run, "    " + start);
}

TEST_F(TerminalKeys, HelpWindowAndBack) {
    tmux_run run = open();
    tmux_send_keys(run, {"Down"});
    tmux_screen before;
    // The reference screen must be taken after Down has been drawn, or the comparison at the end
    // would be made with an outdated one. Row 11 is the second field, one below the row 10 where
    // the walk opens; the loop stops at the first capture with the cursor there.
    for (int i = 0; i < 100; ++i) {
        before = tmux_capture(run);
        if (before.cursor_row == 11) break;
    }
    tmux_send_keys(run, {"F1"});
    ASSERT_TRUE(tmux_wait_for_text(run, "line 1 of 12 data lines, no unsaved changes")) << tmux_screen_text(tmux_capture(run));
    tmux_screen help = tmux_capture(run);
    EXPECT_NE(tmux_screen_text(help).find("Shift-F3"), std::string::npos) << tmux_screen_text(help);
    EXPECT_EQ(help.at(10, 3).attr, 0x1F) << tmux_screen_text(help);
    // U+2554 is the upper left corner of a double-line box, so the window's frame starts at column
    // 7, row 2.
    EXPECT_EQ(help.at(7, 2).ch, "\u2554");
    // An ordinary letter closes the window too, and it must do nothing else: the walk has to come
    // back with the same field selected and no value changed.
    tmux_send_keys(run, {"x"});
    tmux_screen after;
    std::string difference = "not captured";
    // The starting text is not empty, so at least one capture is made. The loop ends at the first
    // capture equal to the reference, and otherwise leaves the last difference for the failure
    // message.
    for (int i = 0; i < 200 && !difference.empty(); ++i) difference = screen_difference(after = tmux_capture(run), before);
    EXPECT_EQ(difference, "") << tmux_screen_text(before) << "\n" << tmux_screen_text(after);
}

TEST_F(TerminalKeys, FindGoToFirstAndLast) {
    tmux_run run = open();
    tmux_send_keys(run, {"F3"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Find: ")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "valve 4");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(wait_for_line(run, "(GV4 ")) << tmux_screen_text(tmux_capture(run));
    tmux_screen s = tmux_capture(run);
    // The find selects a field as well as a line: the cursor is on row 15, not on the first field
    // in row 10.
    EXPECT_EQ(s.cursor_row, 15) << tmux_screen_text(s);
    EXPECT_EQ(s.at(25, 15).attr, 0x02);

    // The backward find offers the text of the last search, and from GV4 it must reach the earlier
    // line GV2H.
    tmux_send_keys(run, {"S-F3"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Find: valve 4")) << tmux_screen_text(tmux_capture(run));
    // Typing replaces the text offered.
    tmux_send_text(run, "valve 2 1");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(wait_for_line(run, "(GV2H ")) << tmux_screen_text(tmux_capture(run));

    tmux_send_keys(run, {"C-End"});
    ASSERT_TRUE(wait_for_line(run, "(GV20 ")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"C-Home"});
    ASSERT_TRUE(wait_for_line(run, "(GV2 ")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"C-g"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Go to line number or first word: ")) << tmux_screen_text(tmux_capture(run));
    // Lower case finds the line whose first word is GV12, so the match ignores case.
    tmux_send_text(run, "gv12");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(wait_for_line(run, "(GV12 ")) << tmux_screen_text(tmux_capture(run));
    // PgUp passes the note line.
    tmux_send_keys(run, {"PPage", "PPage"});
    ASSERT_TRUE(wait_for_line(run, "(GV8 ")) << tmux_screen_text(tmux_capture(run));

    tmux_send_keys(run, {"F3"});
    tmux_send_text(run, "zzz");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Not found: zzz")) << tmux_screen_text(tmux_capture(run));
    s = tmux_capture(run);
    // The mask keeps the low four bits, the text colour, where 4 is the red of messages; the
    // background is not checked.
    EXPECT_EQ(s.at(2, 24).attr & 0x0F, 4) << tmux_screen_text(s);
    // A search that fails must leave the walk on the line it started from.
    EXPECT_EQ(current(s).substr(0, 5), "(GV8 ");
    tmux_send_keys(run, {"C-q"});
    // Ctrl-Q asks this even though nothing was edited. The first y only leaves the file and brings
    // up the quit question; it takes a second y to end the program.
    ASSERT_TRUE(tmux_wait_for_text(run, "Leave GATE150.CAT without saving (Y/N)?")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    // Nothing was saved, so there must be no backup beside the example.
    EXPECT_EQ(names(), (std::vector<std::string>{"GATE150.CAT"}));
}

// A terminal type whose entry knows no Shift-F3, Ctrl-Home or Ctrl-End: the sequences
// that terminals send for them are taught to the key reader.
TEST_F(TerminalKeys, KeysTheEntryLacks) {
    // open() has no way to set the terminal type, so this test starts the program itself and
    // repeats the same opening steps.
    tmux_options options;
    options.dir = dir.path.string();
    options.term = "screen";
    tmux_run run = tmux_start({bin_path("catpad")}, options);
    ASSERT_TRUE(tmux_wait_for_text(run, "File Name:")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "gate150.cat");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"C-End"});
    ASSERT_TRUE(wait_for_line(run, "(GV20 ")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"C-Home"});
    ASSERT_TRUE(wait_for_line(run, "(GV2 ")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"S-F3"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Find: ")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "valve 1");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(wait_for_line(run, "(GV18 ")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"F1"});
    ASSERT_TRUE(tmux_wait_for_text(run, "line 11 of 12 data lines")) << tmux_screen_text(tmux_capture(run));
    // Esc closes the window; the next key goes as a key of its own (an Esc followed at
    // once by another key is the Alt form of that key, which the reader drops).
    tmux_send_keys(run, {"Escape"});
    ASSERT_TRUE(wait_for_line(run, "(GV18 ")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"C-q"});
    ASSERT_TRUE(tmux_wait_for_text(run, "without saving")) << tmux_screen_text(tmux_capture(run));
    // The first y answers the question about leaving, the second the quit question that follows
    // it.
    tmux_send_keys(run, {"y", "y"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
}

// The Linux console sends Shift-F3 as its F13 (Shift-F1 and Shift-F2 are its F11 and
// F12): under TERM=linux that is the backward find.
TEST_F(TerminalKeys, LinuxConsoleShiftF3FindsBackwards) {
    tmux_options options;
    options.dir = dir.path.string();
    options.term = "linux";
    tmux_run run = tmux_start({bin_path("catpad")}, options);
    ASSERT_TRUE(tmux_wait_for_text(run, "File Name:")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "gate150.cat");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    // Sent as raw bytes, not by key name, so that the program receives exactly the console's
    // sequence whatever tmux would send for Shift-F3.
    tmux_send_text(run, "\x1b[25~");
    ASSERT_TRUE(tmux_wait_for_text(run, "Find: ")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "valve 1");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(wait_for_line(run, "(GV18 ")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"C-q"});
    ASSERT_TRUE(tmux_wait_for_text(run, "without saving")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"y", "y"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
}

TEST_F(TerminalKeys, UndoRedoAndLeaveWithoutSaving) {
    // Planted so that a save would show: a backup made by this run would replace this text.
    write_file(dir.at("GATE150.BAK"), "an older backup\r\n");
    tmux_run run = open();
    tmux_send_keys(run, {"Escape"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in a new value")) << tmux_screen_text(tmux_capture(run));
    // Typing replaces the old value instead of adding to it: 2 becomes 9, not 29.
    tmux_send_text(run, "9");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(wait_for_line(run, "(GV2 9 150")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"C-u"});
    ASSERT_TRUE(wait_for_line(run, "(GV2 2 150")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"C-r"});
    ASSERT_TRUE(wait_for_line(run, "(GV2 9 150")) << tmux_screen_text(tmux_capture(run));
    // Ctrl-Z still suspends, and the walk goes on after it.
    tmux_send_keys(run, {"C-z"});
    ASSERT_TRUE(tmux_wait_for_stop(run)) << tmux_screen_text(tmux_capture(run));
    tmux_resume(run);
    // The edit must survive the suspension, so the line still has 9 after the program resumes.
    ASSERT_TRUE(wait_for_line(run, "(GV2 9 150")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"C-q"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Leave GATE150.CAT without saving (Y/N)?")) << tmux_screen_text(tmux_capture(run));
    // Answering n returns to the walk with the file still open, which is why the question can be
    // raised again below, this time answered with a capital Y.
    tmux_send_keys(run, {"n"});
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"C-q"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Leave GATE150.CAT without saving (Y/N)?")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"Y"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    // The redone edit was in force when the file was left, so equal bytes here show that it was
    // dropped and not written.
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), example);
    EXPECT_EQ(read_file(dir.at("GATE150.BAK")), "an older backup\r\n");
}

TEST_F(TerminalKeys, CtrlCWithUnsavedEditsAsks) {
    tmux_run run = open();
    tmux_send_keys(run, {"Escape"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in a new value")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "9");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(wait_for_line(run, "(GV2 9 150")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"C-c"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Leave GATE150.CAT without saving (Y/N)?")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"n"});
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    // -1 is the status while the program is still running: the refused break must not have ended
    // it.
    EXPECT_EQ(tmux_exit_status(run), -1);
    tmux_send_keys(run, {"C-c"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Leave GATE150.CAT without saving (Y/N)?")) << tmux_screen_text(tmux_capture(run));
    // One y is enough here. Unlike Ctrl-Q, the break goes straight to the end without the quit
    // question.
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    EXPECT_EQ(names(), (std::vector<std::string>{"GATE150.CAT"}));
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), example);
}

// A file the user may not write: the walk works, row 24 says so in red at once, and the
// save that fails says why and offers the choices.
TEST_F(TerminalKeys, ReadOnlyFileForAnotherUser) {
    // The program will run as a user who is not the owner. That user needs read and execute on the
    // directory to reach the file, but gets no write permission, so it cannot create a new file
    // there either.
    fs::permissions(dir.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir.at("GATE150.CAT"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                               fs::perms::others_read);
    // setpriv can change to another user only if the test itself runs with the privilege to do so,
    // normally as root.
    tmux_run run = open({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    ASSERT_TRUE(tmux_wait_for_text(run, "GATE150.CAT is read-only: Permission denied")) << tmux_screen_text(tmux_capture(run));
    tmux_screen s = tmux_capture(run);
    EXPECT_EQ(s.at(2, 24).attr & 0x0F, 4) << tmux_screen_text(s);
    tmux_send_keys(run, {"Escape"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in a new value")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "9");
    // Enter ends the field edit, Ctrl-End goes to the last line, and PgDn past that line ends the
    // walk, which is what starts the save.
    tmux_send_keys(run, {"Enter", "C-End", "NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Cannot save GATE150.CAT: Permission denied")) << tmux_screen_text(tmux_capture(run));
    ASSERT_TRUE(tmux_wait_for_text(run, "R: Retry   A: Another Name   G: Give Up")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"g"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), example);
    // The failed save must not leave a partly written file or a backup behind.
    EXPECT_EQ(names(), (std::vector<std::string>{"GATE150.CAT"}));
}

// A file of one line of 60 MB (no line feed): loaded in a time linear in its size, and a
// break during the load or the walk over it ends the program, the file untouched.
TEST_F(TerminalKeys, BreakDuringTheLoadOfALargeFile) {
    {
        // The inner block closes the stream, so the data is flushed before the size and time are
        // read and before the program opens the file.
        std::ofstream out(dir.at("LONG.CAT"), std::ios::binary);
        // One piece is 1 << 20 = 1,048,576 bytes, so sixty of them make 62,914,560 bytes.
        std::string piece(1 << 20, 'x');
        for (int i = 0; i < 60; ++i) out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    struct stat before {};
    ASSERT_EQ(stat(dir.at("LONG.CAT").c_str(), &before), 0);
    tmux_run run = tmux_start({bin_path("catpad")}, dir.path.string());
    ASSERT_TRUE(tmux_wait_for_text(run, "File Name:")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "long.cat");
    // Both keys go in one call with no wait between them, so that the break arrives while the
    // program is still busy with the file.
    tmux_send_keys(run, {"Enter", "C-c"});
    ASSERT_TRUE(tmux_wait_for_end(run, 10000)) << tmux_screen_text(tmux_capture(run));
    // With no unsaved edits the break asks nothing and counts as a normal end.
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    struct stat after {};
    ASSERT_EQ(stat(dir.at("LONG.CAT").c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(names(), (std::vector<std::string>{"GATE150.CAT", "LONG.CAT"}));
    // Without the break the walk over it comes to the quit question.
    tmux_run again = tmux_start({bin_path("catpad")}, dir.path.string());
    ASSERT_TRUE(tmux_wait_for_text(again, "File Name:")) << tmux_screen_text(tmux_capture(again));
    tmux_send_text(again, "long.cat");
    tmux_send_keys(again, {"Enter"});
    // No key is sent after the file name: the file has no data line to stop at, so the walk runs
    // through to the quit question by itself.
    ASSERT_TRUE(tmux_wait_for_text(again, "Quit (Y/N):<N>", 20000)) << tmux_screen_text(tmux_capture(again));
    tmux_send_keys(again, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(again)) << tmux_screen_text(tmux_capture(again));
    EXPECT_EQ(names(), (std::vector<std::string>{"GATE150.CAT", "LONG.CAT"}));
}

}  // namespace
