// The options that may follow matlist's mode: the lists for people.
//   matlist I|T [--csv FILE] [--html FILE] [--totals FILE] [--title TEXT]
#pragma once

#include <string>

struct list_options {
    std::string csv_name;   // where the CSV list goes; empty for none
    std::string html_name;  // where the HTML page goes; empty for none
    std::string totals_name;  // where the totals go as CSV; empty for none
    std::string title;        // the HTML page's title; empty for the default (the folder's name)
};

enum class options_verdict {
    ok,           // options read (none is fine)
    mode_error,   // no option was asked for: the words after the mode are the old usage error
    bad_option,   // an option is unknown, given twice or without its word; error tells which
};

// Reads the words after the mode (args[0] to args[count - 1]). "--csv FILE" and
// "--csv=FILE" are the same. Words that contain no option, such as a second mode
// letter, give mode_error, as any extra word always did.
options_verdict read_list_options(int count, char** args, list_options& out, std::string& error);

// The usage line with the options, and the options' lines for a help text (each line
// ends with a line break); an option that cannot be read is told with both.
extern const char* const list_options_usage;
extern const char* const list_options_help;
