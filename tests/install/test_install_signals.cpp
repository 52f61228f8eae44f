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

// The installer in tmux on the fixture's drives, the shell noting in pid_file the pid
// that the installer then takes over.
tmux_run start_installer(const install_fixture& f, const std::string& pid_file) {
    tmux_options o;
    o.dir = f.scratch.path.string();
    o.env = {{"TALVEX_DRIVES", "A=" + f.link + ";C=" + f.c_dir}};
    return tmux_start(
        {"/bin/sh", "-c", "echo $$ > " + shell_quote(pid_file) + "; exec " + shell_quote(bin_path("install"))}, o);
}

// Option B up to the suggested path, taken: pid is the installer's.
void choose_option_b(tmux_run& run, const std::string& pid_file, pid_t& pid) {
    WAIT_FOR(run, "Type one of the letters listed:");
    std::ifstream(pid_file) >> pid;
    ASSERT_GT(pid, 0);
    tmux_send_text(run, "B");
    WAIT_FOR(run, "Type in the source drive letter: A:");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Type in the destination drive letter: C:");
    tmux_send_keys(run, {"Enter"});
    WAIT_FOR(run, "Return for suggested path");
    tmux_send_keys(run, {"Enter"});
}

// Whether seen() comes true within about four seconds.
template <typename Seen>
bool seen_soon(Seen seen) {
    for (int k = 0; k < 2000; ++k) {
        if (seen()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST_P(Signals, EndACopyWithoutLeavingItsTemporary) {
    const int sig = GetParam();
    make_big_file();
    if (HasFatalFailure()) return;

    const std::string pid_file = scratch.at("install.pid");
    tmux_run run = start_installer(*this, pid_file);
    pid_t pid = 0;
    choose_option_b(run, pid_file, pid);
    if (HasFatalFailure()) return;
    WAIT_FOR(run, "already exists");
    tmux_send_text(run, "O");

    // The copy is under way once its temporary file is there.
    const bool copying = seen_soon([&] { return !temporaries(c_dir + "/SPECS").empty(); });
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
    tmux_run run = start_installer(*this, pid_file);
    pid_t pid = 0;
    choose_option_b(run, pid_file, pid);
    if (HasFatalFailure()) return;
    const bool copying = seen_soon([&] { return writing_unnamed(pid, c_dir + "/SPECS"); });
    ASSERT_TRUE(copying) << tmux_screen_text(tmux_capture(run));
    EXPECT_TRUE(fs::is_empty(c_dir + "/SPECS"));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    ASSERT_TRUE(tmux_wait_for_end(run, 20000)) << tmux_screen_text(tmux_capture(run));
    EXPECT_TRUE(fs::is_empty(c_dir + "/SPECS"));
}

INSTANTIATE_TEST_SUITE_P(TermAndHangUp, Signals, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& param_info) { return std::string(param_info.param == SIGTERM ? "SIGTERM" : "SIGHUP"); });

}  // namespace
