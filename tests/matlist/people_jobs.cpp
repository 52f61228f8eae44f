/*
 * Builds a pseudo-random parts file from a seed, runs the real matlist in a scratch folder, and
 * hands the lists found there to a Python checker. Both programs run with that folder as their
 * working directory, so relative file names mean the same files to both.
 */
#include "people_jobs.h"

#include "matlist_fixture.h"

#include <filesystem>
#include <random>
#include <set>

std::string generated_parts(int n, unsigned seed) {
    struct item {
        const char* class_code;
        const char* description;
        const char* material;
    };
    static const item items[] = {
        {"17", "PIPE SMLS BE", "A106-B"},
        {"17", "PIPE WELDED BE", "A312-TP316L"},
        {"5", "FLANGE WN RF", "A105"},
        {"7", "ELBOW 90\xF8 LR, \"BW\"", "A234-WPB"},  // a degree sign, a comma and quotes
        {"8", "TEE <EQUAL> & RED", "A234-WPB"},
        {"9", "GATE VALVE FL RF \x82", "WCB"},
        {"18", "PIPE NIPPLE", "A106-B"},  // follows the length items: a length line too
    };
    static const char* const sizes[] = {"1", "2", "4", "6", "8", "10", "12"};
    static const char* const ratings[] = {"STD", "XS", "150#", "300#"};
    std::mt19937 rng(seed);
    std::string out;
    // n must not be negative: the cast would make it a huge size. The 90 bytes a record are only
    // an estimate.
    out.reserve(std::size_t(n) * 90);
    for (int i = 0; i < n; ++i) {
        const item& it = items[rng() % (sizeof items / sizeof items[0])];
        record_fields r;
        r.class_code = it.class_code;
        r.description = it.description;
        r.text_c = it.material;
        r.text_a = sizes[rng() % 7];
        r.text_b = ratings[rng() % 4];
        r.sort_key = rng() % 2 ? "A150" : "B300";
        r.group_key = "L" + std::to_string(rng() % 30);
        if (std::string(it.class_code) == "17") {
            // Of 50 draws one gives "(-)" and one 0.5. The other 48 give 12 to 311 with a
            // fraction: .5 in about half of them, .0625 or .3 in about a quarter each.
            unsigned pick = rng() % 50;
            if (pick == 0)
                r.measure = "(-)";  // skipped
            else if (pick == 1)
                r.measure = "0.5";  // skipped: below one inch
            else
                r.measure = std::to_string(12 + rng() % 300) + (rng() % 2 ? ".5" : rng() % 2 ? ".0625" : ".3");
        } else if (std::string(it.class_code) == "18") {
            r.measure = rng() % 2 ? "(-)" : "6";
        }
        r.value_1 = std::to_string(rng() % 1000) + ".25";
        r.value_2 = std::to_string(rng() % 1000);
        unsigned c = rng() % 100;
        // c runs from 0 to 99: 60 of the values give S, 37 give F and 3 give X, which is neither
        // category.
        r.category = c < 60 ? 'S' : c < 97 ? 'F' : 'X';
        out += record_line(r);
    }
    return out;
}

people_run run_matlist_in(const scratch_dir& dir, const std::string& args) {
    people_run r;
    // timeout ends the run after 120 seconds and then exits with 124.
    r.status = run_command("timeout 120 " + shell_quote(bin_path("matlist")) + " " + args, dir.path.string(), &r.out,
                           &r.err);
    return r;
}

std::string names_in_folder(const scratch_dir& dir) {
    // Directory iteration has no fixed order, so the set does the sorting.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) names.insert(e.path().filename().string());
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : " ") + n;
    return all;
}

std::string people_check(const scratch_dir& dir, char mode, const std::string& csv, const std::string& html,
                         const std::string& totals) {
    std::string out, err;
    int status = run_command("python3 " + shell_quote(source_path("tests/matlist/people_check.py")) + " " +
                                 shell_quote(dir.path.string()) + " " + std::string(1, mode) + " " +
                                 shell_quote(csv) + " " + shell_quote(html) + " " + shell_quote(totals),
                             dir.path.string(), &out, &err);
    // A non-zero status with output is a report of faults and is passed on below; without output
    // the checker itself broke down.
    if (status != 0 && out.empty()) return "people_check.py failed (" + std::to_string(status) + "): " + err;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // Error output is appended, so a run that wrote any differs from a plain "ok".
    return out + err;
}
