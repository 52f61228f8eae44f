// Jobs for the tests of the lists for people (--csv, --html): the worked example, a
// generated job of any size, and a folder in which the real program runs.
#pragma once

#include "matlist_fixture.h"
#include "scratch.h"

#include <string>

// A generated job of n parts: pipes of many lengths, fittings, shop and field parts,
// with parts that are skipped, parts of neither category and a class code that follows
// length items, as a drafting side can list them.
std::string generated_parts(int n, unsigned seed);

// The result of one run of the real matlist in a folder.
struct people_run {
    int status;
    std::string out, err;
};
// Runs matlist with args (after the program's name, as the shell reads them) in dir,
// bounded in time.
people_run run_matlist_in(const scratch_dir& dir, const std::string& args);

// The names in a folder, sorted, one text.
std::string names_in_folder(const scratch_dir& dir);

// Runs tests/matlist/people_check.py on the folder's lists; "ok" or its faults.
std::string people_check(const scratch_dir& dir, char mode, const std::string& csv = "list.csv",
                         const std::string& html = "list.html", const std::string& totals = "-");
