// The program under a Turkish locale, whose letter case ("i" is not the lower case of
// "I") and decimal comma differ from the C library's default: the lists come out byte
// for byte as they do under the plain C locale.
#include "scratch.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* turkish = "tr_TR.UTF-8";

struct run_result {
    int status;
    std::string quant, mark, err;
};

// matlist on the example parts.txt in the mode, with LANG and LC_ALL set to the locale.
run_result run_in_locale(const std::string& locale, const char* mode) {
    scratch_dir dir;
    write_file(dir.at("parts.txt"), read_file(source_path("examples/parts.txt")));
    run_result r;
    r.status = run_command("LANG=" + locale + " LC_ALL=" + locale + " timeout 60 " +
                               shell_quote(bin_path("matlist")) + " " + mode,
                           dir.path.string(), nullptr, &r.err);
    r.quant = read_file(dir.at("quant.in"));
    r.mark = read_file(dir.at("mark.in"));
    return r;
}

TEST(Locale, TurkishGivesTheSameListsAsC) {
    ASSERT_TRUE(locale_installed(turkish)) << turkish << " is missing: generate it (locale-gen), as .ci/run does";
    for (const char* mode : {"I", "T"}) {
        SCOPED_TRACE(mode);
        const run_result plain = run_in_locale("C", mode);
        const run_result tr = run_in_locale(turkish, mode);
        ASSERT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(tr.status, plain.status);
        EXPECT_EQ(tr.err, plain.err);
        EXPECT_FALSE(plain.quant.empty());
        EXPECT_EQ(tr.quant, plain.quant);
        EXPECT_EQ(tr.mark, plain.mark);
    }
}

}  // namespace
