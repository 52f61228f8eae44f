// The save of a catalog reached through a link, and of one whose save is ended by a
// signal: the link stays, the new file and its backup stand beside the file it names,
// and a killed save leaves the file and its backup whole and no temporary behind.
#include "session.h"

#include "small_disk.h"
#include "tmux.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string to_end = "{PgDn}{PgDn}";  // from the first data line of the example past its last

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string edited_example() {
    std::string edited = example_catalog;
    edited.replace(edited.find("10"), 2, "77");
    return edited;
}

// Users link their catalogs into their folders; the file linked may lie on another
// file system, where only a save beside it can go.
TEST(SaveSafety, ThroughALinkTheFileItNamesIsSavedBesideItself) {
    scratch_dir dir;
    cwd_guard cwd{dir.path};
    small_disk shared("256k");
    ASSERT_FALSE(shared.path.empty());
    write_file(shared.at("gate150.cat"), crlf(example_catalog));
    write_file(shared.at("GATE150.BAK"), crlf("an older backup\n"));
    fs::create_symlink(shared.at("gate150.cat"), dir.at("MY.CAT"));
    ASSERT_FALSE(run_catpad("my.cat{Enter}{Esc}77{Enter}" + to_end));
    EXPECT_EQ(row(24), "") << con_dump();
    EXPECT_TRUE(fs::is_symlink(dir.at("MY.CAT")));
    EXPECT_EQ(read_file(shared.at("gate150.cat")), crlf(edited_example()));
    EXPECT_EQ(read_file(shared.at("GATE150.BAK")), crlf(example_catalog));
    EXPECT_EQ(names_in(shared.path), (std::vector<std::string>{"GATE150.BAK", "gate150.cat"}));
    EXPECT_EQ(names_in(dir.path.string()), (std::vector<std::string>{"MY.CAT"}));
}

// Root saving a user's catalog leaves it the user's.
TEST(SaveSafety, TheCatalogKeepsItsOwnerAndMode) {
    scratch_dir dir;
    cwd_guard cwd{dir.path};
    write_file(dir.at("USER.CAT"), crlf(example_catalog));
    ASSERT_EQ(chown(dir.at("USER.CAT").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(dir.at("USER.CAT").c_str(), 0640), 0);
    ASSERT_FALSE(run_catpad("user.cat{Enter}{Esc}77{Enter}" + to_end));
    for (const char* name : {"USER.CAT", "USER.BAK"}) {
        struct stat st {};
        ASSERT_EQ(stat(dir.at(name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_uid, 65534u) << name;
        EXPECT_EQ(st.st_gid, 65534u) << name;
        EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
    }
    EXPECT_EQ(read_file(dir.at("USER.CAT")), crlf(edited_example()));
}

// A save killed outright (or a power cut) leaves its temporary; the next save into the
// folder removes it.
TEST(SaveSafety, ASaveRemovesTheTemporaryOfAKilledOne) {
    scratch_dir dir;
    cwd_guard cwd{dir.path};
    write_file(dir.at("T.CAT"), crlf(example_catalog));
    write_file(dir.at(".talvex-k1LLed"), "half a catalog");
    ASSERT_FALSE(run_catpad("t.cat{Enter}{Esc}77{Enter}" + to_end));
    EXPECT_EQ(names_in(dir.path.string()), (std::vector<std::string>{"T.BAK", "T.CAT"}));
}

class SaveSignals : public testing::TestWithParam<int> {};

// The save is held while its new file is forced to disk (strace delays the call), and
// the signal comes then: the save goes on to its end, and the program ends of the signal
// at its next key wait, with nothing left to keep.
TEST_P(SaveSignals, FinishTheSaveThenEnd) {
    const int sig = GetParam();
    scratch_dir dir;
    write_file(dir.at("T.CAT"), crlf(example_catalog));
    write_file(dir.at("T.BAK"), crlf("an older backup\n"));
    const std::string pid_file = dir.at(".pid");
    tmux_run run = tmux_start({"strace", "-qq", "-f", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                               "inject=fsync:delay_enter=3000000", "/bin/sh", "-c",
                               "echo $$ > " + shell_quote(pid_file) + "; exec " + shell_quote(bin_path("catpad"))},
                              dir.path.string());
    ASSERT_TRUE(tmux_wait_for_text(run, "File Name:")) << tmux_screen_text(tmux_capture(run));
    pid_t pid = 0;
    std::ifstream(pid_file) >> pid;
    ASSERT_GT(pid, 0);
    fs::remove(pid_file);
    tmux_send_text(run, "t.cat");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"Escape"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in a new value")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "77");
    tmux_send_keys(run, {"Enter", "NPage", "NPage"});
    bool saving = false;
    for (int k = 0; k < 1000 && !saving; ++k) {
        for (const std::string& name : names_in(dir.path.string()))
            saving |= name.rfind(".talvex-", 0) == 0;
        if (!saving) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(saving) << tmux_screen_text(tmux_capture(run));
    ASSERT_EQ(kill(pid, sig), 0);
    ASSERT_TRUE(tmux_wait_for_end(run, 20000)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 128 + sig);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    EXPECT_EQ(names_in(dir.path.string()), (std::vector<std::string>{"T.BAK", "T.CAT"}));
    std::string edited = crlf(example_catalog);
    edited.replace(edited.find("10"), 2, "77");
    EXPECT_EQ(read_file(dir.at("T.CAT")), edited);
    EXPECT_EQ(read_file(dir.at("T.BAK")), crlf(example_catalog));
}

INSTANTIATE_TEST_SUITE_P(TermAndHangUp, SaveSignals, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& param_info) { return std::string(param_info.param == SIGTERM ? "SIGTERM" : "SIGHUP"); });

}  // namespace
