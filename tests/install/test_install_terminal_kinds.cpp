// The installer binary in tmux when the terminal is not a plain 80 x 25 colour one: the
// terminal shrunk and grown at the menu and during a copy, no colours, and a copy ended
// by SIGTERM, SIGHUP or a closed window, which leaves no temporary file behind.
#include "install_fixture.h"

#include "tmux.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Drives the installer binary through tmux: each test waits for a text on the screen before it
// sends the next key, then judges captured screens, the exit status or the files left on drive C:.
// Tests that break off a copy call make_big_file first, then start_copy, which returns with the
// copy of BIG.DAT under way, and call expect_no_half_file once the program has ended. After a
// resize the redraw arrives at an unknown moment, so capture_until polls the screen until it shows
// what is expected.
struct TerminalKinds : install_fixture {
    tmux_options options() const {
        tmux_options o;
        o.dir = scratch.path.string();
        o.env = {{"TALVEX_DRIVES", "A=" + link + ";C=" + c_dir}};
        return o;
    }

    // A name with a leading dot counts as a temporary file. The SPECS folder must exist by now,
    // since directory_iterator throws on a missing one.
    std::vector<std::string> temp_files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(c_dir + "/SPECS"))
            if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
        return names;
    }

    // Option B as far as the overwrite question, answered O: the copy of BIG.DAT starts.
    void start_copy(const tmux_run& run) {
        // ASSERT_TRUE returns from the function it stands in, so this helper has to return void,
        // and a failed wait ends start_copy alone.
        ASSERT_TRUE(tmux_wait_for_text(run, "Type one of the letters listed:")) << tmux_screen_text(tmux_capture(run));
        tmux_send_text(run, "B");
        ASSERT_TRUE(tmux_wait_for_text(run, "Type in the source drive letter: A:"));
        tmux_send_keys(run, {"Enter"});
        ASSERT_TRUE(tmux_wait_for_text(run, "Type in the destination drive letter: C:"));
        tmux_send_keys(run, {"Enter"});
        ASSERT_TRUE(tmux_wait_for_text(run, "Return for suggested path"));
        tmux_send_keys(run, {"Enter"});
        ASSERT_TRUE(tmux_wait_for_text(run, "already exists")) << tmux_screen_text(tmux_capture(run));
        tmux_send_text(run, "O");
        bool copying = false;
        // Looks every 2 ms, up to 2000 times, so about 4 seconds at the least before giving up.
        // The pause is short because a copy that began and ended between two looks would go unseen
        // and fail the assertion below.
        for (int k = 0; k < 2000 && !copying; ++k) {
            copying = !temp_files().empty();
            if (!copying) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(copying) << tmux_screen_text(tmux_capture(run));
    }

    // The file installed before is whole, or the new one is (had the copy ended first).
    void expect_no_half_file() {
        EXPECT_TRUE(temp_files().empty());
        // The size tells the two permitted files apart: big_file_size means the new one arrived,
        // and any other size must be the old text byte for byte. A truncated copy is neither.
        if (fs::file_size(c_dir + "/SPECS/BIG.DAT") != big_file_size) {
            EXPECT_EQ(read_file(c_dir + "/SPECS/BIG.DAT"), "the version installed before");
        }
    }
};

// Searches row by row over the height of the capture, so a text that wraps onto a second row is
// not found.
bool screen_shows(const tmux_screen& screen, const std::string& text) {
    for (int row = 1; row <= screen.rows; ++row)
        if (screen.row_text(row).find(text) != std::string::npos) return true;
    return false;
}

// Gives back the last capture even when the condition was not met within 150 looks, 20 ms apart (3
// seconds of waiting). Callers therefore check the result again, which also yields a readable
// failure.
template <typename Done>
tmux_screen capture_until(const tmux_run& run, Done done) {
    tmux_screen s;
    for (int attempt = 0; attempt < 150; ++attempt) {
        s = tmux_capture(run);
        if (done(s)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return s;
}

// The cells of the 80 x 25 screen that differ between two captures ("" if none).
std::string differences(const tmux_screen& a, const tmux_screen& b) {
    std::string out;
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            // Two blanks count as equal whatever their colours; for other glyphs the attribute
            // must match too. A "╔" at column 8, row 2 that changes only its colour is reported as
            // "(8, 2) ".
            tmux_cell x = a.at(col, row), y = b.at(col, row);
            if (x.ch != y.ch || (x.ch != " " && x.attr != y.attr))
                out += "(" + std::to_string(col) + ", " + std::to_string(row) + ") ";
        }
    return out;
}

TEST_F(TerminalKinds, MenuShrunkShowsTheMessageHoldsTheChoiceAndComesBackWhole) {
    tmux_run run = tmux_start({bin_path("install")}, options());
    ASSERT_TRUE(tmux_wait_for_text(run, "Type one of the letters listed:")) << tmux_screen_text(tmux_capture(run));
    const tmux_screen menu = tmux_capture(run);
    tmux_resize(run, 72, 22);
    tmux_screen small = capture_until(run, [](const tmux_screen& s) { return screen_shows(s, "(now 72 x 22)"); });
    EXPECT_TRUE(screen_shows(small, "This program needs a terminal of 80 x 25 or more (now 72 x 22)"))
        << tmux_screen_text(small);
    EXPECT_FALSE(screen_shows(small, "TALVEX")) << tmux_screen_text(small);
    // A choice typed now waits: nobody chooses blind.
    tmux_send_text(run, "a");
    // Nothing on the screen marks a key that was held back, so the test allows 300 ms for a wrong
    // reaction to appear.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(screen_shows(tmux_capture(run), "source drive")) << tmux_screen_text(tmux_capture(run));
    tmux_resize(run, 80, 25);
    // The "a" is not sent again: the prompt can only come from the key typed while the terminal
    // was too small.
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in the source drive letter: A:")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"C-c"});
    ASSERT_TRUE(tmux_wait_for_end(run));
    EXPECT_EQ(tmux_exit_status(run), 0);

    // Shrunk and grown with no key between: the menu again, cell for cell.
    tmux_run again = tmux_start({bin_path("install")}, options());
    ASSERT_TRUE(tmux_wait_for_text(again, "Type one of the letters listed:"));
    // Too small by its width alone: 30 rows are more than enough, 60 columns are not.
    tmux_resize(again, 60, 30);
    // The capture is dropped; the call only waits until the message has replaced the menu. Without
    // it the comparison below could pass on the menu as it stood before the resize.
    capture_until(again, [](const tmux_screen& s) { return screen_shows(s, "needs a terminal"); });
    tmux_resize(again, 80, 25);
    // The cursor is part of the condition because a capture may fall after the cells are drawn and
    // before the cursor is back in place.
    tmux_screen back = capture_until(again, [&](const tmux_screen& s) { return differences(s, menu).empty() && s.cursor_col == menu.cursor_col &&
                                                          s.cursor_row == menu.cursor_row;
    });
    EXPECT_EQ(differences(back, menu), "") << tmux_screen_text(back);
    EXPECT_EQ(back.cursor_col, menu.cursor_col);
    EXPECT_EQ(back.cursor_row, menu.cursor_row);
}

TEST_F(TerminalKinds, CopyGoesOnWhileTheTerminalIsTooSmall) {
    make_big_file();
    tmux_run run = tmux_start({bin_path("install")}, options());
    start_copy(run);
    ASSERT_TRUE(tmux_wait_for_text(run, "Copying From:")) << tmux_screen_text(tmux_capture(run));
    tmux_resize(run, 70, 20);
    tmux_screen small = capture_until(run, [](const tmux_screen& s) { return screen_shows(s, "(now 70 x 20)"); });
    EXPECT_TRUE(screen_shows(small, "(now 70 x 20)")) << tmux_screen_text(small);
    EXPECT_FALSE(screen_shows(small, "Copying From:")) << tmux_screen_text(small);
    tmux_resize(run, 100, 30);
    // The file name line can return only while the copy is still running, so this also shows that
    // the small terminal did not end it.
    tmux_screen large = capture_until(run, [](const tmux_screen& s) { return screen_shows(s, "Copying From:"); });
    EXPECT_TRUE(screen_shows(large, "Copying From:")) << tmux_screen_text(large);
    EXPECT_FALSE(screen_shows(large, "needs a terminal")) << tmux_screen_text(large);
    // Rows 26 to 30 lie below the 25 the installer uses and must be blank over the full 100
    // columns, with no remains of the message.
    for (int row = 26; row <= 30; ++row) EXPECT_EQ(large.row_text(row), std::string(100, ' ')) << row;
    tmux_send_keys(run, {"C-c"});
    ASSERT_TRUE(tmux_wait_for_end(run, 20000)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    expect_no_half_file();
}

TEST_F(TerminalKinds, TermOrHangUpDuringACopyLeavesNoTemporary) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        // Made anew for each signal, since the first round may have let the new BIG.DAT reach the
        // destination.
        make_big_file();
        tmux_run run = tmux_start({bin_path("install")}, options());
        start_copy(run);
        int pid = tmux_program_pid(run);
        // Must come before kill: a pid of 0 would signal the test's own process group, and -1
        // every process it may signal.
        ASSERT_GT(pid, 1);
        kill(pid, sig);
        ASSERT_TRUE(tmux_wait_for_end(run, 20000)) << tmux_screen_text(tmux_capture(run));
        // The shell's convention for death by a signal: 143 for SIGTERM (15), 129 for SIGHUP (1).
        EXPECT_EQ(tmux_exit_status(run), 128 + sig);
        EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
        expect_no_half_file();
    }
}

// The window closed during a copy, with the installer not its session's leader and
// deaf to the hang-up: it sees the terminal gone at its next look, and ends with 129.
TEST_F(TerminalKinds, ClosedWindowDuringACopyEndsWith129AndLeavesNoTemporary) {
    make_big_file();
    tmux_options o = options();
    // An ignored signal stays ignored across exec, so the trap covers the installer as well as the
    // shell, which has to outlive the window to write the status. The file lands in the scratch
    // folder, where the run starts.
    tmux_run run = tmux_start({"sh", "-c", "trap '' HUP; " + shell_quote(bin_path("install")) + "; echo $? >status"}, o);
    start_copy(run);
    tmux_close_terminal(run);
    bool ended = false;
    for (int attempt = 0; attempt < 1000 && !ended; ++attempt) {
        // The redirection creates the file before echo writes to it, so an empty file means the
        // status is still to come.
        ended = fs::exists(scratch.at("status")) && !read_file(scratch.at("status")).empty();
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(ended) << "still running after its window closed";
    EXPECT_EQ(read_file(scratch.at("status")), "129\n");
    expect_no_half_file();
}

// A VT100 in the C locale: the frames of the line-drawing set, and the arrows and PgDn
// (which its terminfo does not name) start no option.
TEST_F(TerminalKinds, Vt100MenuIgnoresKeysItDoesNotName) {
    tmux_options o = options();
    o.term = "vt100";
    o.env.push_back({"LANG", "C"});
    tmux_run run = tmux_start({bin_path("install")}, o);
    ASSERT_TRUE(tmux_wait_for_text(run, "Type one of the letters listed:")) << tmux_screen_text(tmux_capture(run));
    const tmux_screen menu = tmux_capture(run);
    EXPECT_EQ(menu.at(8, 2).ch, "┌") << tmux_screen_text(menu);  // double lines drawn single
    EXPECT_EQ(menu.at(9, 2).ch, "─");
    // Arrow keys arrive as escape sequences that end in a letter, Up in "A" and Down in "B". Read
    // byte by byte, they would pick options A and B.
    tmux_send_keys(run, {"Up", "Down", "NPage", "Home", "F1", "F12"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tmux_screen after = tmux_capture(run);
    EXPECT_EQ(differences(after, menu), "") << tmux_screen_text(after);
    tmux_send_text(run, "Q");
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
}

// Without colours the menu, its frame and the red question stay apart.
TEST_F(TerminalKinds, WithoutColoursTheRedDialogStandsApartFromTheMenu) {
    // A file already in the destination makes option B ask its overwrite question, the red dialog
    // this test needs.
    fs::create_directories(c_dir + "/SPECS");
    write_file(c_dir + "/SPECS/OLD.DAT", "installed before");
    insert("SPECS");
    tmux_options o = options();
    o.env.push_back({"NO_COLOR", "1"});
    tmux_run run = tmux_start({bin_path("install")}, o);
    ASSERT_TRUE(tmux_wait_for_text(run, "Type one of the letters listed:")) << tmux_screen_text(tmux_capture(run));
    const tmux_screen menu = tmux_capture(run);
    EXPECT_EQ(menu.at(8, 2).ch, "╔");
    EXPECT_TRUE(menu.at(8, 2).bold);  // white on blue: bold, not reversed
    EXPECT_FALSE(menu.at(8, 2).reverse);
    EXPECT_TRUE(menu.at(35, 4).bold) << tmux_screen_text(menu);
    tmux_send_text(run, "B");
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in the source drive letter: A:"));
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in the destination drive letter: C:"));
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Return for suggested path"));
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, "already exists")) << tmux_screen_text(tmux_capture(run));
    tmux_screen dialog = tmux_capture(run);
    // Rows count from 1, so 0 stands for not found and also keeps the loop going.
    int row = 0, col = 0;
    for (int r = 1; r <= 25 && !row; ++r) {
        std::size_t at = dialog.row_text(r).find("Press C");
        if (at != std::string::npos) {
            row = r;
            col = 1;
            // find gives a byte offset, but at() wants a column, and a frame glyph takes 3 bytes
            // in UTF-8. The loop adds up cell sizes until they reach the offset: for "║ Press C"
            // the offset is 4, the cells give 3 and then 1, and col stops at 3.
            for (std::size_t bytes = 0; bytes < at; ++col) bytes += dialog.at(col, r).ch.size();
        }
    }
    ASSERT_GT(row, 0) << tmux_screen_text(dialog);
    EXPECT_TRUE(dialog.at(col, row).reverse) << tmux_screen_text(dialog);  // white on red
    EXPECT_TRUE(dialog.at(col, row).bold);
    tmux_send_text(run, "C");
    tmux_send_keys(run, {"C-c"});
    ASSERT_TRUE(tmux_wait_for_end(run));
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
}

}  // namespace
