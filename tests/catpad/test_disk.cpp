// Saves that the disk refuses, for real: a full disk (a small tmpfs), and a file or a
// folder made immutable (chattr +i, which stops root too). The file and its backup stay
// whole, row 24 gives the system's reason, and the save can be tried again.
#include "session.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/mount.h>

namespace {

namespace fs = std::filesystem;

const std::string to_end = "{PgDn}{PgDn}";
const std::string save_choices = "R: Retry   A: Another Name   G: Give Up";

std::string edited_example() {
    std::string edited = example_catalog;
    edited.replace(edited.find("10"), 2, "77");
    return edited;
}

class FullDisk : public testing::Test {
protected:
    scratch_dir dir;
    std::string disk = dir.at("disk");
    bool mounted = false;
    void SetUp() override {
        fs::create_directory(disk);
        ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k"), 0) << "cannot mount a tmpfs: " << std::strerror(errno);
        mounted = true;
    }
    void TearDown() override {
        if (mounted) umount(disk.c_str());
    }
    // Fills the disk to the last byte.
    void fill() {
        std::ofstream out(disk + "/FILLER", std::ios::binary);
        std::string block(4096, 'f');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) out.flush();
    }
};

TEST_F(FullDisk, SaveSaysWhyAndRetries) {
    cwd_guard cwd{disk};
    write_file(disk + "/T.CAT", crlf(example_catalog));
    write_file(disk + "/T.BAK", crlf("an older backup\n"));
    fill();
    std::string keys = "t.cat{Enter}{Esc}77{Enter}" + to_end;
    ASSERT_FALSE(run_catpad(keys));
    EXPECT_EQ(row(24), row_with({{2, "Cannot save T.CAT: No space left on device"}})) << con_dump();
    EXPECT_EQ(row(25), row_with({{2, save_choices}})) << con_dump();
    EXPECT_EQ(read_file(disk + "/T.CAT"), crlf(example_catalog));
    EXPECT_EQ(read_file(disk + "/T.BAK"), crlf("an older backup\n"));
    // Room made while the question stands; the retry saves the edits.
    ASSERT_FALSE(run_catpad(keys + "r", [&](std::size_t used) {
        if (used == con_keys(keys).size()) fs::remove(disk + "/FILLER");
    }));
    EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
    EXPECT_EQ(read_file(disk + "/T.CAT"), crlf(edited_example()));
    EXPECT_EQ(read_file(disk + "/T.BAK"), crlf(example_catalog));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(disk)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"T.BAK", "T.CAT"}));
}

class Immutable : public testing::Test {
protected:
    scratch_dir dir;
    cwd_guard cwd{dir.path};
    std::vector<std::string> marked;
    void immutable(const std::string& path) {
        ASSERT_EQ(run_command("chattr +i " + shell_quote(path), dir.path.string()), 0);
        marked.push_back(path);
    }
    void TearDown() override {
        for (const std::string& path : marked) run_command("chattr -i " + shell_quote(path), dir.path.string());
    }
};

// An immutable file, or an immutable folder: the warning at once, the walk, and a save
// that fails with the reason, the file as it was.
TEST_F(Immutable, WarningThenFailedSave) {
    for (bool folder : {false, true}) {
        std::string sub = dir.at(folder ? "folder" : "file");
        fs::create_directory(sub);
        write_file(sub + "/T.CAT", crlf(example_catalog));
        immutable(folder ? sub : sub + "/T.CAT");
        cwd_guard inside{sub};
        ASSERT_FALSE(run_catpad("t.cat{Enter}"));
        EXPECT_EQ(row(24), row_with({{2, "T.CAT is read-only: Operation not permitted"}})) << folder << "\n" << con_dump();
        EXPECT_EQ(attr_at(2, 24), error_attr);
        EXPECT_EQ(row(25), row_with({{2, walk_prompt}})) << con_dump();
        ASSERT_FALSE(run_catpad("t.cat{Enter}{Esc}77{Enter}" + to_end));
        EXPECT_EQ(row(24), row_with({{2, "Cannot save T.CAT: Operation not permitted"}})) << folder << "\n" << con_dump();
        ASSERT_FALSE(run_catpad("t.cat{Enter}{Esc}77{Enter}" + to_end + "g"));
        EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
        EXPECT_EQ(read_file(sub + "/T.CAT"), crlf(example_catalog));
        EXPECT_FALSE(fs::exists(sub + "/T.BAK"));
        // Walked without an edit: no message at the end, nothing tried.
        ASSERT_FALSE(run_catpad("t.cat{Enter}" + to_end));
        EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
        EXPECT_EQ(read_file(sub + "/T.CAT"), crlf(example_catalog));
    }
}

// F2 on a file that cannot be saved: the reason and the choices; Give Up goes back to the
// walk with the edits kept, unsaved, and Another Name saves them elsewhere.
TEST_F(Immutable, F2ThatFailsKeepsTheEdits) {
    write_file(dir.at("T.CAT"), crlf(example_catalog));
    immutable(dir.at("T.CAT"));
    const std::string keys = "t.cat{Enter}{Esc}77{Enter}{F2}";
    ASSERT_FALSE(run_catpad(keys));
    EXPECT_EQ(row(24), row_with({{2, "Cannot save T.CAT: Operation not permitted"}})) << con_dump();
    EXPECT_EQ(row(25), row_with({{2, save_choices}})) << con_dump();
    ASSERT_FALSE(run_catpad(keys + "g{F1}"));
    EXPECT_NE(con_dump().find("unsaved changes"), std::string::npos) << con_dump();
    EXPECT_EQ(con_dump().find("no unsaved changes"), std::string::npos) << con_dump();
    ASSERT_FALSE(run_catpad(keys + "g{PgDn}{PgDn}g"));
    EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
    EXPECT_EQ(read_file(dir.at("T.CAT")), crlf(example_catalog));
    ASSERT_FALSE(run_catpad(keys + "acopy.cat{Enter}"));
    EXPECT_EQ(row(24), row_with({{2, "Saved COPY.CAT"}})) << con_dump();
    EXPECT_EQ(row(25), row_with({{2, walk_prompt}})) << con_dump();
    EXPECT_EQ(read_file(dir.at("COPY.CAT")), crlf(edited_example()));
}

// Saved under another name, in a folder that can be written.
TEST_F(Immutable, SaveUnderAnotherName) {
    write_file(dir.at("T.CAT"), crlf(example_catalog));
    immutable(dir.at("T.CAT"));
    ASSERT_FALSE(run_catpad("t.cat{Enter}{Esc}77{Enter}" + to_end + "acopy.cat{Enter}"));
    EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
    EXPECT_EQ(read_file(dir.at("COPY.CAT")), crlf(edited_example()));
    EXPECT_EQ(read_file(dir.at("T.CAT")), crlf(example_catalog));
}

}  // namespace
