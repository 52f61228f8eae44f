// The command line of matlist: load parts.txt, order it, write quant.in and mark.in.
#include "help.h"
#include "list_files.h"
#include "messages.h"
#include "ordering.h"
#include "parts_loader.h"
#include "parts_table.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

// Exit codes: 1 for the usage error, 2 when a file cannot be read or written.
constexpr int exit_usage = 1;
constexpr int exit_file = 2;

static int fail(const std::string& line) {
    flush_warnings();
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
    // Only the two modes make a list; any other letter would write one without
    // material lines and look like success.
    if (argc != 2 || (argv[1][0] != 'I' && argv[1][0] != 'T')) {
        std::fputs("Error: mode switch required\n", stderr);
        std::fputs(matlist_modes_line, stderr);
        return exit_usage;
    }
    mode = argv[1][0];
    try {
        std::string error;
        if (!load_parts(error)) return fail("matlist: cannot read parts.txt: " + error);
        order_parts();
        if (!write_list_files(error)) return fail(error);
    } catch (const std::bad_alloc&) {
        return fail("matlist: out of memory");
    } catch (const std::length_error&) {
        return fail("matlist: out of memory");
    }
    flush_warnings();
    return 0;
}
