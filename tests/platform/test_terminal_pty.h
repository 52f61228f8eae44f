// A program on a terminal of its own: a pseudo-terminal that the test holds, the program
// the leader of its session on it, so that closing the terminal hangs it up and a size
// set on it reaches the program as a resize. The test reads what the program writes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// Gives the terminal a new size, as a user's resize of its window does.
inline void pty_resize(pty_run& run, int columns, int rows) {
    struct winsize size = {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(run.master, TIOCSWINSZ, &size);
}

inline void start_in_pty(pty_run& run, const std::vector<std::string>& argv, const std::string& dir,
                         bool ignore_hangup, int columns = 80, int rows = 25) {
    run.master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(run.master, 0);
    ASSERT_EQ(grantpt(run.master), 0);
    ASSERT_EQ(unlockpt(run.master), 0);
    std::string slave_name = ptsname(run.master);
    pty_resize(run, columns, rows);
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

// Reads what the program writes until the text is among it; false after 5 s, or when
// the program's side of the terminal is closed first.
inline bool read_until(pty_run& run, const std::string& text) {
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

// Reads what the program writes until its side of the terminal is closed (it ended);
// false after 5 s.
inline bool read_to_end(pty_run& run) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        if (std::chrono::steady_clock::now() >= end) return false;
        struct pollfd p = {run.master, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buffer[4096];
        ssize_t got = read(run.master, buffer, sizeof buffer);
        if (got <= 0) return true;
        run.output.append(buffer, static_cast<std::size_t>(got));
    }
}

// The program's wait status once it ended, or -1 when it still runs after timeout_ms.
inline int wait_for(pty_run& run, int timeout_ms) {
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
