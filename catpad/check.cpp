// Checking catalog files: the findings of one file, and the command's output.
#include "check.h"

#include "buffer.h"
#include "check_rules.h"
#include "check_walk.h"
#include "dosfs.h"
#include "words.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string_view>

/* ---- The words of a data line ---- */

namespace {

// One data line of the file, as the later checks need it: kept small, since a large
// catalog has millions of them.
struct data_line {
    std::uint32_t slot;       // its slot
    int line;                 // its line in the file
    std::uint16_t fields;     // its words but the first and the last
    std::uint8_t key_start;   // its key (the first word's text) within the slot
    std::uint8_t key_length;
};

}  // namespace

/* ---- The findings of one file ---- */

namespace {

// What the checks gather while they walk the file, and their findings so far, kept
// apart by check so that the findings of one line come in the same order whatever the
// file (the order in which the checks are listed here).
struct check_run {
    const std::vector<std::string>& slots;  // the file as the editor loads it
    std::vector<data_line> data;            // the data lines, in file order
    std::vector<std::string> parameter_names;
    // Per field (field 1 at index 1): the data lines that have it, those where it is a
    // number, and the first where it is not.
    std::vector<int> present, numbers;
    std::vector<std::uint32_t> first_not_number;
    std::vector<check_finding> lengths, parameters, counts, not_numbers, quotes, keys;
};

}  // namespace

// A line longer than the format allows, measured whole across the slots it takes.
static void check_line_length(check_run& run, int line, std::size_t length) {
    if (length > max_line_length)
        run.lengths.push_back({line, long_line_message(length)});
}

static void check_quotes(check_run& run, const std::string& text, int line, const std::vector<word_span>& words) {
    each_open_quote(text, words,
                    [&](const word_span& word) { run.quotes.push_back({line, open_quote_message(text_of(text, word))}); });
}

// Notes a data line: its fields for the number and field count checks, its quotes.
static void take_data_line(check_run& run, std::uint32_t slot, int line, std::vector<word_span>& words) {
    const std::string& text = run.slots[slot];
    check_word_spans(text, words);
    const int fields = std::max(0, static_cast<int>(words.size()) - 2);
    const std::uint32_t index = static_cast<std::uint32_t>(run.data.size());
    if (static_cast<int>(run.present.size()) <= fields) {
        run.present.resize(fields + 1);
        run.numbers.resize(fields + 1);
        run.first_not_number.resize(fields + 1);
    }
    for (int f = 1; f <= fields; ++f) {
        const bool number = is_number(text_of(text, words[f]));
        if (!number && run.numbers[f] == run.present[f]) run.first_not_number[f] = index;
        ++run.present[f];
        if (number) ++run.numbers[f];
    }
    // The key is the first word's text (a data line always has one: its first word
    // begins with "(").
    const word_span key = words.empty() ? word_span{0, text.size()} : words[0];
    run.data.push_back({slot, line, static_cast<std::uint16_t>(fields), static_cast<std::uint8_t>(key.start),
                        static_cast<std::uint8_t>(key.end - key.start)});
    check_quotes(run, text, line, words);
}
// The number of fields that most data lines have; of counts held equally often, the one
// met first.
static int usual_field_count(const std::vector<data_line>& data) {
    std::vector<int> times;
    int most = 0;
    for (const data_line& d : data) {
        if (times.size() <= d.fields) times.resize(d.fields + 1u);
        most = std::max(most, ++times[d.fields]);
    }
    for (const data_line& d : data)
        if (times[d.fields] == most) return d.fields;
    return 0;
}

static void check_field_counts(check_run& run) {
    if (run.data.empty()) return;
    const int usual = usual_field_count(run.data);
    for (const data_line& d : run.data)
        if (d.fields != usual)
            run.counts.push_back({d.line, field_count_message(d.fields, usual)});
}

// A field that is no number where every other data line that has the field holds one:
// then exactly one line lacks a number there, the first that did. Reported in data line
// order, and by field within a line.
static void check_numbers(check_run& run) {
    std::vector<std::pair<std::uint32_t, std::size_t>> found;  // data line, field
    for (std::size_t f = 1; f < run.present.size(); ++f)
        if (run.present[f] >= 2 && run.numbers[f] == run.present[f] - 1) found.push_back({run.first_not_number[f], f});
    std::sort(found.begin(), found.end());
    std::vector<word_span> words;
    for (const auto& [index, f] : found) {
        const data_line& d = run.data[index];
        const std::string& text = run.slots[d.slot];
        check_word_spans(text, words);
        run.not_numbers.push_back({d.line, not_number_message(f, run.parameter_names, text_of(text, words[f]))});
    }
}

static std::string_view key_of(const check_run& run, const data_line& d) {
    return std::string_view(run.slots[d.slot]).substr(d.key_start, d.key_length);
}

// A key that an earlier data line has too. The keys go into an open-addressed table of
// data line numbers (plus one; 0 is a free cell) at least twice the size of the data,
// each cell with the upper half of its key's hash, so that most cells are told apart
// without a look at the line.
static constexpr std::size_t keys_ahead = 16;

static void check_keys(check_run& run) {
    struct cell {
        std::uint32_t index_plus_one;
        std::uint32_t hash_high;
    };
    std::size_t size = 16;
    while (size < 2 * run.data.size()) size *= 2;
    // Taken cleared from the system (fresh pages are zero), not filled with zeros here.
    const std::unique_ptr<cell, void (*)(void*)> cells(static_cast<cell*>(std::calloc(size, sizeof(cell))), std::free);
    if (!cells) throw std::bad_alloc();
    cell* const table = cells.get();
    const std::hash<std::string_view> hash_of;
    // The table is far larger than the processor's caches, so the hash of the key
    // keys_ahead lines on is taken now and its cell asked for, to be at hand when the
    // walk gets there.
    const std::size_t count = run.data.size();
    std::uint64_t hashes[keys_ahead];
    auto look_ahead = [&](std::size_t i) {
        hashes[i % keys_ahead] = hash_of(key_of(run, run.data[i]));
        __builtin_prefetch(&table[hashes[i % keys_ahead] & (size - 1)], 1);
    };
    for (std::size_t i = 0; i < count && i < keys_ahead; ++i) look_ahead(i);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string_view key = key_of(run, run.data[i]);
        const std::uint64_t hash = hashes[i % keys_ahead];
        if (i + keys_ahead < count) look_ahead(i + keys_ahead);
        const std::uint32_t high = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t at = hash & (size - 1);; at = (at + 1) & (size - 1)) {
            cell& c = table[at];
            if (c.index_plus_one == 0) {
                c = {i + 1, high};
                break;
            }
            if (c.hash_high != high) continue;
            const data_line& first = run.data[c.index_plus_one - 1];
            if (key_of(run, first) != key) continue;
            run.keys.push_back({run.data[i].line, repeated_key_message(key, first.line)});
            break;
        }
    }
}

std::vector<check_finding> check_catalog(std::string text) {
    const std::vector<std::string> slots = load_lines(std::move(text));
    check_run run{slots, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};
    run.data.reserve(slots.size());
    const bool has_end = !slots.empty() && is_end_line(slots.back());
    const std::size_t body_start = header_lines(slots), body_end = has_end ? slots.size() - 1 : slots.size();
    std::vector<word_span> words;
    int line = 1;                 // the line of the file that the slot begins or goes on with
    int first_data_line = 0;      // the line of the first data line, once there is one
    std::size_t line_length = 0;  // of the line so far, across the slots it takes
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::string& slot = slots[i];
        if (i >= body_start && i < body_end) {
            const std::string first = first_word(slot);
            if (is_data_line(first)) {
                take_data_line(run, static_cast<std::uint32_t>(i), line, words);
                if (first_data_line == 0) first_data_line = line;
            } else if (is_parameter_line(slot, first)) {
                std::string name = slot.substr(slot.find('=') + 1);
                trim_end(name);
                if (first_data_line == 0)
                    run.parameter_names.push_back(name);
                else
                    run.parameters.push_back({line, late_parameter_message(name, first_data_line)});
            }
        }
        // A slot that does not end with a line end was cut from a line too long for it,
        // and the next slot goes on with the same line.
        const std::size_t end = line_end(slot);
        line_length += end;
        const bool line_ends = end < slot.size();
        if (line_ends || i + 1 == slots.size()) {
            check_line_length(run, line, line_length);
            line_length = 0;
        }
        if (line_ends && i + 1 < slots.size()) ++line;
    }
    check_field_counts(run);
    check_numbers(run);
    check_keys(run);

    std::vector<check_finding> findings;
    for (auto* found : {&run.lengths, &run.parameters, &run.counts, &run.not_numbers, &run.quotes, &run.keys})
        for (check_finding& f : *found) findings.push_back(std::move(f));
    // The last slot's line (1 for a file of no lines).
    if (!has_end) findings.push_back({line, no_end_line_message});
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
    // What was found before goes out first, so the two streams read in order.
    auto cannot_read = [&](const std::string& name, const std::string& why) {
        put_out();
        std::fprintf(err, "catpad: %s: %s\n", name.c_str(), why.c_str());
        std::fflush(err);
        unreadable = true;
    };
    auto check_file = [&](const std::string& name) {
        std::vector<check_finding> findings;
        try {
            std::string text, error;
            if (!dos_read_text_file(name, text, error)) {
                cannot_read(name, error);
                return;
            }
            findings = check_catalog(std::move(text));
        } catch (const std::bad_alloc&) {
            cannot_read(name, "not enough memory to check it");
            return;
        }
        for (const check_finding& f : findings) {
            report += name;
            report += ':';
            report += std::to_string(f.line);
            report += ": ";
            report += f.message;
            report += '\n';
            found = true;
        }
        if (report.size() >= (1u << 16)) put_out();
    };
    for (const std::string& name : names) {
        if (is_catalog_folder(name))
            walk_catalog_folder(name, check_file, cannot_read);
        else
            check_file(name);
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
