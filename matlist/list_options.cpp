// The options that may follow matlist's mode.
#include "list_options.h"

#include <string_view>

const char* const list_options_usage = "Usage: matlist I|T [--csv FILE] [--html FILE] [--totals FILE] [--title TEXT]\n";

const char* const list_options_help =
    "  --csv FILE     also write the material list to FILE as CSV (UTF-8), one row a line\n"
    "  --html FILE    also write it with its totals to FILE as an HTML page to print\n"
    "  --totals FILE  also write the totals by section and length item to FILE as CSV\n"
    "  --title TEXT   the HTML page's title (default: the name of the folder of parts.txt)\n";

namespace {

struct option_name {
    std::string_view word;
    std::string list_options::*target;
    const char* what;  // the word the option needs, as a message names it
};
const option_name option_names[] = {
    {"--csv", &list_options::csv_name, "a file name"},
    {"--html", &list_options::html_name, "a file name"},
    {"--totals", &list_options::totals_name, "a file name"},
    {"--title", &list_options::title, "a text"},
};

}  // namespace

options_verdict read_list_options(int count, char** args, list_options& out, std::string& error) {
    out = list_options{};
    // Only a word that begins with "--" asks for an option; without one the command
    // line is the one-word form, and anything more is the old usage error.
    bool asked = false;
    for (int k = 0; k < count; ++k)
        if (std::string_view(args[k]).substr(0, 2) == "--") asked = true;
    if (count > 0 && !asked) return options_verdict::mode_error;

    for (int k = 0; k < count; ++k) {
        std::string_view word = args[k];
        const option_name* found = nullptr;
        std::string_view value;
        bool has_value = false;
        for (const option_name& o : option_names) {
            if (word == o.word) {
                found = &o;
            } else if (word.size() > o.word.size() && word.substr(0, o.word.size()) == o.word &&
                       word[o.word.size()] == '=') {
                found = &o;
                value = word.substr(o.word.size() + 1);
                has_value = true;
            }
        }
        if (!found) {
            error = word.substr(0, 2) == "--" ? "matlist: unknown option " + std::string(word)
                                              : "matlist: unexpected argument " + std::string(word);
            return options_verdict::bad_option;
        }
        std::string name(found->word);
        if (!has_value) {
            // The file name or text is the next word, unless that is an option itself.
            if (k + 1 < count && std::string_view(args[k + 1]).substr(0, 2) != "--") {
                value = args[++k];
                has_value = true;
            }
        }
        if (!has_value || value.empty()) {
            error = "matlist: " + name + " needs " + found->what;
            return options_verdict::bad_option;
        }
        std::string& target = out.*(found->target);
        if (!target.empty()) {
            error = "matlist: " + name + " given twice";
            return options_verdict::bad_option;
        }
        target = std::string(value);
    }
    return options_verdict::ok;
}
