// A scratch folder as the current directory, with the drive map and the home directory
// under the test's control, for the tests of the DOS file services.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "dos_testing.h"
#include "dosfs.h"
#include "scratch.h"

struct dos_test : ::testing::Test {
    scratch_dir scratch;
    // HOME is the scratch folder's "home" (C: by default); TALVEX_DRIVES maps nothing.
    env_guard home{"HOME", scratch.at("home")};
    env_guard drives{"TALVEX_DRIVES", ""};
    std::unique_ptr<cwd_guard> cwd;

    void SetUp() override {
        std::filesystem::create_directory(scratch.at("home"));
        cwd = std::make_unique<cwd_guard>(scratch.path);
    }
    void TearDown() override { dos_clear_faults(); }

    void map_drives(const std::string& value) { setenv("TALVEX_DRIVES", value.c_str(), 1); }
    std::string at(const std::string& relative) const { return scratch.at(relative); }
    void make_dir(const std::string& relative) const { std::filesystem::create_directories(at(relative)); }
    void make_file(const std::string& relative, const std::string& bytes = "x") const {
        std::filesystem::create_directories(std::filesystem::path(at(relative)).parent_path());
        write_file(at(relative), bytes);
    }
    bool host_exists(const std::string& relative) const {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(at(relative), ec));
    }
};

// Every name a search finds, in the order found ("" when it finds nothing).
inline std::string found_names(const std::string& pattern, int attrib) {
    dos_find_block block;
    std::string names;
    for (int r = dos_find_first(pattern, attrib, block); r == 0; r = dos_find_next(block)) {
        if (!names.empty()) names += ' ';
        names += block.name;
    }
    return names;
}
