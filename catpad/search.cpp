// Finding data lines in the table.
#include "search.h"

#include "buffer.h"
#include "dos_case.h"
#include "editor.h"
#include "words.h"

static bool is_white(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

static char upper(char c) { return dos_upper(c); }

bool is_data_text(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && is_white(text[i])) ++i;
    if (i >= text.size() || text[i] != '(') return false;
    bool end_mark = i + 3 < text.size() && upper(text[i + 1]) == 'E' && upper(text[i + 2]) == 'N' &&
                    upper(text[i + 3]) == 'D';
    return !end_mark;
}

// The searches run only at a data line, so the first data line is known by then: no line
// before it is one.

int data_line_count(const editor_state& ed) {
    int count = 0;
    for (int n = ed.first_data_line; n < ed.file.buf_index; ++n)
        if (is_data_text(ed.file.buffer[n])) ++count;
    return count;
}

int data_line_number(const editor_state& ed, int n) {
    int number = 0;
    for (int i = ed.first_data_line; i <= n && i < ed.file.buf_index; ++i)
        if (is_data_text(ed.file.buffer[i])) ++number;
    return number;
}

int nth_data_line(const editor_state& ed, int number) {
    if (number < 1) return -1;
    for (int n = ed.first_data_line; n < ed.file.buf_index; ++n)
        if (is_data_text(ed.file.buffer[n]) && --number == 0) return n;
    return -1;
}

int previous_data_line(const editor_state& ed, int n) {
    for (int i = n - 1; i >= ed.first_data_line; --i)
        if (is_data_text(ed.file.buffer[i])) return i;
    return -1;
}

int next_data_line(const editor_state& ed, int n) {
    for (int i = n + 1; i < ed.file.buf_index; ++i)
        if (is_data_text(ed.file.buffer[i])) return i;
    return -1;
}

int last_data_line(const editor_state& ed) { return previous_data_line(ed, ed.file.buf_index); }

static std::string upper_text(const std::string& text, std::size_t length) {
    std::string out(text, 0, length);
    for (char& c : out) c = upper(c);
    return out;
}

// Each byte in upper case (letters a to z only, as upper does).
struct upper_table {
    char of[256];
    upper_table() {
        for (int i = 0; i < 256; ++i) of[i] = upper(static_cast<char>(i));
    }
};
static const upper_table upper_of;

static char table_upper(char c) { return upper_of.of[static_cast<unsigned char>(c)]; }

// True when the text (up to its line end) holds the upper-case needle, case ignored.
// Compares in place: a search over every line of a large file copies nothing.
static bool holds(const std::string& text, const std::string& needle) {
    std::size_t end = line_end(text);
    std::size_t length = needle.size();
    if (length == 0 || end < length) return false;
    const char first = needle[0];
    for (std::size_t i = 0; i + length <= end; ++i) {
        if (table_upper(text[i]) != first) continue;
        std::size_t j = 1;
        while (j < length && table_upper(text[i + j]) == needle[j]) ++j;
        if (j == length) return true;
    }
    return false;
}

// Visits the data lines after (forward) or before (backward) line n, round to line n
// itself, until test gives true; the line it stopped at, or -1.
template <typename Test>
static int search_round(const editor_state& ed, int n, search_direction direction, Test test) {
    const std::vector<std::string>& buffer = ed.file.buffer;
    int low = ed.first_data_line, high = ed.file.buf_index - 1;
    if (high < low) return -1;
    const int step = direction == search_direction::forward ? 1 : -1;
    int i = n;
    for (int steps = high - low + 1; steps > 0; --steps) {
        i += step;
        if (i > high) i = low;
        if (i < low) i = high;
        if (is_data_text(buffer[i]) && test(buffer[i])) return i;
    }
    return -1;
}

int find_data_line(const editor_state& ed, const std::string& text, int n, search_direction direction) {
    if (text.empty()) return -1;
    std::string needle = upper_text(text, text.size());
    return search_round(ed, n, direction, [&](const std::string& text_line) { return holds(text_line, needle); });
}

int first_field_holding(const std::string& text_line, const std::string& text) {
    if (text.empty()) return 0;
    std::string needle = upper_text(text, text.size());
    std::vector<line_word> words = split_line(text_line);
    for (std::size_t n = 1; n + 1 < words.size(); ++n)
        if (holds(words[n].text, needle)) return static_cast<int>(n);
    return 0;
}

// A first word as go-to compares it: without its opening parenthesis, in upper case.
static std::string key_of(const std::string& word) {
    std::size_t from = !word.empty() && word[0] == '(' ? 1 : 0;
    return upper_text(word.substr(from), word.size() - from);
}

int data_line_with_word(const editor_state& ed, const std::string& word, int n) {
    std::string key = key_of(word);
    if (key.empty()) return -1;
    return search_round(ed, n, search_direction::forward, [&](const std::string& text_line) { return key_of(first_word(text_line)) == key; });
}
