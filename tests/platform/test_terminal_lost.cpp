// End to end: a program whose terminal goes away, or that is ended by SIGTERM or SIGHUP,
// removes the temporary files being written and ends at once (129 for a lost terminal),
// instead of waiting for keys that can never come.
#include <gtest/gtest.h>

#include "scratch.h"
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

// A program on a terminal of its own (a pseudo-terminal this test holds), as the
// leader of its session, so that closing the terminal hangs it up.
struct pty_run {
    int master = -1;
    pid_t pid = -1;
    std::string output;  // what the program wrote so far
    pty_run() = default;
    pty_run(const pty_run&) = delete;
    pty_run& operator=(const pty_run&) = delete;
    ~pty_run() {
        if (master >= 0) close(master);
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

void start_in_pty(pty_run& run, const std::vector<std::string>& argv, const std::string& dir, bool ignore_hangup) {
    run.master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(run.master, 0);
    ASSERT_EQ(grantpt(run.master), 0);
    ASSERT_EQ(unlockpt(run.master), 0);
    std::string slave_name = ptsname(run.master);
    struct winsize size = {};
    size.ws_col = 80;
    size.ws_row = 25;
    ioctl(run.master, TIOCSWINSZ, &size);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    run.pid = fork();
    ASSERT_GE(run.pid, 0);
    if (run.pid == 0) {
        setsid();
        int slave = open(slave_name.c_str(), O_RDWR);
        if (slave < 0) _exit(120);
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        if (slave > 2) close(slave);
        close(run.master);
        if (chdir(dir.c_str()) != 0) _exit(121);
        signal(SIGHUP, ignore_hangup ? SIG_IGN : SIG_DFL);
        setenv("TERM", "xterm-256color", 1);
        setenv("LANG", "C.UTF-8", 1);
        execv(args[0], args.data());
        _exit(122);
    }
}

// Reads what the program writes until the text is among it; false after 5 s.
bool read_until(pty_run& run, const std::string& text) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (run.output.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= end) return false;
        struct pollfd p = {run.master, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buffer[4096];
        ssize_t got = read(run.master, buffer, sizeof buffer);
        if (got <= 0) return false;
        run.output.append(buffer, static_cast<std::size_t>(got));
    }
    return true;
}

// The program's wait status once it ended, or -1 when it still runs after timeout_ms.
int wait_for(pty_run& run, int timeout_ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int status = 0;
        if (waitpid(run.pid, &status, WNOHANG) == run.pid) {
            run.pid = -1;
            return status;
        }
        if (std::chrono::steady_clock::now() >= end) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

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
