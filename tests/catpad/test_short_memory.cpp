// Short memory: a load that cannot get it says so and goes back to the file prompt, a
// save that cannot get it keeps the edits and offers its choices, and the real program
// under a range of address-space limits never dies of a signal or leaves a file half.
#include "session.h"

#include "dos_testing.h"
#include "tmux.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string edit = "{Esc}77{Enter}";

class ShortMemory : public example_catalog_test {
protected:
    void TearDown() override { dos_clear_faults(); }
    // Arms the memory fault once `from` keys are used (striking after `spared` calls
    // that get memory), and clears it at `to`.
    static key_wait_hook memory_gone(std::size_t from, std::size_t to = SIZE_MAX, long spared = 0) {
        return [from, to, spared](std::size_t used) {
            if (used == from) dos_inject_fault(dos_fault::memory, spared);
            if (used == to) dos_clear_faults();
        };
    }
};

// Short at the file prompt's look at the file, or at the load's read after it: the same
// words on row 24 and the file prompt again, which loads the file once memory is back.
TEST_F(ShortMemory, ALoadSaysSoAndGoesBackToTheFilePrompt) {
    const std::string keys = "t.cat{Enter}";
    for (long spared : {0L, 1L}) {
        SCOPED_TRACE(spared);
        ASSERT_FALSE(run_catpad(keys, memory_gone(0, SIZE_MAX, spared)));
        EXPECT_EQ(row(24), row_with({{2, "T.CAT is too large for the memory left"}})) << con_dump();
        EXPECT_EQ(attr_at(2, 24), error_attr);
        EXPECT_EQ(row(2), row_with({{23, "File Name: T.CAT"}})) << con_dump();
        ASSERT_FALSE(run_catpad(keys + keys, memory_gone(0, con_keys(keys).size(), spared)));
        EXPECT_EQ(row(23), row_with({{5, "(KEY1 10 \"two words\" 3.5 )"}})) << con_dump();
        EXPECT_EQ(read_file(dir.at("T.CAT")), original);
    }
}

// Kept edits of an earlier run too large to restore: row 24 says so, the catalog is
// walked as it is, and the kept text stays as it was, even when this run ends with edits
// of its own.
TEST_F(ShortMemory, AKeptTextTooLargeStaysOnTheDisk) {
    write_file(dir.at("T.CAT.RCV"), edited);
    // The prompt's look at the file and the load get their memory; the kept text's read does not.
    ASSERT_FALSE(run_catpad_after_end("t.cat{Enter}", memory_gone(0, SIZE_MAX, 2)));
    EXPECT_EQ(row(24), row_with({{2, "Unsaved edits of T.CAT are kept, but too large for the memory left"}})) << con_dump();
    EXPECT_EQ(attr_at(2, 24), error_attr);
    EXPECT_EQ(row(23), row_with({{5, "(KEY1 10 \"two words\" 3.5 )"}})) << con_dump();
    EXPECT_EQ(read_file(dir.at("T.CAT.RCV")), edited);
    // The memory is back once the walk waits for its first key.
    ASSERT_FALSE(run_catpad_after_end("t.cat{Enter}{Down}{Esc}x{Enter}",
                                      memory_gone(0, con_keys("t.cat{Enter}").size(), 2)));
    EXPECT_NE(con_dump().find("(KEY1 10 \"x\" 3.5 )"), std::string::npos) << con_dump();
    EXPECT_EQ(read_file(dir.at("T.CAT.RCV")), edited);
    EXPECT_EQ(read_file(dir.at("T.CAT")), original);
}

// The save at the walk's end and F2: the failure's choices, the edits kept for a retry
// (or given up, the file untouched), nothing left in the folder.
TEST_F(ShortMemory, ASaveKeepsTheEditsAndOffersItsChoices) {
    struct {
        const char* save;    // the keys that save
        const char* answer;  // after the failure
        bool saved;
    } cases[] = {
        {"{PgDn}{PgDn}", "r", true},
        {"{PgDn}{PgDn}", "g", false},
        {"{F2}", "r", true},
        {"{F2}", "g", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.save) + c.answer);
        write_file(dir.at("T.CAT"), original);
        fs::remove(dir.at("T.BAK"));
        const std::string before = "t.cat{Enter}" + edit;
        const std::size_t at = con_keys(before).size();
        const std::size_t answer_at = con_keys(before + c.save).size();
        bool asked = false;
        run_catpad(before + c.save + c.answer, [&](std::size_t used) {
            memory_gone(at, answer_at)(used);
            if (used == answer_at) {
                asked = con_dump().find("Cannot save T.CAT: Cannot allocate memory") != std::string::npos &&
                        row(25) == row_with({{2, "R: Retry   A: Another Name   G: Give Up"}});
            }
        });
        EXPECT_TRUE(asked) << con_dump();
        EXPECT_EQ(read_file(dir.at("T.CAT")), c.saved ? edited : original);
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        // Given up at F2, the edits are still there, kept on the way out.
        std::vector<std::string> expected = c.saved ? std::vector<std::string>{"T.BAK", "T.CAT"}
                                                    : std::vector<std::string>{"T.CAT"};
        if (!c.saved && std::string(c.save) == "{F2}") expected.push_back("T.CAT.RCV");
        EXPECT_EQ(names, expected);
    }
}

/* ---- The real program under address-space limits ---- */

// A catalog of some megabytes, as large ones are.
std::string big_catalog() {
    std::string text = crlf("layer name\nshort description\nlong description\nunits\nCATALOG catalog name\n"
                            "PARM=first field name\nPARM=second field name\nPARM=third\n====\n");
    constexpr int lines = 230000;
    char line[64];
    for (int n = 0; n < lines; ++n) {
        std::snprintf(line, sizeof line, "(K%06d 10 \"two words\" 3.5 )\r\n", n);
        text += line;
    }
    return text + "(END)\r\n";
}

// From a limit too small to load the catalog to one that holds it easily: each run
// either says the catalog is too large and goes back to the file prompt, or walks it,
// saves an edit at F2 (or says why not, and gives up), and ends at the user's word with
// status 0. The catalog is the old or the new one whole, the backup the old one.
TEST(ShortMemoryLimits, NoSignalAndFilesWhole) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address checker's shadow memory needs more address space than any limit here allows";
#endif
    scratch_dir dir;
    const std::string catalog = big_catalog();
    std::string edited = catalog;
    edited.replace(edited.find("(K000000 10 "), 12, "(K000000 77 ");
    bool refused_seen = false, saved_seen = false;
    for (int limit_mb = 16; limit_mb <= 72; limit_mb += 4) {
        SCOPED_TRACE(limit_mb);
        write_file(dir.at("BIG.CAT"), catalog);
        fs::remove(dir.at("BIG.BAK"));
        tmux_run run = tmux_start({"sh", "-c", "ulimit -v " + std::to_string(limit_mb * 1024) + "; exec " +
                                                   shell_quote(bin_path("catpad")) + " big.cat"},
                                  dir.path.string());
        std::string screen;
        for (int wait = 0; wait < 1500; ++wait) {
            screen = tmux_screen_text(tmux_capture(run));
            if (screen.find("Change Field") != std::string::npos || screen.find("too large") != std::string::npos) break;
            usleep(10000);
        }
        if (screen.find("BIG.CAT is too large for the memory left") != std::string::npos) {
            refused_seen = true;
            ASSERT_TRUE(tmux_wait_for_text(run, "File Name:")) << tmux_screen_text(tmux_capture(run));
        } else {
            tmux_send_keys(run, {"Escape"});
            ASSERT_TRUE(tmux_wait_for_text(run, "Type in a new value")) << tmux_screen_text(tmux_capture(run));
            tmux_send_text(run, "77");
            tmux_send_keys(run, {"Enter", "F2"});
            for (int wait = 0; wait < 1500; ++wait) {
                screen = tmux_screen_text(tmux_capture(run));
                if (screen.find("Saved BIG.CAT") != std::string::npos || screen.find("Give Up") != std::string::npos) break;
                usleep(10000);
            }
            if (screen.find("Give Up") != std::string::npos) {
                tmux_send_keys(run, {"g"});
            } else {
                ASSERT_NE(screen.find("Saved BIG.CAT"), std::string::npos) << screen;
                saved_seen = true;
            }
            tmux_send_keys(run, {"C-q"});
            ASSERT_TRUE(tmux_wait_for_text(run, "without saving")) << tmux_screen_text(tmux_capture(run));
            tmux_send_keys(run, {"y"});
            ASSERT_TRUE(tmux_wait_for_text(run, "Quit (Y/N)")) << tmux_screen_text(tmux_capture(run));
            tmux_send_keys(run, {"y"});
        }
        if (!tmux_wait_for_end(run, 300)) {
            tmux_send_text(run, "quit");
            tmux_send_keys(run, {"Enter"});
        }
        ASSERT_TRUE(tmux_wait_for_end(run, 15000)) << tmux_screen_text(tmux_capture(run));
        EXPECT_EQ(tmux_exit_status(run), 0);
        const std::string now = read_file(dir.at("BIG.CAT"));
        EXPECT_TRUE(now == catalog || now == edited);
        if (fs::exists(dir.at("BIG.BAK"))) {
            EXPECT_EQ(read_file(dir.at("BIG.BAK")), catalog);
        }
        EXPECT_EQ(fs::exists(dir.at("BIG.BAK")), now == edited);
        for (const auto& e : fs::directory_iterator(dir.path)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "BIG.CAT" || name == "BIG.BAK") << name;
        }
    }
    EXPECT_TRUE(refused_seen);
    EXPECT_TRUE(saved_seen);
}

}  // namespace
