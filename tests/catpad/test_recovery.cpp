// The recovery file: unsaved edits kept beside the catalog on the way out (the terminal
// gone, SIGHUP or SIGTERM), offered back at the next opening, and gone once they are
// saved or let go.
#include "session.h"

#include "program.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

namespace {

namespace fs = std::filesystem;

const std::string edit = "{Esc}77{Enter}";
const std::string offer_start = "Unsaved edits of T.CAT from ";
const std::string offer_end = " are kept: R Restore  D Discard";

class Recovery : public example_catalog_test {
protected:
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // A run that edits and then ends as a closed window ends it.
    void leave_edits() {
        ASSERT_FALSE(run_catpad("t.cat{Enter}" + edit));
        ASSERT_EQ(names(), (std::vector<std::string>{"T.CAT", "T.CAT.RCV"}));
    }
};

// The terminal gone with edits unsaved: the file holds the text a save would write, with
// the catalog's permissions; edits undone to the text loaded leave none. The catalog and
// its backup are not touched.
TEST_F(Recovery, KeptOnTheWayOut) {
    ::chmod(dir.at("T.CAT").c_str(), 0640);
    leave_edits();
    EXPECT_EQ(read_file(dir.at("T.CAT.RCV")), edited);
    EXPECT_EQ(read_file(dir.at("T.CAT")), original);
    struct stat st {};
    ASSERT_EQ(::stat(dir.at("T.CAT.RCV").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    ASSERT_FALSE(run_catpad("t.cat{Enter}" + edit + "{Down}{Esc}x{Enter}{CtrlU}"));
    EXPECT_EQ(read_file(dir.at("T.CAT.RCV")), edited);
    ASSERT_FALSE(run_catpad("t.cat{Enter}" + edit + "{CtrlU}"));
    EXPECT_EQ(names(), (std::vector<std::string>{"T.CAT"}));
    ASSERT_FALSE(run_catpad("t.cat{Enter}" + edit + "{CtrlU}{CtrlR}"));
    EXPECT_EQ(read_file(dir.at("T.CAT.RCV")), edited);
}

// A link planted under the recovery file's name is replaced, never written through.
TEST_F(Recovery, APlantedLinkIsNotFollowed) {
    scratch_dir elsewhere;
    write_file(elsewhere.at("target"), "not catpad's\n");
    const std::string keys = "t.cat{Enter}" + edit;
    ASSERT_FALSE(run_catpad(keys, [&](std::size_t used) {
        // Planted after the opening looked for a kept text, before the way out.
        if (used == con_keys(keys).size()) fs::create_symlink(elsewhere.at("target"), dir.at("T.CAT.RCV"));
    }));
    EXPECT_EQ(read_file(elsewhere.at("target")), "not catpad's\n");
    EXPECT_FALSE(fs::is_symlink(dir.at("T.CAT.RCV")));
    EXPECT_EQ(read_file(dir.at("T.CAT.RCV")), edited);
}

// Nothing is written while the edits are made: only the way out writes the file.
TEST_F(Recovery, NotWrittenWhileEditing) {
    ASSERT_FALSE(run_catpad("t.cat{Enter}" + edit + "{Down}{Esc}x{Enter}{CtrlU}{CtrlR}", [&](std::size_t used) {
        EXPECT_EQ(names(), (std::vector<std::string>{"T.CAT"})) << used;
    }));
    EXPECT_EQ(names(), (std::vector<std::string>{"T.CAT", "T.CAT.RCV"}));
}

// SIGTERM or SIGHUP at a key wait, in the walk or in a question asked during it: the
// edits are kept and catpad ends of the signal (its status as the signal's). The first
// signal counts; one before any edit, or after the save, keeps nothing.
TEST_F(Recovery, SignalsAtAKeyWait) {
    struct {
        const char* keys;  // the signal comes once these are used
        int sig;
        bool kept;
    } cases[] = {
        {"t.cat{Enter}{Esc}77{Enter}", SIGTERM, true},
        {"t.cat{Enter}{Esc}77{Enter}", SIGHUP, true},
        {"t.cat{Enter}{Esc}77{Enter}{CtrlQ}", SIGTERM, true},    // "leave without saving?"
        {"t.cat{Enter}{Esc}77{Enter}{Break}", SIGHUP, true},     // Ctrl-C's question
        {"t.cat{Enter}{Esc}7", SIGTERM, false},                  // the value not taken yet
        {"t.cat{Enter}", SIGTERM, false},
        {"t.cat{Enter}{Esc}77{Enter}{F2}", SIGTERM, false},      // saved
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        write_file(dir.at("T.CAT"), original);
        fs::remove(dir.at("T.BAK"));
        const std::size_t at = con_keys(c.keys).size();
        int status = -1;
        con_use_script(con_keys(std::string(c.keys) + "{Enter}{PgDn}{PgDn}y"), [&](std::size_t used) {
            if (used == at) {
                con_raise_ending(c.sig);
                con_raise_ending(SIGHUP + SIGTERM - c.sig);  // a second one changes nothing
            }
        });
        try {
            catpad_main(0, nullptr);
        } catch (const program_ended& ended) {
            status = ended.code;
        }
        EXPECT_EQ(status, 128 + c.sig);
        EXPECT_EQ(fs::exists(dir.at("T.CAT.RCV")), c.kept);
        if (c.kept) {
            EXPECT_EQ(read_file(dir.at("T.CAT.RCV")), edited);
        }
        fs::remove(dir.at("T.CAT.RCV"));
    }
}

// A restored text edited further is kept again, the new text over the old file; one
// saved under another name takes the old file away.
TEST_F(Recovery, RestoredTextKeptAgain) {
    leave_edits();
    ASSERT_FALSE(run_catpad_after_end("t.cat{Enter}r{Down}{Esc}x{Enter}"));
    const std::string further = read_file(dir.at("T.CAT.RCV"));
    EXPECT_NE(further, edited);
    EXPECT_NE(further.find("(KEY1 77 "), std::string::npos) << further;
    ASSERT_FALSE(run_catpad_after_end("t.cat{Enter}r{F2}"));
    EXPECT_EQ(names(), (std::vector<std::string>{"T.BAK", "T.CAT"}));
    EXPECT_EQ(read_file(dir.at("T.CAT")), further);
}

// In a folder where the catalog's name cannot be replaced (append-only), a file made
// there could never be removed: none is, and the edits end with the program.
TEST_F(Recovery, NoneWhereTheFolderRefusesRenames) {
    ASSERT_EQ(std::system(("chattr +a '" + dir.path.string() + "'").c_str()), 0);
    const bool ran = run_catpad("t.cat{Enter}" + edit);
    std::system(("chattr -a '" + dir.path.string() + "'").c_str());
    ASSERT_FALSE(ran);
    EXPECT_EQ(names(), (std::vector<std::string>{"T.CAT"}));
    EXPECT_EQ(read_file(dir.at("T.CAT")), original);
}

// Saved, left without saving, or ended on Ctrl-C: the recovery file goes.
TEST_F(Recovery, GoneOnceSavedOrLetGo) {
    struct {
        const char* keys;
        bool saved;
    } cases[] = {
        {"{F2}", true},
        {"{PgDn}{PgDn}", true},
        {"{CtrlQ}y", false},
        {"{Break}y", false},
    };
    for (const auto& c : cases) {
        write_file(dir.at("T.CAT"), original);
        fs::remove(dir.at("T.BAK"));
        run_catpad("t.cat{Enter}" + edit + c.keys);
        EXPECT_FALSE(fs::exists(dir.at("T.CAT.RCV"))) << c.keys;
        EXPECT_EQ(read_file(dir.at("T.CAT")), c.saved ? edited : original) << c.keys;
    }
}

// The next opening asks, with the time of the edits; any other key gives the bell.
TEST_F(Recovery, OfferedAtTheNextOpening) {
    leave_edits();
    const std::time_t when = std::time(nullptr) - 3600;
    struct utimbuf times {when, when};
    ASSERT_EQ(::utime(dir.at("T.CAT.RCV").c_str(), &times), 0);
    char clock[8];
    std::tm local {};
    localtime_r(&when, &local);
    std::strftime(clock, sizeof clock, "%H:%M", &local);
    ASSERT_FALSE(run_catpad_after_end("t.cat{Enter}x{Enter}"));
    EXPECT_EQ(row(24), row_with({{2, offer_start + clock + offer_end}})) << con_dump();
    EXPECT_EQ(con_bell_count(), 2);
    EXPECT_EQ(row(23), "") << con_dump();
    EXPECT_EQ(read_file(dir.at("T.CAT.RCV")), edited);
}

// R: the kept text is walked, unsaved, and the walk's end saves it; D: the file goes and
// the catalog is walked as it is.
TEST_F(Recovery, RestoreOrDiscard) {
    leave_edits();
    ASSERT_FALSE(run_catpad_after_end("t.cat{Enter}r{F1}"));
    EXPECT_NE(con_dump().find("line 1 of 2 data lines, unsaved changes"), std::string::npos) << con_dump();
    ASSERT_FALSE(run_catpad_after_end("t.cat{Enter}r"));
    EXPECT_EQ(row(23), row_with({{5, "(KEY1 77 \"two words\" 3.5 )"}})) << con_dump();
    EXPECT_EQ(row(24), "") << con_dump();
    EXPECT_EQ(read_file(dir.at("T.CAT.RCV")), edited);
    ASSERT_TRUE(run_catpad_after_end("t.cat{Enter}r{PgDn}{PgDn}y"));
    EXPECT_EQ(read_file(dir.at("T.CAT")), edited);
    EXPECT_EQ(read_file(dir.at("T.BAK")), original);
    EXPECT_EQ(names(), (std::vector<std::string>{"T.BAK", "T.CAT"}));

    write_file(dir.at("T.CAT"), original);
    fs::remove(dir.at("T.BAK"));
    leave_edits();
    ASSERT_FALSE(run_catpad_after_end("t.cat{Enter}d"));
    EXPECT_EQ(row(23), row_with({{5, "(KEY1 10 \"two words\" 3.5 )"}})) << con_dump();
    EXPECT_EQ(names(), (std::vector<std::string>{"T.CAT"}));
    ASSERT_TRUE(run_catpad_after_end("t.cat{Enter}{PgDn}{PgDn}y"));
    EXPECT_EQ(names(), (std::vector<std::string>{"T.CAT"}));
}

}  // namespace
