// The word rules of catalog file lines.
#include "words.h"

#include "dos_case.h"

// White space as the word reading treats it: every such character ends an unquoted word.
static bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::size_t line_end(const std::string& line) {
    std::size_t end = line.find('\n');
    return end == std::string::npos ? line.size() : end;
}

// The end of the run of white space that begins at pos, not past the line end.
static std::size_t skip_white(const std::string& line, std::size_t pos, std::size_t end) {
    while (pos < end && is_white(line[pos])) ++pos;
    return pos;
}

// The end of the run of non-white characters that begins at pos, not past the line end.
static std::size_t skip_word(const std::string& line, std::size_t pos, std::size_t end) {
    while (pos < end && !is_white(line[pos])) ++pos;
    return pos;
}

// The closing quote of a quoted word whose opening quote is at pos, or the line end when
// the quote is not closed within the line.
static std::size_t closing_quote(const std::string& line, std::size_t pos, std::size_t end) {
    std::size_t close = line.find('"', pos + 1);
    return close == std::string::npos || close > end ? end : close;
}

std::size_t word_text_start(const std::string& line, std::size_t pos) {
    std::size_t end = line_end(line);
    if (pos >= end) return end;
    if (line[pos] == '"') return pos + 1;
    return skip_white(line, pos, end);
}

std::string word_at(const std::string& line, std::size_t pos) {
    std::size_t end = line_end(line);
    if (pos >= end) return "";
    if (line[pos] == '"') return line.substr(pos + 1, closing_quote(line, pos, end) - pos - 1);
    std::size_t start = skip_white(line, pos, end);
    return line.substr(start, skip_word(line, start, end) - start);
}

std::size_t next_word(const std::string& line, std::size_t pointer) {
    std::size_t end = line_end(line);
    if (pointer >= end) return end;
    std::size_t after;
    if (line[pointer] == '"') {
        std::size_t close = closing_quote(line, pointer, end);
        after = close < end ? close + 1 : end;
    } else {
        std::size_t start = skip_white(line, pointer, end);
        after = skip_word(line, start, end);
        if (after - start >= 2 && line[start] == '(' && line[start + 1] == '*') return start + 1;
    }
    while (after < end && line[after] == ' ') ++after;
    return after;
}

void trim_end(std::string& text) {
    std::size_t keep = text.size();
    while (keep > 0 && (text[keep - 1] == ' ' || text[keep - 1] == '\n' || text[keep - 1] == '\0'))
        --keep;
    text.resize(keep);
}

std::vector<line_word> split_line(const std::string& line) {
    std::vector<line_word> words;
    std::size_t end = line_end(line);
    std::size_t pos = 0;
    while (pos < end) {
        bool quoted = line[pos] == '"';
        std::size_t start = word_text_start(line, pos);
        if (!quoted && start >= end) break;  // only white space is left
        words.push_back({start, word_at(line, pos)});
        pos = next_word(line, pos);
    }
    return words;
}

std::string first_word(const std::string& line) {
    std::size_t end = line_end(line);
    std::size_t start = skip_white(line, 0, end);
    return line.substr(start, skip_word(line, start, end) - start);
}

bool starts_with_ignoring_case(const std::string& text, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || dos_upper(text[i]) != prefix[i]) return false;
    return true;
}
