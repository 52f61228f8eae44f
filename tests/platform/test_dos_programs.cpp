// The file services' promises kept by the real programs: matlist's pair of lists against
// a signal between its two renames, matlist and catpad in a folder that refuses renames
// over its names, and catpad's backup step when another save of the same file comes
// between its steps.
#include "dos_testing.h"
#include "dosfs.h"
#include "scratch.h"
#include "slowed.h"
#include "tmux.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A small catalog of two data lines: PgDn twice from the first walks past its end.
const std::string small_catalog =
    "layer name\r\nshort description\r\nlong description\r\nunits\r\nCATALOG catalog name\r\n"
    "PARM=first field name\r\nPARM=second field name\r\nPARM=third\r\n====\r\nNOTE free text\r\n"
    "(KEY1 10 \"two words\" 3.5 )\r\n(KEY2 20 \"x\" 4.25 )\r\n(END)\r\n";

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The lists matlist makes of the example job, made in a folder of their own.
struct example_lists {
    std::string quant, mark;
};
example_lists lists_of_the_example() {
    scratch_dir dir;
    fs::copy_file(source_path("examples/parts.txt"), dir.path / "parts.txt");
    EXPECT_EQ(run_command(shell_quote(bin_path("matlist")) + " I", dir.path.string()), 0);
    return {read_file(dir.at("quant.in")), read_file(dir.at("mark.in"))};
}

// A folder whose append-only flag is set for the object's lifetime (cleared again, so
// that the scratch folder can go).
struct append_only {
    std::string dir;
    explicit append_only(const std::string& d) : dir(d) {
        EXPECT_EQ(run_command("chattr +a " + shell_quote(dir), "."), 0) << "chattr +a " << dir;
    }
    ~append_only() { run_command("chattr -a " + shell_quote(dir), "."); }
};

/* ---- matlist's pair and a signal ---- */

class PairAndSignal : public testing::TestWithParam<int> {};

// matlist is held by strace just after its first rename (quant.in is new, mark.in still
// old) and the signal comes then: it is acted on only once mark.in is new too, and no
// temporary is left.
TEST_P(PairAndSignal, BothListsAreNewAndNoTemporaryStays) {
    const int sig = GetParam();
    const example_lists expected = lists_of_the_example();
    scratch_dir dir;
    fs::copy_file(source_path("examples/parts.txt"), dir.path / "parts.txt");
    write_file(dir.at("quant.in"), "old quant\r\n");
    write_file(dir.at("mark.in"), "old mark\r\n");
    const slowed_run run = start_slowed(shell_quote(bin_path("matlist")) + " I", dir.path.string(),
                                        "rename,renameat,renameat2", 1500, "/dev/null", held_at::exit);
    ASSERT_GT(run.program, 0);
    const std::string quant = dir.at("quant.in");
    ASSERT_TRUE(wait_until([](const std::string& path) { return read_file(path) != "old quant\r\n"; }, quant, 20000));
    ASSERT_EQ(kill(run.program, sig), 0);
    EXPECT_EQ(finish_slowed(run), 128 + sig);
    EXPECT_EQ(read_file(dir.at("quant.in")), expected.quant);
    EXPECT_EQ(read_file(dir.at("mark.in")), expected.mark);
    EXPECT_EQ(names_in(dir.path.string()), (std::vector<std::string>{"mark.in", "parts.txt", "quant.in"}));
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, PairAndSignal, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& param_info) {
                             return std::string(param_info.param == SIGINT ? "SIGINT" : param_info.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

/* ---- A folder that refuses renames over its names ---- */

TEST(RenamesRefused, MatlistInAnAppendOnlyFolderWritesNothing) {
    scratch_dir dir;
    fs::copy_file(source_path("examples/parts.txt"), dir.path / "parts.txt");
    write_file(dir.at("quant.in"), "old quant\r\n");
    write_file(dir.at("mark.in"), "old mark\r\n");
    std::string err;
    {
        append_only locked(dir.path.string());
        EXPECT_EQ(run_command(shell_quote(bin_path("matlist")) + " I", dir.path.string(), nullptr, &err), 2);
        EXPECT_EQ(names_in(dir.path.string()), (std::vector<std::string>{"mark.in", "parts.txt", "quant.in"}));
    }
    EXPECT_NE(err.find("Operation not permitted"), std::string::npos) << err;
    EXPECT_EQ(read_file(dir.at("quant.in")), "old quant\r\n");
    EXPECT_EQ(read_file(dir.at("mark.in")), "old mark\r\n");
}

// catpad's save of a catalog in an append-only folder fails before anything is written:
// row 24 says why, and giving up leaves the folder as it was.
TEST(RenamesRefused, CatpadInAnAppendOnlyFolderWritesNothing) {
    scratch_dir dir;
    const std::string catalog = small_catalog;
    write_file(dir.at("T.CAT"), catalog);
    append_only locked(dir.path.string());
    tmux_run run = tmux_start({bin_path("catpad"), "t.cat"}, dir.path.string());
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"Escape"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in a new value")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "77");
    tmux_send_keys(run, {"Enter", "NPage", "NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Cannot save T.CAT: Operation not permitted", 10000))
        << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(names_in(dir.path.string()), (std::vector<std::string>{"T.CAT"}));
    tmux_send_keys(run, {"g"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Quit")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(run, 10000)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(names_in(dir.path.string()), (std::vector<std::string>{"T.CAT"}));
    EXPECT_EQ(read_file(dir.at("T.CAT")), catalog);
}

/* ---- Two saves of one file ---- */

// catpad is held by strace just after it has given the old catalog a second name (to be
// renamed over the backup); another save of the same file runs to its end meanwhile, so
// the backup is then that same old file. catpad's rename of the second name over it
// changes nothing, and the name must still go.
TEST(TwoSaves, TheBackupStepLeavesNoSecondName) {
    scratch_dir dir;
    const std::string catalog = small_catalog;
    write_file(dir.at("T.CAT"), catalog);
    const std::string pid_file = dir.at(".pid");
    tmux_run run = tmux_start({"strace", "-qq", "-f", "-o", "/dev/null", "-e", "trace=link,linkat", "-e",
                               "inject=link,linkat:delay_exit=1500000", "/bin/sh", "-c",
                               "echo $$ > " + shell_quote(pid_file) + "; exec " + shell_quote(bin_path("catpad"))},
                              dir.path.string());
    ASSERT_TRUE(tmux_wait_for_text(run, "File Name:")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "t.cat");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"Escape"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in a new value")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "77");
    tmux_send_keys(run, {"Enter", "NPage", "NPage"});
    // The old catalog has its second name once it has two links.
    ASSERT_TRUE(wait_until([](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && st.st_nlink == 2;
    }, dir.at("T.CAT"), 20000)) << tmux_screen_text(tmux_capture(run));
    // The other save, made by the file services as catpad makes it.
    dos_replace other;
    std::string error;
    ASSERT_TRUE(dos_replace_begin(dir.at("T.CAT"), other, error)) << error;
    ASSERT_TRUE(dos_replace_write(other, "the other save\r\n", 16));
    ASSERT_TRUE(dos_replace_commit_with_backup(other, dir.at("T.BAK"), error)) << error;
    ASSERT_TRUE(tmux_wait_for_text(run, "Quit", 20000)) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(run, 20000)) << tmux_screen_text(tmux_capture(run));
    fs::remove(pid_file);
    EXPECT_EQ(names_in(dir.path.string()), (std::vector<std::string>{"T.BAK", "T.CAT"}));
    EXPECT_EQ(read_file(dir.at("T.BAK")), catalog);
    struct stat st {};
    ASSERT_EQ(stat(dir.at("T.BAK").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
}

/* ---- Links out of a drive ---- */

// matlist asked to write a list into a folder of C: that is a link out of the drive
// refuses, names the reason and writes nothing there; the pair it makes itself stands.
TEST(LinksOut, MatlistWritesNoListThroughALinkedFolder) {
    scratch_dir dir, outside;
    fs::create_directory(dir.at("c"));
    fs::copy_file(source_path("examples/parts.txt"), dir.path / "parts.txt");
    fs::create_directory_symlink(outside.path, dir.at("c/OUT"));
    std::string err;
    EXPECT_EQ(run_command("TALVEX_DRIVES=C=c " + shell_quote(bin_path("matlist")) + " I --csv 'C:\\OUT\\LIST.CSV'",
                          dir.path.string(), nullptr, &err),
              2);
    EXPECT_NE(err.find(std::string(": ") + dos_link_out_reason), std::string::npos) << err;
    EXPECT_TRUE(fs::is_empty(outside.path));
}

// catpad's catalog folder is swapped for a link to another folder while the catalog is
// edited: the save refuses with the reason on row 24, and neither folder changes.
TEST(LinksOut, CatpadSavesNothingThroughASwappedFolder) {
    scratch_dir dir, outside;
    fs::create_directories(dir.at("c/REAL"));
    write_file(dir.at("c/REAL/T.CAT"), small_catalog);
    write_file(outside.at("T.CAT"), "not catpad's\r\n");
    tmux_options options;
    options.dir = dir.path.string();
    options.env = {{"TALVEX_DRIVES", "C=" + dir.at("c")}};
    tmux_run run = tmux_start({bin_path("catpad"), "C:\\REAL\\T.CAT"}, options);
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"Escape"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in a new value")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "77");
    fs::rename(dir.at("c/REAL"), dir.at("c/MOVED"));
    fs::create_directory_symlink(outside.path, dir.at("c/REAL"));
    tmux_send_keys(run, {"Enter", "NPage", "NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, std::string(": ") + dos_link_out_reason, 10000))
        << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"g"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Quit")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(run, 10000)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(names_in(outside.path.string()), (std::vector<std::string>{"T.CAT"}));
    EXPECT_EQ(read_file(outside.at("T.CAT")), "not catpad's\r\n");
    EXPECT_EQ(names_in(dir.at("c/MOVED")), (std::vector<std::string>{"T.CAT"}));
    EXPECT_EQ(read_file(dir.at("c/MOVED/T.CAT")), small_catalog);
}


}  // namespace
