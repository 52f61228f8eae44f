// copy_file on its own: exact copies, and failures that never spoil an installed file.
#include "install_fixture.h"

#include "dos_testing.h"
#include "dosfs.h"
#include "install_copy.h"
#include "install_screen_front.h"
#include "small_disk.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct Copy : install_fixture {
    std::string src_dir, dst_dir;  // host directories of A:\SRC and C:\DST
    install_state state;
    screen_front front;
    void SetUp() override {
        install_fixture::SetUp();
        fs::create_directories(disks_dir + "/WORK/SRC");
        insert("WORK");
        src_dir = disks_dir + "/WORK/SRC";
        dst_dir = c_dir + "/DST";
        fs::create_directories(dst_dir);
    }
};

class CopySizes : public Copy, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(CopySizes, GiveTheSameBytesAndReplaceAFileOfTheSameName) {
    const std::string bytes = binary_bytes(GetParam(), 7);
    write_file(src_dir + "/FILE.DAT", bytes);
    write_file(dst_dir + "/FILE.DAT", "an older and longer file standing in the way");
    start_script("");
    EXPECT_EQ(copy_file(state, front, "A:\\SRC\\FILE.DAT", "C:\\DST", "FILE.DAT"), dialog_answer::go_on);
    EXPECT_EQ(host_tree(dst_dir), (file_set{{"FILE.DAT", bytes}}));
    EXPECT_EQ(state.copy_under_way, nullptr);
}

INSTANTIATE_TEST_SUITE_P(AroundTheBuffer, CopySizes,
                         ::testing::Values(0, 1, 255, 256, 257, 512, 100000, copy_buffer_size - 1,
                                           copy_buffer_size, copy_buffer_size + 1, 3 * copy_buffer_size + 7));

struct failure_case {
    std::string name;
    dos_fault fault;
    long after;  // reads and opens counted in calls, writes in bytes
    std::string key;
    std::string first_line;
    dialog_answer answer;
};
// A case prints as its name (in the test listing and in failure messages), not as
// the bytes of the struct.
void PrintTo(const failure_case& c, std::ostream* os) { *os << c.name; }

class CopyFailures : public Copy, public ::testing::WithParamInterface<failure_case> {};

// Whatever fails, the file that stood under the name stays whole and nothing else is
// left in the directory.
TEST_P(CopyFailures, AreReportedAndLeaveTheInstalledFileAsItWas) {
    const failure_case& c = GetParam();
    // Several buffers long, so that a read three pieces on fails part way.
    write_file(src_dir + "/FILE.DAT", binary_bytes(3 * copy_buffer_size + 3000, 3));
    write_file(dst_dir + "/FILE.DAT", "installed before");
    dos_inject_fault(c.fault, c.after);
    start_script(c.key);
    EXPECT_EQ(copy_file(state, front, "A:\\SRC\\FILE.DAT", "C:\\DST", "FILE.DAT"), c.answer);
    dos_clear_faults();
    EXPECT_EQ(seen, (std::vector<std::string>{"error: " + c.first_line +
                                              " | Press R - Retry, C - Cancel, A - Abort"}));
    EXPECT_EQ(host_tree(dst_dir), (file_set{{"FILE.DAT", "installed before"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CopyFailures,
    ::testing::Values(
        failure_case{"SourceWillNotOpen", dos_fault::open_read, 0, "a", "Cannot Open Destination File", dialog_answer::give_up},
        failure_case{"DestinationWillNotOpen", dos_fault::open_write, 0, "c", "Cannot Open Destination File", dialog_answer::cancel},
        failure_case{"ReadFailsPartWay", dos_fault::read, 3, "r", "Cannot Read Source File", dialog_answer::retry},
        failure_case{"ReadFailsAtOnce", dos_fault::read, 0, "A", "Cannot Read Source File", dialog_answer::give_up},
        failure_case{"WriteFailsPartWay", dos_fault::write, 1000, "C", "Cannot Write Destination File", dialog_answer::cancel},
        failure_case{"WriteFailsAtOnce", dos_fault::write, 0, "x", "Cannot Write Destination File", dialog_answer::retry},
        failure_case{"RenameFails", dos_fault::rename, 0, "{Esc}", "Cannot Write Destination File", dialog_answer::retry},
        failure_case{"MemoryRunsOutOpening", dos_fault::memory, 0, "a", "Cannot Open Destination File", dialog_answer::give_up},
        failure_case{"MemoryRunsOutWriting", dos_fault::memory, 1, "c", "Cannot Open Destination File", dialog_answer::cancel}),
    [](const auto& param_info) { return param_info.param.name; });

// A source that has gone leaves the destination alone: the destination is never
// opened unless the source did.
TEST_F(Copy, AMissingSourceNeverTouchesTheDestination) {
    write_file(dst_dir + "/GONE.DAT", "installed before");
    start_script("A");
    EXPECT_EQ(copy_file(state, front, "A:\\SRC\\GONE.DAT", "C:\\DST", "GONE.DAT"), dialog_answer::give_up);
    EXPECT_EQ(seen.at(0), "error: Cannot Open Destination File | Press R - Retry, C - Cancel, A - Abort");
    EXPECT_EQ(host_tree(dst_dir), (file_set{{"GONE.DAT", "installed before"}}));
}

TEST_F(Copy, AMissingDestinationDirectoryIsAnOpenFailure) {
    write_file(src_dir + "/FILE.DAT", "data");
    start_script("c");
    EXPECT_EQ(copy_file(state, front, "A:\\SRC\\FILE.DAT", "C:\\NOWHERE\\DEEPER", "FILE.DAT"),
              dialog_answer::cancel);
    EXPECT_EQ(seen.at(0), "error: Cannot Open Destination File | Press R - Retry, C - Cancel, A - Abort");
    EXPECT_FALSE(fs::exists(c_dir + "/NOWHERE"));
}

// A copy that is not put in place, abandoned by the break handler (once or twice) or
// only ended by its handle going, leaves no temporary and the installed file whole; the
// run names it only while it lives.
class AbandonedCopies : public Copy, public ::testing::WithParamInterface<int> {};

TEST_P(AbandonedCopies, LeaveNoTemporaryAndTheInstalledFileWhole) {
    write_file(src_dir + "/FILE.DAT", "data");
    write_file(dst_dir + "/FILE.DAT", "installed before");
    write_file(dst_dir + "/NEW.DAT.KEEP", "another file");
    start_script("");
    for (const char* name : {"FILE.DAT", "NEW.DAT"}) {
        copy_files files(state);
        EXPECT_EQ(state.copy_under_way, &files);
        std::string error;
        ASSERT_TRUE(dos_open_read("A:\\SRC\\FILE.DAT", files.source, error)) << error;
        ASSERT_TRUE(dos_replace_begin(std::string("C:\\DST\\") + name, files.dest, error)) << error;
        ASSERT_TRUE(dos_replace_write(files.dest, "new bytes", 9));
        for (int k = 0; k < GetParam(); ++k) state.copy_under_way->abandon();
    }
    EXPECT_EQ(state.copy_under_way, nullptr);
    EXPECT_EQ(host_tree(dst_dir), (file_set{{"FILE.DAT", "installed before"}, {"NEW.DAT.KEEP", "another file"}}));
    // Nothing under way: abandoning and copying go on as ever.
    EXPECT_EQ(copy_file(state, front, "A:\\SRC\\FILE.DAT", "C:\\DST", "FILE.DAT"), dialog_answer::go_on);
    EXPECT_EQ(read_file(dst_dir + "/FILE.DAT"), "data");
}

INSTANTIATE_TEST_SUITE_P(TimesAbandoned, AbandonedCopies, ::testing::Values(0, 1, 2));

}  // namespace

namespace {

// The figure the progress window shows, in K ("" when none is shown).
std::string shown_space() {
    const std::string row = con_row_text(17, 37, 56);
    return row.substr(0, row.find(" K"));
}

}  // namespace

// Near the end of the disk the free space shown after each file is what the system
// tells, also where another program has taken the room meanwhile: the figure kept
// between files never shows room that is not there.
TEST_F(Copy, TheFreeSpaceShownNearAFullDiskIsTheSystemsFigure) {
    small_disk room("4M");
    ASSERT_FALSE(room.path.empty());
    setenv("TALVEX_DRIVES", ("A=" + link + ";C=" + room.path).c_str(), 1);
    fs::create_directories(room.at("DST"));
    for (const char* name : {"ONE.DAT", "TWO.DAT"}) write_file(src_dir + "/" + name, binary_bytes(100000, 3));
    start_script("");
    state.dest_drive = "C:";
    state.dest_drive_number = 2;
    std::uint64_t bytes = 0;
    front.status_window(window_step::open, state, "A:\\SRC\\ONE.DAT", "C:\\DST");
    ASSERT_TRUE(dos_free_space(3, bytes));
    EXPECT_EQ(shown_space(), std::to_string(bytes / 1000));
    dos_find_block found;
    ASSERT_EQ(dos_find_first("A:\\SRC\\ONE.DAT", 0, found), 0);
    ASSERT_EQ(front.copy(state, "A:\\SRC\\ONE.DAT", "C:\\DST", found), dialog_answer::go_on);
    front.status_window(window_step::next, state, "A:\\SRC\\TWO.DAT", "C:\\DST");
    ASSERT_TRUE(dos_free_space(3, bytes));
    EXPECT_EQ(shown_space(), std::to_string(bytes / 1000));
    // Another program fills the disk.
    ASSERT_TRUE(use_up_space(room, 0));
    ASSERT_TRUE(dos_free_space(3, bytes));
    ASSERT_LT(bytes, 100000u);
    front.status_window(window_step::next, state, "A:\\SRC\\TWO.DAT", "C:\\DST");
    EXPECT_EQ(shown_space(), std::to_string(bytes / 1000));
    front.status_window(window_step::close, state, "", "");
}
