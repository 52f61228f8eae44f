// Unattended installs: the options of the command line run without a terminal, in-process
// (the screen model must stay blank: nothing is shown, no key is awaited) and as the
// built binary with standard input and output on files and pipes.
#include "install_fixture.h"

#include "console.h"
#include "dos_testing.h"
#include "dosfs.h"
#include "install_tables.h"
#include "install_unattended.h"
#include "tmux.h"

#include <filesystem>
#include <csignal>
#include <regex>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// The six disks in drive A: as a folder of disks; C: and D: as the fixture has them.
struct Unattended : install_fixture {
    std::unique_ptr<env_guard> set_drives;
    std::string out, err;  // what the last in-process run wrote

    void SetUp() override {
        install_fixture::SetUp();
        fs::remove_all(disks_dir + "/EMPTY");
        auto_disks = false;
        use_drives("A=" + disks_dir + "/*;C=" + c_dir + ";D=" + d_dir);
    }
    void use_drives(const std::string& map) {
        set_drives.reset();
        set_drives = std::make_unique<env_guard>("TALVEX_DRIVES", map);
    }
    // Runs install_main with the arguments and no keys; the screen must stay blank.
    int run_unattended_in_process(const std::vector<std::string>& args) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int code = run(args, "");
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        for (int row = 1; row <= screen_height; ++row)
            EXPECT_EQ(con_row_text(row), std::string(screen_width, ' ')) << "row " << row << "\n" << con_dump();
        EXPECT_TRUE(seen.empty());
        return code;
    }
    // The binary, as a process in the scratch folder, standard input from /dev/null.
    int run_binary(const std::string& arguments, std::string& stdout_text, std::string& stderr_text,
                   const std::string& user_prefix = "") {
        const char* map = std::getenv("TALVEX_DRIVES");
        return run_command(user_prefix + "env TALVEX_DRIVES=" + shell_quote(map ? map : "") + " " +
                               shell_quote(bin_path("install")) + " " + arguments,
                           scratch.path.string(), &stdout_text, &stderr_text);
    }
    // The files the options install, all together, under C:.
    static file_set expected_options(const std::string& letters) {
        file_set expected;
        for (char letter : letters)
            for (const auto& [path, bytes] : expected_install(letter)) expected[path] = bytes;
        return expected;
    }
    // Puts an old file into each destination the options' first rows guard.
    file_set fill_destinations(const std::string& letters) {
        file_set old;
        for (char letter : letters)
            for (int i = 0; procedure[i].option_number != 0; ++i) {
                if (procedure[i].option_number != letter - 'A' + 1) continue;
                const std::string dir = procedure[i].dest_path + 1;
                fs::create_directories(c_dir + "/" + dir);
                const std::string name = dir + "/" + (procedure[i].source_path + 1) + "1.DAT";
                write_file(c_dir + "/" + name, "old");
                old[name] = "old";
            }
        return old;
    }
};

}  // namespace

/* ---- Every option into an empty folder ---- */

class EveryOption : public Unattended, public ::testing::WithParamInterface<char> {};

TEST_P(EveryOption, InstallsIntoAnEmptyFolderWithALinePerFile) {
    const char letter = GetParam();
    EXPECT_EQ(run_unattended_in_process({"--options", std::string(1, letter), "A:", "C:"}), 0) << err;
    const file_set expected = expected_install(letter);
    EXPECT_EQ(host_tree(c_dir), expected);
    EXPECT_EQ(err, "");
    const std::vector<std::string> lines = lines_of(out);
    ASSERT_EQ(lines.size(), expected.size() + 1) << out;
    // Each line names the source and the destination, in the order of the rows.
    std::size_t k = 0;
    for (int i = 0; procedure[i].option_number != 0; ++i) {
        if (procedure[i].option_number != letter - 'A' + 1) continue;
        for (const auto& [name, bytes] :
             disk_contents().at(disk[procedure[i].disk_number - 1].volume_label).at(procedure[i].source_path + 1))
            EXPECT_EQ(lines[k++], std::string("A:") + procedure[i].source_path + "\\" + name + " -> C:" +
                                      procedure[i].dest_path + "\\" + name + ", " +
                                      std::to_string(bytes.size()) + " bytes");
    }
    expect_summary(lines.back(), expected.size(), bytes_of(expected));
}

INSTANTIATE_TEST_SUITE_P(Options, EveryOption, ::testing::Values('A', 'B', 'C', 'D', 'E', 'F'),
                         [](const auto& param_info) { return std::string(1, param_info.param); });

TEST_F(Unattended, SeveralOptionsInTheOrderGivenOptionsAfterTheDrives) {
    EXPECT_EQ(run_unattended_in_process({"A:", "C:", "--options=f,C"}), 0) << err;
    EXPECT_EQ(host_tree(c_dir), expected_options("CF"));
    const std::vector<std::string> lines = lines_of(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("A:\\TABLET\\", 0), 0u) << lines.front();  // F first
    expect_summary(lines.back(), expected_options("CF").size(), bytes_of(expected_options("CF")));
}

// The options run in order as at the menu: F first fills \TALVEX, so A then finds it
// full and stops.
TEST_F(Unattended, AnOptionFindsTheFilesOfAnEarlierOne) {
    EXPECT_EQ(run_unattended_in_process({"A:", "C:", "--options=F,A"}), 3) << err;
    EXPECT_EQ(host_tree(c_dir), expected_options("F"));
    EXPECT_EQ(err, "test_install: C:\\TALVEX already exists: option A stopped (--overwrite copies over it)\n");
}

TEST_F(Unattended, DirGivesEveryAskedDestination) {
    // Option C finds \TVX full of option A's files: --overwrite lets it copy into it.
    EXPECT_EQ(run_unattended_in_process({"--options", "A,C", "--dir", "\\TVX", "--overwrite", "A:", "D:"}), 0)
        << err;
    file_set expected;
    for (const auto& [path, bytes] : expected_options("AC")) {
        // Row 9 is fixed to \NIMBRA; every other row asks, and --dir answers.
        const bool nimbra = path.rfind("NIMBRA/", 0) == 0;
        expected[nimbra ? path : "TVX" + path.substr(path.find('/'))] = bytes;
    }
    EXPECT_EQ(host_tree(d_dir), expected);
    EXPECT_TRUE(host_tree(c_dir).empty());
}

/* ---- A full folder ---- */

class FullFolder : public Unattended, public ::testing::WithParamInterface<char> {};

// Without --overwrite an option whose destination holds files stops, the files stay as
// they were, and the run ends with status 3; with it, everything is copied over.
TEST_P(FullFolder, StopsTheOptionWithoutOverwriteAndCopiesOverWithIt) {
    const char letter = GetParam();
    const std::string letters(1, letter);
    const file_set old = fill_destinations(letters);
    const bool guarded = letter != 'F';  // the only row of F copies over without a check
    EXPECT_EQ(run_unattended_in_process({"--options", letters, "A:", "C:"}), guarded ? 3 : 0) << err;
    if (guarded) {
        EXPECT_EQ(host_tree(c_dir), old);
        EXPECT_NE(err.find("already exists: option " + letters + " stopped (--overwrite copies over it)"),
                  std::string::npos)
            << err;
        const std::vector<std::string> lines = lines_of(out);
        ASSERT_EQ(lines.size(), 1u) << out;
        expect_summary(lines.back(), 0, 0);
    }

    EXPECT_EQ(run_unattended_in_process({"--overwrite", "--options", letters, "A:", "C:"}), 0) << err;
    file_set expected = old;
    for (const auto& [path, bytes] : expected_install(letter)) expected[path] = bytes;
    EXPECT_EQ(host_tree(c_dir), expected);
    EXPECT_EQ(err, "");
}

INSTANTIATE_TEST_SUITE_P(Options, FullFolder, ::testing::Values('A', 'B', 'C', 'D', 'E', 'F'),
                         [](const auto& param_info) { return std::string(1, param_info.param); });

// A stopped option does not stop the others.
TEST_F(Unattended, AStoppedOptionLetsTheNextOnesRun) {
    const file_set old = fill_destinations("B");
    EXPECT_EQ(run_unattended_in_process({"--options", "B,D", "A:", "C:"}), 3);
    file_set expected = old;
    for (const auto& [path, bytes] : expected_install('D')) expected[path] = bytes;
    EXPECT_EQ(host_tree(c_dir), expected);
    EXPECT_EQ(err, "test_install: C:\\SPECS already exists: option B stopped (--overwrite copies over it)\n");
}

/* ---- Failures that would show a dialog ---- */

TEST_F(Unattended, AMissingDiskEndsTheRunNamingItsLabel) {
    use_drives("A=" + disks_dir + "/TVXDISK1," + disks_dir + "/TVXDISK3;C=" + c_dir);
    EXPECT_EQ(run_unattended_in_process({"--options", "A", "A:", "C:"}), 3);
    EXPECT_EQ(err, "test_install: Incorrect Disk Inserted: TALVEX DISK #2 (volume label TVXDISK2) is not in "
                   "drive A:\n");
    // The rows of the first disk were installed and told.
    const std::vector<std::string> lines = lines_of(out);
    ASSERT_EQ(lines.size(), 9u) << out;
    expect_summary(lines.back(), 8, bytes_of(host_tree(c_dir)));
}

TEST_F(Unattended, AMissingSourceDirectoryEndsTheRun) {
    fs::remove_all(disks_dir + "/SPECS/600");
    EXPECT_EQ(run_unattended_in_process({"--options", "E", "A:", "C:"}), 3);
    EXPECT_EQ(err, "test_install: Invalid Source Path Name: A:\\600\\\n");
    EXPECT_TRUE(host_tree(c_dir).empty());
}

// A write that fails part way: the dialog's text, status 3, and neither the half-written
// file nor its temporary is left.
TEST_F(Unattended, AFailedWriteLeavesNothingHalfCopied) {
    const file_set files = disk_contents().at("SPECS").at("SPECS");
    const auto big = std::max_element(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return a.second.size() < b.second.size();
    });
    ASSERT_GT(big->second.size(), 300u);
    fs::create_directories(c_dir + "/SPECS");
    dos_inject_fault(dos_fault::write, static_cast<long>(big->second.size() / 2));
    EXPECT_EQ(run_unattended_in_process({"--options", "B", "A:", "C:"}), 3);
    EXPECT_EQ(err.rfind("test_install: Cannot Write Destination File: A:\\SPECS\\", 0), 0u) << err;
    for (const auto& e : fs::directory_iterator(c_dir + "/SPECS")) {
        const std::string name = e.path().filename().string();
        ASSERT_TRUE(files.count(name)) << "left behind: " << name;
        EXPECT_EQ(read_file(e.path().string()), files.at(name)) << name;
    }
}

/* ---- The command line ---- */

struct argument_case {
    const char* name;
    std::vector<std::string> args;
    const char* fault;  // the first line on standard error, after "test_install: "
};

class WrongArguments : public Unattended, public ::testing::WithParamInterface<argument_case> {};

TEST_P(WrongArguments, AreToldWithTheUsageAndExitStatus1) {
    const argument_case& c = GetParam();
    EXPECT_EQ(run_unattended_in_process(c.args), 1);
    EXPECT_EQ(err, std::string("test_install: ") + c.fault + "\nUsage: test_install " + unattended_usage + "\n");
    EXPECT_EQ(out, "");
    EXPECT_TRUE(host_tree(c_dir).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrongArguments,
    ::testing::Values(
        argument_case{"NoOptions", {"--overwrite", "A:", "C:"}, "--options is needed to install without the menu"},
        argument_case{"OptionsWithoutValue", {"A:", "C:", "--options"},
                      "--options takes the option letters A to F, as in --options A,C,F"},
        argument_case{"LetterOutOfRange", {"--options", "A,G", "A:", "C:"},
                      "--options takes the option letters A to F, as in --options A,C,F"},
        argument_case{"LettersRunTogether", {"--options", "AC", "A:", "C:"},
                      "--options takes the option letters A to F, as in --options A,C,F"},
        argument_case{"EmptyLetter", {"--options", "A,,C", "A:", "C:"},
                      "--options takes the option letters A to F, as in --options A,C,F"},
        argument_case{"DirTooLong", {"--options", "A", "--dir", "\\" + std::string(31, 'X'), "A:", "C:"},
                      "--dir takes a directory of 1 to 31 characters, as in --dir \\TALVEX"},
        argument_case{"DirEmpty", {"--options", "A", "--dir=", "A:", "C:"},
                      "--dir takes a directory of 1 to 31 characters, as in --dir \\TALVEX"},
        argument_case{"DirWithADrive", {"--options", "A", "--dir", "C:\\TVX", "A:", "C:"},
                      "--dir takes a directory without a drive letter, as in --dir \\TALVEX"},
        argument_case{"OneDrive", {"--options", "A", "A:"}, "give the source drive and the destination drive, as in A: C:"},
        argument_case{"ThreeDrives", {"--options", "A", "A:", "C:", "D:"},
                      "give the source drive and the destination drive, as in A: C:"},
        argument_case{"NotADrive", {"--options", "A", "A:", "C:\\TALVEX"}, "not a drive: C:\\TALVEX"},
        argument_case{"UnknownOption", {"--options", "A", "--force", "A:", "C:"}, "unknown option --force"},
        argument_case{"ListWithOptions", {"--list", "--options", "A", "A:", "C:"},
                      "--list stands alone on the command line"},
        argument_case{"HelpWithOptions", {"--options", "A", "A:", "C:", "--help"},
                      "--help stands alone on the command line"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

/* ---- The binary ---- */

// Standard input from /dev/null and output to a file: no terminal is needed or taken.
TEST_F(Unattended, TheBinaryRunsWithoutATerminal) {
    std::string stdout_text, stderr_text;
    EXPECT_EQ(run_binary("--options A,C,F A: C:", stdout_text, stderr_text), 0) << stderr_text;
    EXPECT_EQ(stderr_text, "");
    EXPECT_EQ(host_tree(c_dir), expected_options("ACF"));
    const std::vector<std::string> lines = lines_of(stdout_text);
    ASSERT_EQ(lines.size(), expected_options("ACF").size() + 1) << stdout_text;
    expect_summary(lines.back(), expected_options("ACF").size(), bytes_of(expected_options("ACF")));
    EXPECT_EQ(stdout_text.find('\033'), std::string::npos);  // no terminal control at all

    // Through pipes, and a second run finds the destinations full.
    const std::string command = "echo | env TALVEX_DRIVES=" + shell_quote(std::getenv("TALVEX_DRIVES")) + " " +
                                shell_quote(bin_path("install")) + " --options A,C,F A: C: | cat >piped; " +
                                "exit ${PIPESTATUS[1]}";
    EXPECT_EQ(run_command("bash -c " + shell_quote(command), scratch.path.string(), &stdout_text, &stderr_text), 3);
    const std::vector<std::string> piped = lines_of(read_file(scratch.at("piped")));
    // Only F's row copies over without a check.
    ASSERT_EQ(piped.size(), expected_install('F').size() + 1);
    expect_summary(piped.back(), expected_install('F').size(), bytes_of(expected_install('F')));
    EXPECT_EQ(stderr_text,
              "install: C:\\TALVEX already exists: option A stopped (--overwrite copies over it)\n"
              "install: C:\\CATALOG already exists: option C stopped (--overwrite copies over it)\n");
}

TEST_F(Unattended, TheBinaryInATerminalLeavesItsScreenAlone) {
    tmux_options options;
    options.dir = scratch.path.string();
    options.env = {{"TALVEX_DRIVES", "A=" + disks_dir + "/*;C=" + c_dir}};
    tmux_run run = tmux_start({bin_path("install"), "--options", "B", "A:", "C:"}, options);
    ASSERT_TRUE(tmux_wait_for_end(run)) << tmux_screen_text(tmux_capture(run));
    EXPECT_EQ(tmux_exit_status(run), 0);
    const std::string screen = tmux_screen_text(tmux_capture(run));
    EXPECT_NE(screen.find("A:\\SPECS\\"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" files copied, "), std::string::npos) << screen;
    EXPECT_EQ(tmux_modes_after(run), tmux_modes_before(run));
    EXPECT_EQ(host_tree(c_dir), expected_install('B'));
}

// A destination the user may not write: the dialog's text, status 3, nothing written.
// Run as another user, since permission bits stop nothing for root.
TEST_F(Unattended, AReadOnlyDestinationEndsTheRunAndWritesNothing) {
    // The scratch tree readable by the other user; C: owned by root and not writable.
    for (auto& e : fs::recursive_directory_iterator(scratch.path))
        if (!e.is_symlink())
            fs::permissions(e.path(), fs::perms::others_read | (e.is_directory() ? fs::perms::others_exec : fs::perms::none),
                        fs::perm_options::add | fs::perm_options::nofollow);
    fs::permissions(scratch.path, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::create_directories(c_dir + "/CATALOG");
    fs::permissions(c_dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(c_dir + "/CATALOG", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const std::string as_nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    for (const char* letter : {"A", "C"}) {
        std::string stdout_text, stderr_text;
        EXPECT_EQ(run_binary(std::string("--options ") + letter + " --overwrite A: C:", stdout_text, stderr_text,
                             as_nobody),
                  3)
            << stderr_text;
        EXPECT_EQ(stderr_text.rfind("install: Cannot Open Destination File: A:\\", 0), 0u) << stderr_text;
        const std::vector<std::string> lines = lines_of(stdout_text);
        ASSERT_EQ(lines.size(), 1u) << stdout_text;
        expect_summary(lines.back(), 0, 0);
    }
    EXPECT_TRUE(host_tree(c_dir).empty());
    EXPECT_TRUE(fs::is_empty(c_dir + "/CATALOG"));
}

// Ctrl-C (SIGINT) in the middle of a large copy: the temporary copy is removed, the file
// that stood under the name stays whole, the summary is written and the status is 130.
TEST_F(Unattended, AnInterruptedRunLeavesNothingHalfCopied) {
    const std::string source = disks_dir + "/SPECS/SPECS/BIG.DAT";
    {
        std::FILE* f = std::fopen(source.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fclose(f);
        fs::resize_file(source, std::uintmax_t{2} << 30);  // sparse: quick to make and to read
    }
    fs::create_directories(c_dir + "/SPECS");
    write_file(c_dir + "/SPECS/BIG.DAT", "the version installed before");
    // The run in the background; SIGINT once its temporary file is there.
    const std::string script =
        "env TALVEX_DRIVES=" + shell_quote(std::getenv("TALVEX_DRIVES")) + " " + shell_quote(bin_path("install")) +
        " --options B --overwrite A: C: >out 2>err & pid=$!\n"
        "for i in $(seq 1000); do ls -A " + shell_quote(c_dir + "/SPECS") + " | grep -q '^\\.' && break; sleep 0.01; done\n"
        "kill -INT $pid; wait $pid; echo $? >status\n";
    ASSERT_EQ(run_command("bash -c " + shell_quote(script), scratch.path.string()), 0);
    EXPECT_EQ(read_file(scratch.at("status")), "130\n") << read_file(scratch.at("err"));
    EXPECT_EQ(read_file(scratch.at("err")), "install: interrupted\n");
    const std::vector<std::string> lines = lines_of(read_file(scratch.at("out")));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(" copied, "), std::string::npos) << lines.back();
    for (const auto& e : fs::directory_iterator(c_dir + "/SPECS"))
        EXPECT_NE(e.path().filename().string()[0], '.') << "temporary left: " << e.path();
    EXPECT_EQ(read_file(c_dir + "/SPECS/BIG.DAT"), "the version installed before");
}

// SIGTERM or SIGHUP in the middle of a large copy, with no TERM at all and standard input
// and output on files: the temporary copy is removed, the file that stood under the name
// stays whole and the program dies of the signal.
TEST_F(Unattended, ATermOrHangUpSignalLeavesNothingHalfCopied) {
    const std::string source = disks_dir + "/SPECS/SPECS/BIG.DAT";
    {
        std::FILE* f = std::fopen(source.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fclose(f);
        fs::resize_file(source, std::uintmax_t{2} << 30);  // sparse: quick to make and to read
    }
    fs::create_directories(c_dir + "/SPECS");
    for (const char* sig : {"TERM", "HUP"}) {
        SCOPED_TRACE(sig);
        write_file(c_dir + "/SPECS/BIG.DAT", "the version installed before");
        const std::string script =
            "env -u TERM TALVEX_DRIVES=" + shell_quote(std::getenv("TALVEX_DRIVES")) + " " +
            shell_quote(bin_path("install")) + " --options B --overwrite A: C: <in >out 2>err & pid=$!\n"
            "for i in $(seq 1000); do ls -A " + shell_quote(c_dir + "/SPECS") +
            " | grep -q '^\\.' && break; sleep 0.01; done\n"
            "kill -" + sig + " $pid; wait $pid; echo $? >status\n";
        write_file(scratch.at("in"), "");
        ASSERT_EQ(run_command("bash -c " + shell_quote(script), scratch.path.string()), 0);
        const int expected = 128 + (std::string(sig) == "TERM" ? SIGTERM : SIGHUP);
        EXPECT_EQ(read_file(scratch.at("status")), std::to_string(expected) + "\n") << read_file(scratch.at("err"));
        for (const auto& e : fs::directory_iterator(c_dir + "/SPECS"))
            EXPECT_NE(e.path().filename().string()[0], '.') << "temporary left: " << e.path();
        EXPECT_EQ(read_file(c_dir + "/SPECS/BIG.DAT"), "the version installed before");
        EXPECT_EQ(read_file(scratch.at("out")).find('\033'), std::string::npos);
    }
}

// In a locale that writes a decimal comma, the summary still gives its time with a point,
// as the README and scripts that read it expect. The locale is made for the test.
TEST_F(Unattended, TheSummaryWritesItsTimeWithAPointInAnyLocale) {
    const std::string locales = scratch.at("locales");
    fs::create_directories(locales);
    ASSERT_EQ(run_command("localedef -i de_DE -f UTF-8 " + shell_quote(locales + "/de_DE.UTF-8"), "/"), 0);
    const std::string in_locale = "env LOCPATH=" + shell_quote(locales) + " LC_ALL=de_DE.UTF-8 ";
    std::string comma;
    ASSERT_EQ(run_command(in_locale + "/usr/bin/printf %.2f 0.5", "/", &comma), 0);
    ASSERT_EQ(comma, "0,50") << "the locale made writes no decimal comma";
    std::string stdout_text, stderr_text;
    EXPECT_EQ(run_binary("--options C A: C:", stdout_text, stderr_text, in_locale), 0) << stderr_text;
    const std::vector<std::string> lines = lines_of(stdout_text);
    ASSERT_FALSE(lines.empty());
    expect_summary(lines.back(), expected_install('C').size(), bytes_of(expected_install('C')));
}
