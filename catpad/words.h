// The word rules of catalog file lines: reading the word at a position, stepping to the
// next word (next_word), trimming a text's end (trim_end), and splitting a line into words.
//
// A line is held as its characters followed by one line end (10); a line cut by the load
// may lack it. Positions are indexes into the line; the line end (or the end of the text
// when there is none) stops every rule, so nothing ever reads past the line.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The position of the line end: the first line-end character, else the text's length.
std::size_t line_end(const std::string& line);

// The position where the text of the word at `pos` begins: just after an opening double
// quote, else after the white space (blank, tab, line end and the like) before the word.
std::size_t word_text_start(const std::string& line, std::size_t pos);

// The text of the word at `pos`. A word at a double quote is what lies between it and
// the next double quote (blanks included), or up to the line end when the quote is not
// closed within the line; any other word is the run of non-white characters after the
// white space at `pos`.
std::string word_at(const std::string& line, std::size_t pos);

// The position where the word after the one at `pointer` begins, or the line end when
// that word was the last. Only blanks are passed over between words. A word that begins
// with "(" followed by "*" steps only onto the "*", which is read next as a word of its
// own. Always moves forward unless `pointer` is already at the line end.
std::size_t next_word(const std::string& line, std::size_t pointer);

// Removes in place every blank and line end at the end of the text.
void trim_end(std::string& text);

// One word of a split line: where its text begins in the line, and the text.
struct line_word {
    std::size_t start;
    std::string text;
};

// The words of a line, first to last, as the walk reads them: read the word at the
// position, step with next_word, until the line end. Blanks (or other white space) at the
// end of a line make no word.
std::vector<line_word> split_line(const std::string& line);

// The first word of a line as the line kinds are told apart: the first run of
// non-white characters, quotes included.
std::string first_word(const std::string& line);

// True when the text begins with the prefix, letter case ignored. Pre: the prefix is in
// upper case.
bool starts_with_ignoring_case(const std::string& text, const char* prefix);
