// The command line of matlist summary.
#include "summary.h"

#include "dosfs.h"
#include "processors.h"
#include "report_file.h"

#include <cstdio>
#include <ctime>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

constexpr int exit_usage = 1;
constexpr int exit_file = 2;
constexpr const char* summary_usage =
    "Usage: matlist summary FOLDER... [--from LIST] [--csv FILE] [--html FILE] [--title TEXT]\n";
constexpr const char* default_title = "Material summary";

namespace {

struct summary_options {
    std::vector<std::string> folders;  // as given, then those of the list
    std::string from_name;             // the list of further folders; empty for none
    std::string csv_name, html_name;   // the lists to write; empty for none
    std::string title;                 // the HTML page's title; empty for the default
    bool title_given = false;
};

}  // namespace

// Reads the words after "summary"; false with one line when they cannot be read.
static bool read_summary_options(int count, char** args, summary_options& options, std::string& error) {
    struct named {
        std::string_view word;
        std::string* target;
    };
    const named names[] = {{"--from", &options.from_name},
                           {"--csv", &options.csv_name},
                           {"--html", &options.html_name},
                           {"--title", &options.title}};
    for (int k = 0; k < count; ++k) {
        const std::string_view word = args[k];
        if (word.substr(0, 2) != "--") {
            options.folders.emplace_back(word);
            continue;
        }
        const named* found = nullptr;
        std::string_view value;
        bool has_value = false;
        for (const named& n : names) {
            if (word == n.word) {
                found = &n;
            } else if (word.size() > n.word.size() && word.substr(0, n.word.size()) == n.word &&
                       word[n.word.size()] == '=') {
                found = &n;
                value = word.substr(n.word.size() + 1);
                has_value = true;
            }
        }
        if (!found) {
            error = "matlist: unknown option " + std::string(word);
            return false;
        }
        const std::string name(found->word);
        if (!has_value && k + 1 < count) {
            value = args[++k];
            has_value = true;
        }
        // A title may be empty; a file name may not.
        if (!has_value || (value.empty() && found->target != &options.title)) {
            error = "matlist: " + name + (found->target == &options.title ? " needs a text" : " needs a file name");
            return false;
        }
        if (!found->target->empty() || (found->target == &options.title && options.title_given)) {
            error = "matlist: " + name + " given twice";
            return false;
        }
        *found->target = std::string(value);
        if (found->target == &options.title) options.title_given = true;
    }
    if (options.folders.empty() && options.from_name.empty()) {
        error = "matlist: summary needs a folder";
        return false;
    }
    if (!options.csv_name.empty() && options.csv_name == options.html_name) {
        error = "matlist: --csv and --html name the same file";
        return false;
    }
    return true;
}

// When the run was made, as the page tells it: "2026-12-31 09:30", local time.
static std::string time_of_run() {
    char when[32] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local;
    if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    return when;
}

// The folders the list names, one a line; an empty line names none.
static bool read_folder_list(const std::string& name, std::vector<std::string>& folders, std::string& error) {
    std::string text;
    if (!dos_read_text_file(name, text, error)) {
        error = "matlist: cannot read " + name + ": " + error;
        return false;
    }
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) folders.emplace_back(text, at, end - at);
        at = end + 1;
    }
    return true;
}

// False, with one line, when a list to write is one of the files read (a parts file or
// the list of folders): writing it would lose a drawing or the list.
static bool outputs_apart_from_inputs(const summary_options& options, std::string& error) {
    for (const std::string* output : {&options.csv_name, &options.html_name}) {
        file_id out_id, in_id;
        if (output->empty() || !file_id_of(*output, out_id)) continue;
        if (!options.from_name.empty() && file_id_of(options.from_name, in_id) && in_id == out_id) {
            error = "matlist: " + *output + " is the list of folders";
            return false;
        }
        for (const std::string& folder : options.folders) {
            // The name as the host has it is looked at first: only where that names
            // nothing may the file services find it under another case.
            const std::string input = drawing_parts_file(folder);
            struct stat host;
            const bool found = stat(input.c_str(), &host) == 0;
            if (found) in_id = {std::uint64_t(host.st_dev), std::uint64_t(host.st_ino)};
            if ((found || file_id_of(input, in_id)) && in_id == out_id) {
                error = "matlist: " + *output + " is the parts file of " + folder;
                return false;
            }
        }
    }
    return true;
}

// Warns of each drawing named more than once (under any spelling that leads to the same
// parts.txt): its parts are counted each time it is named, as for a drawing that stands
// in a project more than once, but a name given twice by mistake would double them.
static void warn_of_repeated_drawings(const std::vector<std::string>& folders) {
    struct id_hash {
        std::size_t operator()(const file_id& id) const { return std::hash<std::uint64_t>()(id.inode ^ (id.device << 32)); }
    };
    std::unordered_map<file_id, std::size_t, id_hash> first_named;
    first_named.reserve(folders.size());
    for (std::size_t d = 0; d < folders.size(); ++d) {
        struct stat host;
        if (stat(drawing_parts_file(folders[d]).c_str(), &host) != 0) continue;
        const auto [at, added] = first_named.try_emplace(file_id{std::uint64_t(host.st_dev), std::uint64_t(host.st_ino)}, d);
        if (!added)
            std::fprintf(stderr, "matlist: %s is the drawing %s named before it: its parts are counted again\n",
                         folders[d].c_str(), folders[at->second].c_str());
    }
}

int summary_main(int count, char** args) {
    summary_options options;
    std::string error;
    if (!read_summary_options(count, args, options, error)) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), summary_usage);
        return exit_usage;
    }
    try {
        if (!options.from_name.empty() && !read_folder_list(options.from_name, options.folders, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return exit_file;
        }
        if (!summary_takes_drawings(options.folders.size(), error) || !outputs_apart_from_inputs(options, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return exit_file;
        }
        warn_of_repeated_drawings(options.folders);
        const bool two_threads = two_processors();
        project_parts project;
        if (!load_project(options.folders, two_threads, project, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return exit_file;
        }
        summary_lines lines;
        make_summary_lines(project, two_threads, lines);

        // Both lists are written whole before either is put in place, and the table
        // goes out only when they are.
        const std::string title = options.title_given ? options.title : default_title;
        const std::string made = time_of_run();
        report_file csv, html;
        csv.name = options.csv_name;
        html.name = options.html_name;
        const bool written =
            write_reports(
                csv, [&](list_sink& sink) { write_summary_csv(sink, project.job, lines); }, html,
                [&](list_sink& sink) {
                    write_summary_html(sink, project.job, lines, title, made, options.folders.size());
                },
                two_threads, error) &&
            commit_reports(csv, html, error);
        if (!written) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return exit_file;
        }
        if (!write_summary_table(stdout, project.job, lines)) {
            std::fprintf(stderr, "matlist: cannot write the summary to the standard output\n");
            return exit_file;
        }
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "matlist: out of memory\n");
        return exit_file;
    } catch (const std::length_error&) {
        std::fprintf(stderr, "matlist: out of memory\n");
        return exit_file;
    }
    return 0;
}
