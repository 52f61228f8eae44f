#include "slowed.h"

#include "scratch.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

slowed_run start_slowed(const std::string& command, const std::string& dir, const std::string& syscall,
                        int delay_ms, const std::string& out_file, held_at at) {
    slowed_run run;
    const std::string pid_file = dir + "/.slowed-pid";
    std::remove(pid_file.c_str());
    // strace -e inject delays the call; -qq keeps strace's own lines out; the shell
    // notes its pid and becomes the program.
    const std::string inject = "inject=" + syscall + (at == held_at::entry ? ":delay_enter=" : ":delay_exit=") +
                               std::to_string(delay_ms * 1000);
    const std::string script = "echo $$ > " + shell_quote(pid_file) + "; exec " + command;
    run.tracer = fork();
    if (run.tracer < 0) {
        ADD_FAILURE() << "fork failed";
        return run;
    }
    if (run.tracer == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        // The leak check of a sanitizer build cannot run under a tracer: it would end
        // the program with a failure of its own.
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        std::FILE* in = std::freopen("/dev/null", "r", stdin);
        std::FILE* out = std::freopen(out_file.c_str(), "w", stdout);
        std::FILE* err = std::freopen("/dev/null", "w", stderr);
        (void)err;
        (void)in;
        (void)out;
        execlp("strace", "strace", "-qq", "-f", "-o", "/dev/null", "-e", ("trace=" + syscall).c_str(), "-e",
               inject.c_str(), "/bin/sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 1000; ++i) {
        std::ifstream f(pid_file);
        pid_t pid = 0;
        if (f >> pid && pid > 0) {
            run.program = pid;
            std::remove(pid_file.c_str());
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the program under strace did not start";
    return run;
}

bool wait_until(bool (*ready)(const std::string&), const std::string& arg, int timeout_ms) {
    for (int waited = 0; waited <= timeout_ms; waited += 10) {
        if (ready(arg)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int finish_slowed(const slowed_run& run) {
    if (run.tracer < 0) return -1;
    int status = 0;
    if (waitpid(run.tracer, &status, 0) != run.tracer) return -1;
    // strace ends as its program ended: with its exit code, or killed by its signal.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int temporaries_in(const std::string& dir) {
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.size() == 14 && name.rfind(".talvex-", 0) == 0) ++count;
    }
    return count;
}
