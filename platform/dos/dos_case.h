// Letter case as DOS has it: only the 26 ASCII letters have two cases.
//
// Names, volume labels, line kinds and typed answers are compared and folded with these,
// never with the C library's toupper, whose answer depends on the user's locale (in a
// Turkish locale "i" does not fold to "I", and a disk labelled "tvxdisk1" would not be
// the disk "TVXDISK1").
#pragma once

#include <string>
#include <string_view>

// Upper case of an ASCII letter; every other byte (code page 437 letters too) stays.
inline char dos_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline int dos_upper_key(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// True for the 26 ASCII letters in either case.
inline bool dos_is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The text with its ASCII letters in upper case.
inline std::string dos_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = dos_upper(c);
    return out;
}

// True when the two texts are equal with ASCII letter case ignored.
inline bool dos_same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (dos_upper(a[i]) != dos_upper(b[i])) return false;
    return true;
}
