// The installer's command line as a process: --help and --version on standard output,
// and the usage text as a Linux program's output (line feeds only, ended by one).
#include "scratch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string install_command(const std::string& args) {
    return "timeout 20 " + shell_quote(bin_path("install")) + args + " </dev/null";
}

TEST(InstallCommandLine, HelpShowsTheUsageTextAndTheDriveMapping) {
    scratch_dir dir;
    std::string out, err;
    const std::string drives = "A=" + dir.at("a") + ";c=" + dir.at("c");
    EXPECT_EQ(run_command("TALVEX_DRIVES=" + shell_quote(drives) + " " + install_command(" --help"), dir.path.string(),
                          &out, &err),
              0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out.rfind("Usage: INSTALL {source drive} {destination drive}\n"
                        "       install --options A,C,F [--dir [L=]PATH]... [--overwrite] [--dry-run] [--quiet] A: C:\n"
                        "       install --list\n"
                        "Example: INSTALL A: C:\n",
                        0), 0u) << out;
    for (const std::string& shown : {std::string("TALVEX_DRIVES=") + drives, std::string(".volume-label"),
                                     std::string("TVXDISK1 TVXDISK2 TVXDISK3 SPECS CATALOG1 CATALOG2"),
                                     std::string("F12"), std::string("--version"),
                                     std::string("130 when Ctrl-C ends the run")})
        EXPECT_NE(out.find(shown), std::string::npos) << shown << "\n" << out;
    EXPECT_EQ(out.find("\n  C: is "), std::string::npos) << "C: is mapped\n" << out;
    EXPECT_EQ(out.find('\r'), std::string::npos);
    EXPECT_EQ(out.back(), '\n');
}

TEST(InstallCommandLine, HelpTellsWhereCIsWhenNothingMapsIt) {
    scratch_dir dir;
    std::string out;
    EXPECT_EQ(run_command("env -u TALVEX_DRIVES HOME=/home/someone " + install_command(" --help"), dir.path.string(), &out),
              0);
    EXPECT_NE(out.find("TALVEX_DRIVES is not set\n  C: is /home/someone\n"), std::string::npos) << out;
}

TEST(InstallCommandLine, Version) {
    scratch_dir dir;
    std::string out, err;
    EXPECT_EQ(run_command(install_command(" --version"), dir.path.string(), &out, &err), 0);
    EXPECT_EQ(out, "talvex-install " TALVEX_VERSION "\n");
    EXPECT_EQ(err, "");
}

// Any other single argument: the usage text, status 1. Written to a file it is plain
// Linux text: no carriage returns, a line feed at its end.
TEST(InstallCommandLine, AnyOtherSingleArgumentGivesTheUsageText) {
    const std::string usage = "\n\n\n" + std::string(15, ' ') + "Usage: INSTALL {source drive} {destination drive}\n\n" +
                              std::string(15, ' ') + "Example: INSTALL A: C:\n";
    for (const char* arg : {" A:", " -h", " --helpme", " --HELP", " ''"}) {
        scratch_dir dir;
        std::string out;
        EXPECT_EQ(run_command("TERM=dumb " + install_command(arg), dir.path.string(), &out), 1) << arg;
        EXPECT_EQ(out, usage) << arg;
    }
}

}  // namespace
