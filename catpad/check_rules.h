// The rules of the check that the check of a whole file (check.cpp) and the check kept
// up to date while a file is edited (check_live.cpp) share: the kinds of lines, numbers,
// the texts of the file as messages quote them, and the messages themselves. Internal to
// the check.
#pragma once

#include "buffer.h"
#include "check_words.h"
#include "words.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The longest text of a line quoted in a message; more is cut and marked "...".
constexpr std::size_t quoted_text_room = 40;

/* ---- Line kinds ---- */

// A data line, as the walk tells it: a first word that begins with "(" and is not one
// of the passed-over kinds.
inline bool is_data_line(const std::string& first) {
    return !first.empty() && first[0] == '(' && !starts_with_ignoring_case(first, "PARM") &&
           !starts_with_ignoring_case(first, "====") && !starts_with_ignoring_case(first, "(END") &&
           !starts_with_ignoring_case(first, "NOTE");
}

// A parameter name line: a first word beginning with "PARM" and an "=" in the line.
inline bool is_parameter_line(const std::string& line, const std::string& first) {
    return starts_with_ignoring_case(first, "PARM") && line.find('=') < line_end(line);
}

// The header is five lines when the fifth begins with "CATALOG" and the fourth does not
// (the first is then the layer line), else four.
inline std::size_t header_lines(std::span<const std::string> slots) {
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
inline bool is_number(std::string_view text) {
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
inline std::string printable(const std::string& text) {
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
inline std::string quoted(const std::string& text) { return "\"" + printable(text) + "\""; }

/* ---- The messages ---- */

inline std::string long_line_message(std::size_t length) {
    return "line of " + std::to_string(length) + " characters, longer than " + std::to_string(max_line_length);
}

inline std::string late_parameter_message(const std::string& name, int first_data_line) {
    return "parameter name " + quoted(name) + " after the first data line (line " + std::to_string(first_data_line) +
           ")";
}

inline std::string field_count_message(int fields, int usual) {
    return std::to_string(fields) + (fields == 1 ? " field" : " fields") + " where most data lines have " +
           std::to_string(usual);
}

// Field f (from 1) of a line, named by its parameter where it has a name.
inline std::string not_number_message(std::size_t f, const std::vector<std::string>& parameter_names,
                                      std::string_view text) {
    std::string name = "field " + std::to_string(f);
    if (f <= parameter_names.size() && !parameter_names[f - 1].empty())
        name += " (" + printable(parameter_names[f - 1]) + ")";
    return name + " is not a number: " + quoted(std::string(text));
}

inline std::string open_quote_message(std::string_view text) {
    return "quoted word without its closing quote: " + quoted(std::string(text));
}

inline std::string repeated_key_message(std::string_view key, int first_line) {
    return "key " + quoted(std::string(key)) + " stands on line " + std::to_string(first_line) + " too";
}

constexpr const char* no_end_line_message = "no end line";

// Calls open(word) for each word of the line that begins with a double quote but has no
// closing quote within its line. A quoted word's text begins after its opening quote; a
// quote just before a word's text that closed the word before it does not open this one.
template <typename Open>
void each_open_quote(const std::string& text, const std::vector<word_span>& words, Open open) {
    const std::size_t end = line_end(text);
    bool previous_quoted = false;
    std::size_t previous_close = 0;
    for (const word_span& word : words) {
        const bool quoted_word = word.start > 0 && text[word.start - 1] == '"' &&
                                 !(previous_quoted && previous_close == word.start - 1);
        const std::size_t close = quoted_word ? quote_before(text, word.start, end) : 0;
        if (quoted_word && close >= end) open(word);
        previous_quoted = quoted_word;
        previous_close = close;
    }
}

inline std::string_view text_of(const std::string& line, const word_span& word) {
    return std::string_view(line).substr(word.start, word.end - word.start);
}
