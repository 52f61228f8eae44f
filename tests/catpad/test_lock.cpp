// Two editors of one catalog: the one that opens it holds a lock on it for as long as it
// is open (and on the new file after a save); another finds it held, says so on row 24,
// walks the file as a read-only one and may not save it under its name.
#include "session.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string save_choices = "R: Retry   A: Another Name   G: Give Up";

// A lock on a file as another editor would hold it; let go when it goes.
struct held_lock {
    int fd = -1;
    explicit held_lock(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) release();
    }
    held_lock(const held_lock&) = delete;
    held_lock& operator=(const held_lock&) = delete;
    ~held_lock() { release(); }
    bool held() const { return fd >= 0; }
    void release() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

class Lock : public example_catalog_test {
protected:
    const std::string held_note = "T.CAT is being edited by another catpad (process " + std::to_string(getpid()) + ")";
    // Whether another editor could take the lock now.
    bool free_now() { return held_lock(dir.at("T.CAT")).held(); }
};

// While the catalog is open it is held, after F2 too (a save puts a new file in place);
// once the walk is over it is free again.
TEST_F(Lock, HeldWhileOpen) {
    std::vector<bool> free;
    const std::string keys = "t.cat{Enter}{Esc}77{Enter}{F2}{PgDn}{PgDn}";
    ASSERT_FALSE(run_catpad(keys, [&](std::size_t used) {
        if (used == 2 || used == 10 || used == 11 || used == con_keys(keys).size()) free.push_back(free_now());
    }));
    // At the file prompt, after the edit, after F2, at the quit question.
    EXPECT_EQ(free, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(read_file(dir.at("T.CAT")), edited);
}

// Held by another: row 24 says by whom, the walk and the edits work, the save under the
// catalog's name is refused with that reason until the other lets it go; no recovery file
// of this editor's is written beside the other's catalog.
TEST_F(Lock, HeldByAnother) {
    held_lock other(dir.at("T.CAT"));
    ASSERT_TRUE(other.held());
    ASSERT_FALSE(run_catpad("t.cat{Enter}"));
    EXPECT_EQ(row(24), row_with({{2, held_note}})) << con_dump();
    EXPECT_EQ(attr_at(2, 24), error_attr);
    const std::string keys = "t.cat{Enter}{Esc}77{Enter}{PgDn}{PgDn}";
    ASSERT_FALSE(run_catpad(keys));
    EXPECT_EQ(row(24), row_with({{2, "Cannot save T.CAT: being edited by another catpad (process " +
                                          std::to_string(getpid()) + ")"}}))
        << con_dump();
    EXPECT_EQ(row(25), row_with({{2, save_choices}})) << con_dump();
    EXPECT_EQ(read_file(dir.at("T.CAT")), original);
    EXPECT_FALSE(fs::exists(dir.at("T.CAT.RCV")));
    EXPECT_FALSE(fs::exists(dir.at("T.BAK")));
    // Still held: Retry is refused again; let go, Retry saves.
    ASSERT_FALSE(run_catpad(keys + "r"));
    EXPECT_EQ(row(25), row_with({{2, save_choices}})) << con_dump();
    EXPECT_EQ(read_file(dir.at("T.CAT")), original);
    ASSERT_FALSE(run_catpad(keys + "r", [&](std::size_t used) {
        if (used == con_keys(keys).size()) other.release();
    }));
    EXPECT_EQ(row(25), row_with({{2, "Quit (Y/N):<N>"}})) << con_dump();
    EXPECT_EQ(read_file(dir.at("T.CAT")), edited);
    EXPECT_EQ(read_file(dir.at("T.BAK")), original);
}

// Held by another: F2 is refused too, and Another Name saves the edits elsewhere, which
// this editor then holds.
TEST_F(Lock, HeldByAnotherSavedUnderAnotherName) {
    held_lock other(dir.at("T.CAT"));
    ASSERT_TRUE(other.held());
    const std::string keys = "t.cat{Enter}{Esc}77{Enter}{F2}";
    ASSERT_FALSE(run_catpad(keys));
    EXPECT_EQ(row(25), row_with({{2, save_choices}})) << con_dump();
    bool copy_held = false;
    ASSERT_FALSE(run_catpad(keys + "acopy.cat{Enter}", [&](std::size_t used) {
        if (used == con_keys(keys + "acopy.cat{Enter}").size()) copy_held = !held_lock(dir.at("COPY.CAT")).held();
    }));
    EXPECT_EQ(row(24), row_with({{2, "Saved COPY.CAT"}})) << con_dump();
    EXPECT_TRUE(copy_held);
    EXPECT_EQ(read_file(dir.at("COPY.CAT")), edited);
    EXPECT_EQ(read_file(dir.at("T.CAT")), original);
}

}  // namespace
