// The words of a line as the check reads them: as spans of the line, not copies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Where the text of one word of a line lies: [start, end) of the line.
struct word_span {
    std::size_t start;
    std::size_t end;
};

// The words of a line as split_line finds them (words.h), each as the span of its text:
// the check reads millions of words, and copies none of them. With `most`, the first
// `most` words only (a search in one column needs no more).
void check_word_spans(const std::string& line, std::vector<word_span>& words, std::size_t most = SIZE_MAX);

// White space as the word rules treat it: it ends an unquoted word.
inline bool is_word_white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The first double quote in [from, end) of the line, else end.
inline std::size_t quote_before(const std::string& line, std::size_t from, std::size_t end) {
    if (from >= end) return end;
    const void* quote = std::memchr(line.data() + from, '"', end - from);
    return quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - line.data()) : end;
}
