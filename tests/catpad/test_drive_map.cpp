// A faulty TALVEX_DRIVES, told by the editor binary before it takes the terminal: one
// line on standard error naming the entry, exit status 2.
#include "scratch.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct map_fault {
    const char* name;
    const char* map;
    const char* message;
};

class DriveMapFault : public ::testing::TestWithParam<map_fault> {};

TEST_P(DriveMapFault, IsToldOnStandardErrorWithExitStatus2) {
    const map_fault& f = GetParam();
    scratch_dir scratch;
    std::filesystem::create_directories(scratch.at("c"));
    std::string out, err;
    const int status =
        run_command("TALVEX_DRIVES=" + shell_quote(f.map) + " " + shell_quote(bin_path("catpad")),
                    scratch.path.string(), &out, &err);
    EXPECT_EQ(status, 2) << err;
    EXPECT_EQ(err, std::string("catpad: ") + f.message + "\n");
    EXPECT_EQ(out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Catpad, DriveMapFault,
    ::testing::Values(map_fault{"MissingDirectory", "C=/nonexistent", "TALVEX_DRIVES: C=/nonexistent: no such directory"},
                      map_fault{"LetterTwice", "C=c;C=c", "TALVEX_DRIVES: C=c: drive C: is mapped twice"},
                      map_fault{"Malformed", "C=c;x", "TALVEX_DRIVES: x: not a drive letter, '=' and a path"},
                      map_fault{"MissingMemberOfASet", "A=c,d", "TALVEX_DRIVES: A=c,d: d: no such directory"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
