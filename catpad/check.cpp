// Checking catalog files: the findings of one file, and the command's output.
#include "check.h"

#include "buffer.h"
#include "dosfs.h"
#include "words.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <unordered_map>

// The longest text of a line quoted in a message; more is cut and marked "...".
constexpr std::size_t quoted_text_room = 40;

/* ---- Line kinds ---- */

// A data line, as the walk tells it: a first word that begins with "(" and is not one
// of the passed-over kinds.
static bool is_data_line(const std::string& first) {
    return !first.empty() && first[0] == '(' && !starts_with_ignoring_case(first, "PARM") &&
           !starts_with_ignoring_case(first, "====") && !starts_with_ignoring_case(first, "(END") &&
           !starts_with_ignoring_case(first, "NOTE");
}

// A parameter name line: a first word beginning with "PARM" and an "=" in the line.
static bool is_parameter_line(const std::string& line, const std::string& first) {
    return starts_with_ignoring_case(first, "PARM") && line.find('=') < line_end(line);
}

// The header is five lines when the fifth begins with "CATALOG" and the fourth does not
// (the first is then the layer line), else four.
static std::size_t header_lines(const std::vector<std::string>& slots) {
    auto line = [&](std::size_t n) -> const std::string& {
        static const std::string none;
        return n < slots.size() ? slots[n] : none;
    };
    bool layer = !starts_with_ignoring_case(line(3), "CATALOG") && starts_with_ignoring_case(line(4), "CATALOG");
    return layer ? 5 : 4;
}

/* ---- Texts in messages ---- */

// A number as a field holds one: an optional sign, digits with an optional decimal
// point and fraction (at least one digit in all), an optional exponent; nothing else.
static bool is_number(const std::string& text) {
    std::size_t i = 0, n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    return i == n;
}

// A text of the file as it is shown in a message: cut to quoted_text_room, with every
// byte that is not printable ASCII written as \xNN, so that a damaged file cannot upset
// the terminal.
static std::string printable(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t shown = std::min(text.size(), quoted_text_room);
    for (std::size_t i = 0; i < shown; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (shown < text.size()) out += "...";
    return out;
}

// The same in double quotes.
static std::string quoted(const std::string& text) { return "\"" + printable(text) + "\""; }

/* ---- The findings of one file ---- */

namespace {

struct data_record {
    int line;                       // its line in the file
    std::string text;               // the line as loaded
    std::vector<line_word> words;   // its words; fields are words 1 to size - 2
    int fields() const { return std::max(0, static_cast<int>(words.size()) - 2); }
};

}  // namespace

// The line numbers of the slots: a slot that does not end with a line end was cut from
// a line too long for it, and the next slot goes on with the same line.
static std::vector<int> file_lines_of(const std::vector<std::string>& slots) {
    std::vector<int> lines(slots.size());
    int n = 1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        lines[i] = n;
        if (!slots[i].empty() && slots[i].back() == '\n') ++n;
    }
    return lines;
}

// Lines longer than the format allows, measured whole across the slots they take.
static void check_line_lengths(const std::vector<std::string>& slots, const std::vector<int>& lines,
                               std::vector<check_finding>& findings) {
    std::size_t i = 0;
    while (i < slots.size()) {
        std::size_t length = 0;
        std::size_t j = i;
        for (; j < slots.size() && lines[j] == lines[i]; ++j) length += line_end(slots[j]);
        if (length > max_line_length)
            findings.push_back({lines[i], "line of " + std::to_string(length) + " characters, longer than " +
                                              std::to_string(max_line_length)});
        i = j;
    }
}

// The number of fields that most data lines have; of counts held equally often, the one
// met first.
static int usual_field_count(const std::vector<data_record>& data) {
    std::map<int, int> times;
    int most = 0;
    for (const data_record& d : data) most = std::max(most, ++times[d.fields()]);
    for (const data_record& d : data)
        if (times[d.fields()] == most) return d.fields();
    return 0;
}

static void check_field_counts(const std::vector<data_record>& data, std::vector<check_finding>& findings) {
    if (data.empty()) return;
    const int usual = usual_field_count(data);
    for (const data_record& d : data)
        if (d.fields() != usual)
            findings.push_back({d.line, std::to_string(d.fields()) + (d.fields() == 1 ? " field" : " fields") +
                                            " where most data lines have " + std::to_string(usual)});
}

// A field that is no number where every other data line that has the field holds one.
static void check_numbers(const std::vector<data_record>& data, const std::vector<std::string>& parameter_names,
                          std::vector<check_finding>& findings) {
    std::vector<int> present, numbers;  // per field, from field 1 at index 1
    for (const data_record& d : data) {
        if (static_cast<int>(present.size()) <= d.fields()) {
            present.resize(d.fields() + 1);
            numbers.resize(d.fields() + 1);
        }
        for (int f = 1; f <= d.fields(); ++f) {
            ++present[f];
            if (is_number(d.words[f].text)) ++numbers[f];
        }
    }
    for (const data_record& d : data) {
        for (int f = 1; f <= d.fields(); ++f) {
            const std::string& text = d.words[f].text;
            if (is_number(text)) continue;
            int others = present[f] - 1;
            if (others < 1 || numbers[f] != others) continue;
            std::string name = "field " + std::to_string(f);
            if (f <= static_cast<int>(parameter_names.size()) && !parameter_names[f - 1].empty())
                name += " (" + printable(parameter_names[f - 1]) + ")";
            findings.push_back({d.line, name + " is not a number: " + quoted(text)});
        }
    }
}

// A word that begins with a double quote but has no closing quote within its line.
// Pre: the words are those of split_line, in order.
static void check_quotes(const std::vector<data_record>& data, std::vector<check_finding>& findings) {
    for (const data_record& d : data) {
        bool previous_quoted = false;
        std::size_t previous_close = 0;
        for (const line_word& word : d.words) {
            // A quoted word's text begins after its opening quote; a quote just before a
            // word's text that closed the word before it does not open this one.
            bool quoted_word = word.start > 0 && d.text[word.start - 1] == '"' &&
                               !(previous_quoted && previous_close == word.start - 1);
            std::size_t close = quoted_word ? d.text.find('"', word.start) : 0;
            if (quoted_word && (close == std::string::npos || close >= line_end(d.text)))
                findings.push_back({d.line, "quoted word without its closing quote: " + quoted(word.text)});
            previous_quoted = quoted_word;
            previous_close = close;
        }
    }
}

static void check_keys(const std::vector<data_record>& data, std::vector<check_finding>& findings) {
    std::unordered_map<std::string, int> first_line_of;
    for (const data_record& d : data) {
        const std::string& key = d.words.empty() ? d.text : d.words[0].text;
        auto [it, added] = first_line_of.emplace(key, d.line);
        if (!added)
            findings.push_back({d.line, "key " + quoted(key) + " stands on line " + std::to_string(it->second) + " too"});
    }
}

std::vector<check_finding> check_catalog(const std::string& text) {
    std::vector<check_finding> findings;
    const std::vector<std::string> slots = load_lines(text);
    const std::vector<int> lines = file_lines_of(slots);
    check_line_lengths(slots, lines, findings);

    const bool has_end = !slots.empty() && is_end_line(slots.back());
    const std::size_t body_end = has_end ? slots.size() - 1 : slots.size();
    std::vector<data_record> data;
    std::vector<std::string> parameter_names;
    for (std::size_t i = header_lines(slots); i < body_end; ++i) {
        const std::string& line = slots[i];
        const std::string first = first_word(line);
        if (is_data_line(first)) {
            data.push_back({lines[i], line, split_line(line)});
        } else if (is_parameter_line(line, first)) {
            std::string name = line.substr(line.find('=') + 1);
            trim_end(name);
            if (data.empty())
                parameter_names.push_back(name);
            else
                findings.push_back({lines[i], "parameter name " + quoted(name) + " after the first data line (line " +
                                                  std::to_string(data.front().line) + ")"});
        }
    }
    check_field_counts(data, findings);
    check_numbers(data, parameter_names, findings);
    check_quotes(data, findings);
    check_keys(data, findings);
    if (!has_end) findings.push_back({slots.empty() ? 1 : lines.back(), "no end line"});

    std::stable_sort(findings.begin(), findings.end(),
                     [](const check_finding& a, const check_finding& b) { return a.line < b.line; });
    return findings;
}

/* ---- The command ---- */

// Writes the findings held and empties them; false once a write to `out` has failed
// (errno then says why).
static bool write_report(std::string& report, std::FILE* out) {
    bool written = std::fwrite(report.data(), 1, report.size(), out) == report.size();
    report.clear();
    return written && std::fflush(out) == 0 && !std::ferror(out);
}

int check_files(const std::vector<std::string>& names, std::FILE* out, std::FILE* err) {
    bool found = false, unreadable = false, lost = false;
    int lost_errno = 0;
    std::string report;
    auto put_out = [&] {
        if (!write_report(report, out) && !lost) {
            lost = true;
            lost_errno = errno;
        }
    };
    for (const std::string& name : names) {
        std::string text, error;
        if (!dos_read_text_file(name, text, error)) {
            // What was found before goes out first, so the two streams read in order.
            put_out();
            std::fprintf(err, "catpad: %s: %s\n", name.c_str(), error.c_str());
            std::fflush(err);
            unreadable = true;
            continue;
        }
        for (const check_finding& f : check_catalog(text)) {
            report += name;
            report += ':';
            report += std::to_string(f.line);
            report += ": ";
            report += f.message;
            report += '\n';
            found = true;
        }
        if (report.size() >= (1u << 16)) put_out();
    }
    put_out();
    // Findings that did not reach their reader are no result: said, and a failure.
    if (lost) {
        std::fprintf(err, "catpad: cannot write the findings: %s\n", std::strerror(lost_errno));
        std::fflush(err);
        return check_unreadable;
    }
    return unreadable ? check_unreadable : found ? check_found : check_clean;
}
