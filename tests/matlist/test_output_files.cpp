// quant.in and mark.in replaced as a pair, as the real program does it on real file
// systems: a file that cannot be replaced, a full disk, links standing in their place,
// and runs ended by a signal or killed outright.
#include "matlist_fixture.h"
#include "scratch.h"
#include "slowed.h"
#include "small_disk.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

std::string matlist_command(const std::string& args) { return "timeout 60 " + shell_quote(bin_path("matlist")) + args; }

// Enough parts that each list is some kilobytes.
std::string job_of(int parts) {
    std::string job;
    for (int i = 0; i < parts; ++i) {
        record_fields r;
        r.class_code = std::to_string(i % 50);
        r.text_b = std::to_string(i);
        job += record_line(r);
    }
    return job;
}

std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

bool two_temporaries(const std::string& dir) { return temporaries_in(dir) == 2; }

}  // namespace

// Neither list is replaced when the other cannot be: an immutable or append-only file,
// a file in a sticky folder that belongs to another user.
TEST(OutputFiles, NeitherReplacedWhenOneCannotBe) {
    struct row {
        const char* what;
        const char* setup;  // shell commands in the folder, run by root
        const char* named;
        bool as_nobody;
    };
    const row rows[] = {
        {"an immutable mark.in", "chattr +i mark.in", "mark.in", false},
        {"an append-only mark.in", "chattr +a mark.in", "mark.in", false},
        {"an immutable quant.in", "chattr +i quant.in", "quant.in", false},
        {"a sticky folder where mark.in is another user's",
         "chmod 1777 . && chown 65534:65534 quant.in parts.txt && chmod 644 mark.in", "mark.in", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        small_disk disk("1M");
        ASSERT_FALSE(disk.path.empty());
        write_file(disk.at("parts.txt"), job_of(300));
        write_file(disk.at("quant.in"), "old list");
        write_file(disk.at("mark.in"), "old marks");
        ASSERT_EQ(run_command(r.setup, disk.path), 0);
        std::string err;
        const std::string user = r.as_nobody ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
        EXPECT_EQ(run_command(user + matlist_command(" I"), disk.path, nullptr, &err), 2);
        EXPECT_EQ(err, std::string("matlist: cannot write ") + r.named + ": Operation not permitted\n");
        ASSERT_EQ(run_command("chattr -ia quant.in mark.in", disk.path), 0);
        EXPECT_EQ(read_file(disk.at("quant.in")), "old list");
        EXPECT_EQ(read_file(disk.at("mark.in")), "old marks");
        EXPECT_EQ(names_in(disk.path), (std::set<std::string>{"parts.txt", "quant.in", "mark.in"}));
    }
}

// A full disk names its reason, whether the lists fill it early or at their last byte.
TEST(OutputFiles, AFullDiskSaysSo) {
    for (long room : {0L, 4096L, 12288L}) {
        SCOPED_TRACE("room " + std::to_string(room));
        small_disk disk("256k");
        ASSERT_FALSE(disk.path.empty());
        write_file(disk.at("parts.txt"), job_of(300));
        write_file(disk.at("quant.in"), "old list");
        write_file(disk.at("mark.in"), "old marks");
        ASSERT_TRUE(use_up_space(disk, room));
        std::string err;
        EXPECT_EQ(run_command(matlist_command(" I"), disk.path, nullptr, &err), 2);
        EXPECT_TRUE(err == "matlist: cannot write quant.in: No space left on device\n" ||
                    err == "matlist: cannot write mark.in: No space left on device\n")
            << err;
        EXPECT_EQ(read_file(disk.at("quant.in")), "old list");
        EXPECT_EQ(read_file(disk.at("mark.in")), "old marks");
        EXPECT_EQ(names_in(disk.path), (std::set<std::string>{"parts.txt", "quant.in", "mark.in", "fill.bin"}));
    }
}

// A link where a list goes is replaced by the list; what it pointed at stays as it was.
TEST(OutputFiles, LinksReplacedNotWrittenThrough) {
    scratch_dir dir, elsewhere;
    write_file(dir.at("parts.txt"), job_of(20));
    write_file(elsewhere.at("precious"), "keep me");
    fs::create_symlink(elsewhere.at("precious"), dir.at("quant.in"));
    fs::create_symlink(elsewhere.at("nothing"), dir.at("mark.in"));
    ASSERT_EQ(run_command(matlist_command(" I"), dir.path.string()), 0);
    list_output expected = lists_in_memory(job_of(20), 'I');
    for (const char* name : {"quant.in", "mark.in"}) EXPECT_FALSE(fs::is_symlink(dir.at(name))) << name;
    EXPECT_TRUE(read_file(dir.at("quant.in")) == expected.quant);
    EXPECT_TRUE(read_file(dir.at("mark.in")) == expected.mark);
    EXPECT_EQ(read_file(elsewhere.at("precious")), "keep me");
    EXPECT_FALSE(fs::exists(elsewhere.at("nothing")));
}

// A run ended by a signal while both lists are written removes its temporaries and
// leaves the old lists; one killed outright leaves them, and the next run removes them.
TEST(OutputFiles, SignalsAndKillsLeaveNoTemporaries) {
    struct row {
        const char* what;
        int sig;
        bool temporaries_left;
    };
    const row rows[] = {
        {"SIGTERM", SIGTERM, false},
        {"SIGHUP", SIGHUP, false},
        {"SIGINT", SIGINT, false},
        {"SIGKILL", SIGKILL, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        scratch_dir dir;
        write_file(dir.at("parts.txt"), job_of(300));
        write_file(dir.at("quant.in"), "old list");
        write_file(dir.at("mark.in"), "old marks");
        // Both temporaries written, the first being forced to disk.
        slowed_run run = start_slowed(shell_quote(bin_path("matlist")) + " I", dir.path.string(), "fsync", 1500);
        ASSERT_GT(run.program, 0);
        ASSERT_TRUE(wait_until(two_temporaries, dir.path.string(), 20000));
        kill(run.program, r.sig);
        EXPECT_EQ(finish_slowed(run), 128 + r.sig);
        EXPECT_EQ(read_file(dir.at("quant.in")), "old list");
        EXPECT_EQ(read_file(dir.at("mark.in")), "old marks");
        EXPECT_EQ(temporaries_in(dir.path.string()), r.temporaries_left ? 2 : 0);

        ASSERT_EQ(run_command(matlist_command(" I"), dir.path.string()), 0);
        EXPECT_EQ(temporaries_in(dir.path.string()), 0);
        EXPECT_EQ(names_in(dir.path.string()), (std::set<std::string>{"parts.txt", "quant.in", "mark.in"}));
    }
}

// A second run in the same folder while the first is forcing its lists to disk: the
// second leaves the first's temporaries alone (they are locked), and both end well.
TEST(OutputFiles, AConcurrentRunKeepsTheOthersTemporaries) {
    scratch_dir dir;
    write_file(dir.at("parts.txt"), job_of(300));
    slowed_run first = start_slowed(shell_quote(bin_path("matlist")) + " I", dir.path.string(), "fsync", 1500);
    ASSERT_GT(first.program, 0);
    ASSERT_TRUE(wait_until(two_temporaries, dir.path.string(), 20000));
    std::set<std::string> held;
    for (const std::string& name : names_in(dir.path.string()))
        if (name.rfind(".talvex-", 0) == 0) held.insert(name);
    ASSERT_EQ(run_command(matlist_command(" I"), dir.path.string()), 0);
    for (const std::string& name : held) EXPECT_TRUE(fs::exists(dir.at(name))) << name;
    EXPECT_EQ(finish_slowed(first), 0);
    list_output expected = lists_in_memory(job_of(300), 'I');
    EXPECT_TRUE(read_file(dir.at("quant.in")) == expected.quant);
    EXPECT_TRUE(read_file(dir.at("mark.in")) == expected.mark);
    EXPECT_EQ(names_in(dir.path.string()), (std::set<std::string>{"parts.txt", "quant.in", "mark.in"}));
}
