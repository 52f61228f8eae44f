// End to end: a program whose terminal goes away, or that is ended by SIGTERM or SIGHUP,
// removes the temporary files being written and ends at once (129 for a lost terminal),
// instead of waiting for keys that can never come.
#include <gtest/gtest.h>

#include "scratch.h"
#include "test_terminal_pty.h"
#include "tmux.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string probe() { return bin_path("console_probe"); }

TEST(TerminalLost, ClosedTerminalEndsTheProgramAndRemovesItsTemporary) {
    struct lost_case {
        const char* name;
        bool ignore_hangup;  // the program never sees SIGHUP: only its reads tell
    };
    for (const lost_case& c : {lost_case{"hang-up signal", false}, lost_case{"end of input", true}}) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        pty_run run;
        start_in_pty(run, {probe(), "temporary"}, dir.path.string(), c.ignore_hangup);
        ASSERT_TRUE(read_until(run, "temporary written")) << run.output;
        ASSERT_TRUE(fs::exists(dir.at("partial.tmp")));
        close(run.master);
        run.master = -1;
        int status = wait_for(run, 3000);
        ASSERT_NE(status, -1) << "still running after its terminal went away";
        if (c.ignore_hangup) {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 129);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGHUP);
        }
        EXPECT_FALSE(fs::exists(dir.at("partial.tmp")));
    }
}

// A window closed (the tmux session killed) while the program is not its session's
// leader: the shell around it ignores the hang-up, as does the program it starts, so
// only the program's reads tell that the terminal is gone.
TEST(TerminalLost, ClosedWindowEndsAProgramThatIsNotTheSessionLeader) {
    scratch_dir dir;
    tmux_options o;
    o.dir = dir.path.string();
    tmux_run run = tmux_start({"sh", "-c", "trap '' HUP; " + shell_quote(probe()) + " temporary; echo $? >status"}, o);
    ASSERT_TRUE(tmux_wait_for_text(run, "temporary written")) << tmux_screen_text(tmux_capture(run));
    ASSERT_TRUE(fs::exists(dir.at("partial.tmp")));
    tmux_close_terminal(run);
    bool ended = false;
    for (int attempt = 0; attempt < 300 && !ended; ++attempt) {
        ended = fs::exists(dir.at("status")) && !read_file(dir.at("status")).empty();
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(ended) << "still running after its window closed";
    EXPECT_EQ(read_file(dir.at("status")), "129\n");
    EXPECT_FALSE(fs::exists(dir.at("partial.tmp")));
}

TEST(TerminalLost, TermAndHangUpSignalsRemoveTheTemporary) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        scratch_dir dir;
        tmux_run run = tmux_start({probe(), "temporary"}, dir.path.string());
        ASSERT_TRUE(tmux_wait_for_text(run, "temporary written")) << tmux_screen_text(tmux_capture(run));
        ASSERT_TRUE(fs::exists(dir.at("partial.tmp")));
        int pid = std::stoi(read_file(dir.at("pid")));
        ASSERT_GT(pid, 1);
        kill(pid, sig);
        ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
        EXPECT_EQ(tmux_exit_status(run), 128 + sig);
        EXPECT_FALSE(fs::exists(dir.at("partial.tmp")));
        EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    }
}

}  // namespace
