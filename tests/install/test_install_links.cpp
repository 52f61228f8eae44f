// Links standing in a destination folder: the overwrite question counts them, and the
// copy replaces each by the file it installs, never writing where the link points. And
// what a killed install left in a destination folder.
#include "install_fixture.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using prompts = std::vector<std::string>;

struct link_case {
    std::string name;
    bool dangling;  // the link points at nothing, else at a file outside the drive
};

class DestinationLinks : public install_fixture, public ::testing::WithParamInterface<link_case> {};

TEST_P(DestinationLinks, AreAskedAboutAndReplacedByTheInstalledFile) {
    const link_case& c = GetParam();
    scratch_dir outside;
    const std::string target = outside.at("precious");
    if (!c.dangling) write_file(target, "not the installer's to write");
    fs::create_directories(c_dir + "/SPECS");
    fs::create_symlink(target, c_dir + "/SPECS/SPECS1.DAT");
    insert("SPECS");
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}OQ"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:", "directory: C:\\SPECS",
                             "error: C:\\SPECS already exists | Press C - Cancel  O - Overwrite", "menu"}));
    EXPECT_FALSE(fs::is_symlink(c_dir + "/SPECS/SPECS1.DAT"));
    EXPECT_EQ(host_tree(c_dir), expected_install('B'));
    if (c.dangling) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    } else {
        EXPECT_EQ(read_file(target), "not the installer's to write");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DestinationLinks,
                         ::testing::Values(link_case{"ToAFileOutside", false}, link_case{"ToNothing", true}),
                         [](const auto& param_info) { return param_info.param.name; });

// Cancelled at the question, a link stays as it was.
TEST_F(install_fixture, ALinkInTheDestinationStaysWhenTheOptionIsCancelled) {
    scratch_dir outside;
    write_file(outside.at("precious"), "kept");
    fs::create_directories(c_dir + "/SPECS");
    fs::create_symlink(outside.at("precious"), c_dir + "/SPECS/SPECS1.DAT");
    insert("SPECS");
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}CQ"), 0);
    EXPECT_TRUE(fs::is_symlink(c_dir + "/SPECS/SPECS1.DAT"));
    EXPECT_EQ(read_file(outside.at("precious")), "kept");
}

// An install killed outright leaves the temporary of its copy; the next install into
// that folder removes it.
TEST_F(install_fixture, AnInstallRemovesTheTemporaryOfAKilledOne) {
    fs::create_directories(c_dir + "/SPECS");
    write_file(c_dir + "/SPECS/.talvex-k1LLed", "40 MB of a half copy");
    insert("SPECS");
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}Q"), 0);
    EXPECT_EQ(host_tree(c_dir), expected_install('B'));
    EXPECT_FALSE(fs::exists(c_dir + "/SPECS/.talvex-k1LLed"));
}

}  // namespace
