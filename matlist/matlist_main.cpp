// The command line of matlist: load parts.txt, order it, write quant.in and mark.in,
// and the lists for people that the options ask for.
#include "help.h"
#include "list_files.h"
#include "list_options.h"
#include "load_warnings.h"
#include "ordering.h"
#include "parts_loader.h"
#include "parts_table.h"
#include "people_files.h"
#include "summary.h"
#include "compare.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

// Exit codes: 1 for the usage error, 2 when a file cannot be read or written.
constexpr int exit_usage = 1;
constexpr int exit_file = 2;

static int fail(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    return exit_file;
}

int matlist_main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(matlist_help_text, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs(matlist_version_text(), stdout);
        return 0;
    }
    const bool summary = argc >= 2 && std::strcmp(argv[1], "summary") == 0;
    const bool compare = argc >= 2 && std::strcmp(argv[1], "compare") == 0;
    // "matlist summary --help" and "matlist compare --help" show the one help text too.
    if ((summary || compare) && argc == 3 && std::strcmp(argv[2], "--help") == 0) {
        std::fputs(matlist_help_text, stdout);
        return 0;
    }
    if (summary) return summary_main(argc - 2, argv + 2);
    if (compare) return compare_main(argc - 2, argv + 2);
    // Only the two modes make a list; any other letter would write one without
    // material lines and look like success. Options may follow the mode.
    list_options options;
    std::string error;
    options_verdict verdict =
        argc < 2 ? options_verdict::mode_error : read_list_options(argc - 2, argv + 2, options, error);
    if (verdict == options_verdict::mode_error || (argv[1][0] != 'I' && argv[1][0] != 'T')) {
        std::fputs("Error: mode switch required\n", stderr);
        std::fputs(matlist_modes_line, stderr);
        return exit_usage;
    }
    if (verdict == options_verdict::bad_option) {
        std::fprintf(stderr, "%s\n%s%s", error.c_str(), list_options_usage, list_options_help);
        return exit_usage;
    }
    if (!people_names_apart(options, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return exit_usage;
    }
    const bool for_people = !options.csv_name.empty() || !options.html_name.empty() || !options.totals_name.empty();
    try {
        parts_job job;
        job.mode = argv[1][0];
        people_writing people;
        load_warnings warnings;
        const bool loaded = load_parts(job, warnings, error);
        // The warnings come before anything else the run has to say.
        write_load_messages(warnings, "parts.txt", stderr);
        if (!loaded) return fail("matlist: cannot read parts.txt: " + error);
        // The lists for people take their room while the parts are ordered.
        if (for_people) begin_people_writing(people, job, options);
        order_parts(job);
        bool placed = write_list_files(job, error, for_people ? &people : nullptr);
        // The lists for people follow quant.in and mark.in: put in place only after them.
        std::string people_error;
        bool people_ok = !for_people || finish_people_files(people, placed, people_error);
        if (!placed) return fail(error);
        if (!people_ok) return fail(people_error);
    } catch (const std::bad_alloc&) {
        return fail("matlist: out of memory");
    } catch (const std::length_error&) {
        return fail("matlist: out of memory");
    }
    return 0;
}
