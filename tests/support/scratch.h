// Scratch directories and small file helpers for the tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A fresh empty directory under the system's temporary directory, removed (with all it
// holds) when the object goes. Tests that run a program in it may chdir() there with
// cwd_guard.
struct scratch_dir {
    std::filesystem::path path;
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    // path / relative, as a string.
    std::string at(const std::string& relative) const;
};

// Changes the current directory for its lifetime.
struct cwd_guard {
    std::filesystem::path saved;
    explicit cwd_guard(const std::filesystem::path& to);
    ~cwd_guard();
};

// Sets an environment variable for its lifetime (an empty value too) and afterwards puts
// the old value back, or unsets it when it had none.
struct env_guard {
    std::string name;
    bool had;
    std::string old;
    env_guard(const std::string& name, const std::string& value);
    ~env_guard();
};

// Whole files as bytes.
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

// Runs a command through /bin/sh in dir; returns its exit status (or 128 + signal).
// Standard output and standard error are captured when the pointers are given.
int run_command(const std::string& command, const std::string& dir,
                std::string* out = nullptr, std::string* err = nullptr);

// The path of a built program: TALVEX_BIN_DIR/name, or, where the build lies in a folder
// that other users cannot reach (a checkout in /root or in a folder of mode 0700), a copy
// of it made for this test program in a folder that any user can reach and run it from,
// for the tests that run it as another user.
std::string bin_path(const std::string& name);
// The path of a file in the source tree.
std::string source_path(const std::string& relative);
// Quotes a text for /bin/sh.
std::string shell_quote(const std::string& text);

// The lines of a text, each without its line end (end: "\n", or "\r\n" for a DOS
// file); a last line without an end counts, an empty text has none.
std::vector<std::string> lines_of(const std::string& text, const std::string& end = "\n");

// A part of a test's name from any text: its ASCII letters and digits ("{Esc}" gives
// "Esc"), "None" when it has none.
std::string name_from(const std::string& text);

// True when the system has the locale (as "tr_TR.UTF-8"), so that a program run under it
// really runs in it. A test that needs a locale fails without it: it never skips.
bool locale_installed(const std::string& name);
