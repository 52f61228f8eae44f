// Short memory in the file services: a call that cannot get the memory it needs fails as
// any failing system call does (ENOMEM, "Cannot allocate memory"), leaves nothing open and
// nothing written, and never lets std::bad_alloc out to the program.
#include "test_dos_fixture.h"
#include "test_fat_tools.h"
#include "slowed.h"

#include <cerrno>
#include <cstring>

namespace {

const std::string no_memory = std::strerror(ENOMEM);

struct memory_test : dos_test {
    void SetUp() override {
        dos_test::SetUp();
        make_file("home/T.TXT", "line\r\n");
    }
};

// Each call that reads, on a host drive and on an image.
TEST_F(memory_test, ReadsFailWithTheReason) {
    REQUIRE_FAT_TOOLS();
    write_file(at("t.txt"), "line\r\n");
    ASSERT_TRUE(make_fat_image(at("a.img"), 360, "-n DISK1"));
    ASSERT_TRUE(copy_to_image(at("a.img"), at("t.txt"), "::T.TXT"));
    map_drives("A=" + at("a.img"));
    for (const std::string name : {"C:\\T.TXT", "A:\\T.TXT"}) {
        SCOPED_TRACE(name);
        dos_inject_fault(dos_fault::memory);
        std::string error, text;
        dos_reader reader;
        EXPECT_FALSE(dos_open_read(name, reader, error));
        EXPECT_EQ(error, no_memory);
        EXPECT_FALSE(reader.open);
        EXPECT_EQ(reader.fd, -1);
        error.clear();
        EXPECT_FALSE(dos_read_text_file(name, text, error));
        EXPECT_EQ(error, no_memory);
        dos_text_reader text_reader;
        error.clear();
        EXPECT_FALSE(dos_open_text(name, text_reader, error));
        EXPECT_EQ(error, no_memory);
        // With the memory back, the same calls succeed.
        dos_clear_faults();
        EXPECT_TRUE(dos_read_text_file(name, text, error)) << error;
        EXPECT_EQ(text, "line\n");
    }
}

TEST_F(memory_test, ASearchTellsItRanShort) {
    dos_find_block block;
    dos_inject_fault(dos_fault::memory);
    EXPECT_EQ(dos_find_first("C:\\*.*", 0, block), -1);
    EXPECT_EQ(block.failure, ENOMEM);
    dos_clear_faults();
    ASSERT_EQ(dos_find_first("C:\\*.*", 0, block), 0);
    EXPECT_EQ(block.name, "T.TXT");
    EXPECT_EQ(block.failure, 0);
}

// A replacement that cannot get its memory leaves the old file whole and no temporary:
// at its start, and when its text cannot be staged.
TEST_F(memory_test, AReplacementLeavesTheOldFileAndNoTemporary) {
    for (long after : {0L, 1L}) {
        SCOPED_TRACE(after);
        dos_inject_fault(dos_fault::memory, after);
        dos_replace out;
        std::string error;
        const bool begun = dos_replace_begin("C:\\T.TXT", out, error);
        EXPECT_EQ(begun, after > 0);
        if (begun) {
            EXPECT_FALSE(dos_replace_write_text(out, "new\n"));
            EXPECT_FALSE(dos_replace_commit(out, error));
        }
        EXPECT_EQ(error, no_memory);
        dos_clear_faults();
        EXPECT_EQ(read_file(at("home/T.TXT")), "line\r\n");
        EXPECT_EQ(temporaries_in(at("home")), 0);
    }
}

}  // namespace
