// The words of a line as the check reads them.
#include "check_words.h"

#include "words.h"

// The words of a line as split_line finds them, as spans of the line rather than copies
// of their texts: the same steps as word_text_start, word_at and next_word, with the line
// end found once for the whole line instead of once in every step (a large catalog
// has tens of millions of words).
void check_word_spans(const std::string& line, std::vector<word_span>& words, std::size_t most) {
    words.clear();
    const std::size_t end = line_end(line);
    std::size_t pos = 0;
    while (pos < end && words.size() < most) {
        std::size_t start, stop, next;
        bool star = false;
        if (line[pos] == '"') {
            // A quoted word: up to the closing quote, or to the line end without one.
            start = pos + 1;
            stop = quote_before(line, start, end);
            next = stop < end ? stop + 1 : end;
        } else {
            start = pos;
            while (start < end && is_word_white(line[start])) ++start;
            if (start >= end) break;  // only white space is left
            stop = start;
            while (stop < end && !is_word_white(line[stop])) ++stop;
            // A word that begins with "(*" steps only onto the "*", read next as a word.
            star = stop - start >= 2 && line[start] == '(' && line[start + 1] == '*';
            next = star ? start + 1 : stop;
        }
        words.push_back({start, stop});
        if (!star)
            while (next < end && line[next] == ' ') ++next;
        pos = next;
    }
}
