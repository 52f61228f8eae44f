// The built program in a real terminal (tmux at 80 x 25) with real keys: the glyphs, the
// colours and the keys as a terminal sends them.
#include "scratch.h"
#include "tmux.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The prompt is 70 characters wide and fills columns 2 to 71 of row 25. Each arrow takes several
// bytes but one cell, so the text is compared cell by cell through cols, not by byte offsets.
const char* walk_prompt_utf8 = "PgUp: Previous Line   PgDn: Next Line    \u2191\u2193 :Change Field    Esc: Edit";

// Each test gets its own fixture object, so it starts with a new folder and a fresh copy of the
// catalog. The member example keeps the text as it was before any edit; the tests build the
// expected file from it and compare the backup with it.
class Terminal : public testing::Test {
protected:
    scratch_dir dir;
    std::string example = read_file(source_path("examples/GATE150.CAT"));
    void SetUp() override { write_file(dir.at("GATE150.CAT"), example); }
    // Starts the program without a file name, so it has to ask for one. The check is an EXPECT
    // because a fatal ASSERT returns without a value and cannot stand in a function that returns
    // one.
    tmux_run start() {
        tmux_run run = tmux_start({bin_path("catpad")}, dir.path.string());
        EXPECT_TRUE(tmux_wait_for_text(run, "File Name:")) << tmux_screen_text(tmux_capture(run));
        return run;
    }
};

// Joins the cells from column from to column to, both included and counted from 1. The row comes
// first here, while at() takes the column first. For example, row 2 from 23 to 44 gives the 22
// characters of "File Name: GATE150.CAT".
std::string cols(const tmux_screen& s, int row, int from, int to) {
    std::string out;
    for (int c = from; c <= to; ++c) out += s.at(c, row).ch;
    return out;
}

TEST_F(Terminal, OpenWalkEditSaveQuit) {
    tmux_run run = start();
    tmux_send_text(run, "gate150.cat");
    tmux_send_keys(run, {"Enter"});
    // Keys are handled by another process, so a capture taken right after sending them could still
    // show the old screen. Each step therefore waits for text that the new state shows before it
    // captures.
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    tmux_screen s = tmux_capture(run);
    EXPECT_EQ(cols(s, 2, 23, 44), "File Name: GATE150.CAT") << tmux_screen_text(s);
    // The label starts at column 23 and "File Name: " is 11 characters long, so the name itself
    // starts at column 34.
    EXPECT_EQ(s.at(34, 2).attr, 0x02);
    EXPECT_EQ(s.at(23, 2).attr, 0x0E);
    EXPECT_EQ(cols(s, 4, 12, 33), "Layer Name: VALVE-GATE");
    EXPECT_EQ(cols(s, 8, 40, 64), "Catalog:  GATE VALVES 150");
    EXPECT_EQ(cols(s, 10, 3, 13), "PARM1: Size");
    EXPECT_EQ(cols(s, 10, 25, 26), "2 ");
    EXPECT_EQ(cols(s, 12, 3, 25), "PARM3: Face to face   7");
    // The chosen field has attribute 0x02 and the field below it 0x0E; the cursor stands on the
    // chosen one, at column 25 of row 10.
    EXPECT_EQ(s.at(25, 10).attr, 0x02);
    EXPECT_EQ(s.at(25, 11).attr, 0x0E);
    EXPECT_EQ(cols(s, 25, 2, 71), walk_prompt_utf8) << tmux_screen_text(s);
    EXPECT_EQ(s.cursor_col, 25);
    EXPECT_EQ(s.cursor_row, 10);

    // Down twice, PgDn, and a new value for the third field of the second line.
    tmux_send_keys(run, {"Down", "Down", "NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "(GV2H")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"Escape"});
    // The value is typed only once this prompt shows: a terminal sends Esc as the byte that also
    // begins longer key sequences, so keys sent right behind it could be read together with it as
    // one key.
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in a new value")) << tmux_screen_text(tmux_capture(run));
    tmux_send_text(run, "7.25");
    tmux_send_keys(run, {"Enter"});
    // The blank after 7.25 matters: it shows that the value took the place of the old 7.50 and was
    // not put in front of it.
    ASSERT_TRUE(tmux_wait_for_text(run, "(GV2H 2.5 150 7.25 ")) << tmux_screen_text(tmux_capture(run));
    s = tmux_capture(run);
    EXPECT_EQ(cols(s, 12, 25, 28), "7.25");
    EXPECT_EQ(s.at(25, 12).attr, 0x02);

    // PgUp goes back, then PgDn to the end saves.
    tmux_send_keys(run, {"PPage"});
    // The blank after GV2 keeps this from matching the line of GV2H, which was on the screen
    // before.
    ASSERT_TRUE(tmux_wait_for_text(run, "    (GV2 2 150")) << tmux_screen_text(tmux_capture(run));
    // Each press moves one data line on, and the last must step past the end to bring up the
    // question. If the example gains data lines, this count has to grow.
    for (int i = 0; i < 12; ++i) tmux_send_keys(run, {"NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"y"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));

    std::string edited = example;
    // This changes the first "7.50" in the file, which has to be the third field of the GV2H line.
    // Comparing whole files also shows that no other byte changed.
    edited.replace(edited.find("7.50"), 4, "7.25");
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), edited);
    EXPECT_EQ(read_file(dir.at("GATE150.BAK")), example);
}

TEST_F(Terminal, NotFoundThenQuit) {
    tmux_run run = start();
    tmux_send_text(run, "nosuch");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, "File not found")) << tmux_screen_text(tmux_capture(run));
    tmux_screen s = tmux_capture(run);
    // The mask keeps the low four bits, the text colour, so the background is left out of the
    // comparison.
    EXPECT_EQ(s.at(2, 24).attr & 0x0F, 4) << tmux_screen_text(s);
    // The name was typed in lower case and is shown in capitals.
    EXPECT_EQ(cols(s, 2, 34, 39), "NOSUCH");
    tmux_send_text(run, "quit");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
}

// The quit question's "no" goes round to the prompt with the last name offered.
TEST_F(Terminal, SecondFileAfterNo) {
    tmux_run run = start();
    tmux_send_text(run, "gate150.cat");
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    for (int i = 0; i < 12; ++i) tmux_send_keys(run, {"NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(run));
    tmux_send_keys(run, {"n"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Type in the name")) << tmux_screen_text(tmux_capture(run));
    tmux_screen s = tmux_capture(run);
    EXPECT_EQ(cols(s, 2, 23, 44), "File Name: GATE150.CAT") << tmux_screen_text(s);
    // Enter alone takes the name offered.
    tmux_send_keys(run, {"Enter"});
    ASSERT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
    s = tmux_capture(run);
    EXPECT_EQ(cols(s, 2, 23, 44), "File Name: GATE150.CAT") << tmux_screen_text(s);
    EXPECT_EQ(cols(s, 4, 12, 33), "Layer Name: VALVE-GATE") << tmux_screen_text(s);
    for (int i = 0; i < 12; ++i) tmux_send_keys(run, {"NPage"});
    ASSERT_TRUE(tmux_wait_for_text(run, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(run));
    // A capital Y here, a small one in the other tests: both must be taken as yes.
    tmux_send_keys(run, {"Y"});
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    // Walked twice without an edit: nothing written, no backup made.
    EXPECT_EQ(read_file(dir.at("GATE150.CAT")), example);
    EXPECT_FALSE(std::filesystem::exists(dir.at("GATE150.BAK")));
}

}  // namespace

// Under a Turkish locale the C library's upper case of "i" is not "I". A catalog whose
// line kinds are written in lower case ("parm", "catalog", "note"), its name typed in
// lower case and the quit question answered with "y" give the same screens and files as
// under the plain locale: the name shown and the backup are "PIPING".
TEST(TerminalLocale, TurkishGivesTheSameSessionAsPlain) {
    // Without the locale installed, the program could not switch to it and the comparison would
    // pass without testing anything.
    ASSERT_TRUE(locale_installed("tr_TR.UTF-8")) << "tr_TR.UTF-8 is missing: generate it (locale-gen), as .ci/run does";
    std::string catalog = read_file(source_path("examples/GATE150.CAT"));
    // Lowers only the letters before the "=" or blank, in place, so the length stays the same.
    // Plain arithmetic does it ('P' - 'A' + 'a' is 'p'), so the test's own locale plays no part.
    for (const char* kind : {"PARM=", "CATALOG ", "NOTE "})
        for (std::size_t at = catalog.find(kind); at != std::string::npos; at = catalog.find(kind, at + 1))
            for (std::size_t k = 0; kind[k] && kind[k] != '=' && kind[k] != ' '; ++k)
                catalog[at + k] = static_cast<char>(catalog[at + k] - 'A' + 'a');
    struct session {
        std::string walk_screen, saved, backup;
    };
    // Runs the same session under the given locale in a folder of its own, so neither run sees the
    // other's files.
    auto run_in = [&](const std::string& locale) {
        scratch_dir dir;
        write_file(dir.at("piping.cat"), catalog);
        tmux_options options;
        options.dir = dir.path.string();
        // LC_ALL outranks LANG and the other LC_ variables, so a setting inherited from the
        // machine cannot win.
        options.env = {{"LANG", locale}, {"LC_ALL", locale}};
        tmux_run run = tmux_start({bin_path("catpad")}, options);
        session s;
        EXPECT_TRUE(tmux_wait_for_text(run, "File Name:")) << tmux_screen_text(tmux_capture(run));
        tmux_send_text(run, "piping.cat");
        tmux_send_keys(run, {"Enter"});
        EXPECT_TRUE(tmux_wait_for_text(run, ":Change Field")) << tmux_screen_text(tmux_capture(run));
        s.walk_screen = tmux_screen_text(tmux_capture(run));
        // One edit, so that the save writes the file and its backup.
        tmux_send_keys(run, {"Escape"});
        EXPECT_TRUE(tmux_wait_for_text(run, "Type in a new value")) << tmux_screen_text(tmux_capture(run));
        tmux_send_text(run, "3");
        tmux_send_keys(run, {"Enter"});
        EXPECT_TRUE(tmux_wait_for_text(run, "    (GV2 3 150")) << tmux_screen_text(tmux_capture(run));
        for (int i = 0; i < 12; ++i) tmux_send_keys(run, {"NPage"});
        EXPECT_TRUE(tmux_wait_for_text(run, "Quit (Y/N):<N>")) << tmux_screen_text(tmux_capture(run));
        tmux_send_keys(run, {"y"});
        EXPECT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
        EXPECT_EQ(tmux_exit_status(run), 0);
        s.saved = read_file(dir.at("piping.cat"));
        // If there is no backup under this name, the member stays empty and the comparison with
        // the catalog below fails.
        if (std::filesystem::exists(dir.at("PIPING.BAK"))) s.backup = read_file(dir.at("PIPING.BAK"));
        return s;
    };
    const session plain = run_in("C.UTF-8");
    const session tr = run_in("tr_TR.UTF-8");
    // Two runs that fail alike would still be equal, so the plain run is checked against known
    // text first and the Turkish run then against the plain one.
    EXPECT_NE(plain.walk_screen.find("File Name: PIPING.CAT"), std::string::npos) << plain.walk_screen;
    EXPECT_NE(plain.walk_screen.find("PARM1: Size"), std::string::npos) << plain.walk_screen;
    EXPECT_EQ(tr.walk_screen, plain.walk_screen);
    std::string edited = catalog;
    // Built from the lowered catalog, so the save must also keep the line kinds in lower case.
    edited.replace(edited.find("(GV2 2 150"), 10, "(GV2 3 150");
    EXPECT_EQ(plain.saved, edited);
    EXPECT_EQ(tr.saved, plain.saved);
    EXPECT_EQ(plain.backup, catalog);
    EXPECT_EQ(tr.backup, plain.backup);
}
