// The installer binary ended by SIGTERM or SIGHUP in the middle of a copy: the temporary
// file of the copy goes, the file installed before stays whole, and the terminal comes
// back as it was.
#include "install_fixture.h"

#include "tmux.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

struct Signals : install_fixture, ::testing::WithParamInterface<int> {};

#define WAIT_FOR(run, text) \
    ASSERT_TRUE(tmux_wait_for_text(run, text)) << tmux_screen_text(tmux_capture(run))

std::vector<std::string> temporaries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
    return names;
}

TEST_P(Signals, EndACopyWithoutLeavingItsTemporary) {
    const int sig = GetParam();
    make_big_file();
    if (HasFatalFailure()) return;

    // The shell notes the pid that the installer then takes over.
    const std::string pid_file = scratch.at("install.pid");
    tmux_options o;
    o.dir = scratch.path.string();
    o.env = {{"TALVEX_DRIVES", "A=" + link + ";C=" + c_dir}};
    tmux_run run = tmux_start({"/bin/sh", "-c", "echo $$ > " + shell_quote(pid_file) + "; exec " +
                                                    shell_quote(bin_path("install"))},
                              o);
    WAIT_FOR(run, "Type one of the letters listed:");
    pid_t pid = 0;
    std::ifstream(pid_file) >> pid;
    ASSERT_GT(pid, 0);
    tmux_send_text(run, "B");
    WAIT_FOR(run, "Type in the source drive letter: A:");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Type in the destination drive letter: C:");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Return for suggested path");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "already exists");
    tmux_send_text(run, "O");

    // The copy is under way once its temporary file is there.
    bool copying = false;
    for (int k = 0; k < 2000 && !copying; ++k) {
        copying = !temporaries(c_dir + "/SPECS").empty();
        if (!copying) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(copying) << tmux_screen_text(tmux_capture(run));
    ASSERT_EQ(kill(pid, sig), 0);
    ASSERT_TRUE(tmux_wait_for_end(run, 20000)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 128 + sig);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    EXPECT_TRUE(temporaries(c_dir + "/SPECS").empty());
    if (fs::file_size(c_dir + "/SPECS/BIG.DAT") != big_file_size) {
        EXPECT_EQ(read_file(c_dir + "/SPECS/BIG.DAT"), "the version installed before");
    }
}

// True when process pid holds a file without a name in folder dir open: a new file being
// copied there.
bool writing_unnamed(pid_t pid, const std::string& dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = fs::read_symlink(e.path(), ec).string();
        if (target.rfind(dir + "/", 0) == 0 && target.find(" (deleted)") != std::string::npos) return true;
    }
    return false;
}

// Killed outright in the middle of copying a new file, the installer leaves nothing of
// it in the folder: the file has no name until it is whole.
TEST_F(Signals, AKilledCopyOfANewFileLeavesNothing) {
    make_big_file();
    if (HasFatalFailure()) return;
    fs::remove_all(c_dir + "/SPECS");
    const std::string pid_file = scratch.at("install.pid");
    tmux_options o;
    o.dir = scratch.path.string();
    o.env = {{"TALVEX_DRIVES", "A=" + link + ";C=" + c_dir}};
    tmux_run run = tmux_start({"/bin/sh", "-c", "echo $$ > " + shell_quote(pid_file) + "; exec " +
                                                    shell_quote(bin_path("install"))},
                              o);
    WAIT_FOR(run, "Type one of the letters listed:");
    pid_t pid = 0;
    std::ifstream(pid_file) >> pid;
    ASSERT_GT(pid, 0);
    tmux_send_text(run, "B");
    WAIT_FOR(run, "Type in the source drive letter: A:");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Type in the destination drive letter: C:");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Return for suggested path");
    tmux_send_keys(run, {"Enter"});
    bool copying = false;
    for (int k = 0; k < 2000 && !copying; ++k) {
        copying = writing_unnamed(pid, c_dir + "/SPECS");
        if (!copying) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(copying) << tmux_screen_text(tmux_capture(run));
    EXPECT_TRUE(fs::is_empty(c_dir + "/SPECS"));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    ASSERT_TRUE(tmux_wait_for_end(run, 20000)) << tmux_screen_text(tmux_capture(run));
    EXPECT_TRUE(fs::is_empty(c_dir + "/SPECS"));
}

INSTANTIATE_TEST_SUITE_P(TermAndHangUp, Signals, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& param_info) { return std::string(param_info.param == SIGTERM ? "SIGTERM" : "SIGHUP"); });

}  // namespace
