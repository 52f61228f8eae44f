// Writing the lists for people beside quant.in and mark.in.
#include "people_files.h"

#include "dosfs.h"
#include "people_csv.h"
#include "people_html.h"
#include "people_totals.h"

#include <ctime>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

/* ---- Names ---- */

// The host file a DOS name would be written to, or empty when it cannot be written
// (the failure is then told when it is written). Creates and removes a temporary file.
static std::string target_of(const std::string& name) {
    dos_replace probe;
    std::string reason;
    if (!dos_replace_begin(name, probe, reason)) return "";
    std::string target = probe.final_path;
    dos_replace_abandon(probe);
    std::error_code ec;
    fs::path path = fs::weakly_canonical(fs::absolute(target, ec), ec);
    return ec ? target : path.string();
}

bool people_names_apart(const list_options& options, std::string& error) {
    const std::string* names[] = {&options.csv_name, &options.html_name};
    const char* const option_words[] = {"--csv", "--html"};
    std::string targets[2];
    for (int k = 0; k < 2; ++k) {
        if (names[k]->empty()) continue;
        targets[k] = target_of(*names[k]);
        if (targets[k].empty()) continue;
        for (const char* own : {"parts.txt", "quant.in", "mark.in"}) {
            if (targets[k] == target_of(own)) {
                error = std::string("matlist: ") + option_words[k] + " " + *names[k] + " would overwrite " + own;
                return false;
            }
        }
    }
    if (!targets[0].empty() && targets[0] == targets[1]) {
        error = "matlist: --csv and --html name the same file";
        return false;
    }
    return true;
}

/* ---- The page's facts ---- */

// Valid UTF-8 as it is; any other byte becomes '?', so that the page stays valid.
static std::string as_utf8(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = n > 0 && i + n <= bytes.size() && !(n == 1 && c < 0x20);
        for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(bytes[i + k]) >> 6) == 0x2;
        if (ok) {
            out.append(bytes, i, n);
            i += n;
        } else {
            out += '?';
            ++i;
        }
    }
    return out;
}

static html_page_facts page_facts() {
    html_page_facts facts;
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    facts.source = as_utf8(ec ? std::string("parts.txt") : (here / "parts.txt").string());
    std::time_t now = std::time(nullptr);
    std::tm local {};
    char when[32] = "";
    if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    facts.made = when;
    facts.mode = mode;
    return facts;
}

/* ---- Writing ---- */

static std::string failure(const std::string& name, const std::string& reason) {
    return "matlist: cannot write " + name + ": " + reason;
}

// Writes one file through make; false with the reason when it cannot be written whole.
template <typename Make>
static bool write_one(const std::string& name, Make make, std::string& reason) {
    if (dos_is_directory(name)) {
        reason = "is a directory";
        return false;
    }
    dos_replace file;
    if (!dos_replace_begin(name, file, reason)) return false;
    list_sink sink;
    sink.file = &file;
    make(sink);
    if (!flush_sink(sink)) {
        reason = file.error.empty() ? "write failed" : file.error;
        dos_replace_abandon(file);
        return false;
    }
    return dos_replace_commit(file, reason);
}

bool write_people_files(const list_options& options, const people_rows& rows, std::string& error) {
    const people_totals totals = count_totals(rows);
    const html_page_facts facts = page_facts();
    std::string csv_reason, html_reason;
    bool csv_ok = true, html_ok = true;
    auto csv = [&] {
        csv_ok = write_one(options.csv_name, [&](list_sink& sink) { write_csv_list(sink, rows, totals); }, csv_reason);
    };
    std::exception_ptr html_failure;
    auto html = [&] {
        try {
            html_ok = write_one(options.html_name, [&](list_sink& sink) { write_html_list(sink, rows, totals, facts); },
                                html_reason);
        } catch (...) {
            html_failure = std::current_exception();
        }
    };
    bool want_csv = !options.csv_name.empty(), want_html = !options.html_name.empty();
    // Where two processors are there and both lists are asked for, the page is made
    // and written by a second thread while the CSV list goes out. Both only read the
    // table, its texts and the rows, and each writes a file of its own.
    if (want_csv && want_html && std::thread::hardware_concurrency() >= 2) {
        std::thread page(html);
        try {
            csv();
        } catch (...) {
            page.join();
            throw;
        }
        page.join();
    } else {
        if (want_csv) csv();
        if (want_html) html();
    }
    if (html_failure) std::rethrow_exception(html_failure);

    error.clear();
    if (!csv_ok) error = failure(options.csv_name, csv_reason);
    if (!html_ok) error += (error.empty() ? "" : "\n") + failure(options.html_name, html_reason);
    return error.empty();
}
