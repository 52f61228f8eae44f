// Checking catalog files without the editor: `catpad --check FILE|FOLDER...`.
//
// Each file is loaded by the editor's own load (buffer.h) and its lines split by the
// editor's word rules (words.h), so what is reported is what the editor would show.
// Nothing is written.
#pragma once

#include "check_words.h"

#include <cstdio>
#include <string>
#include <vector>

// One finding: the line of the file it concerns, counted from 1 as the file is stored,
// and what is wrong there.
struct check_finding {
    int line;
    std::string message;
};

// The findings for the text of a catalog file as read (CR LF as LF, up to a Ctrl-Z), in
// line order; empty for a clean file.
std::vector<check_finding> check_catalog(std::string text);

// Exit statuses of a check.
constexpr int check_clean = 0;
constexpr int check_found = 1;
constexpr int check_unreadable = 2;

// Checks the files in order, a folder standing for the catalog files beneath it
// (check_walk.h): every finding goes to `out` as "NAME:LINE: message", a file or folder
// that cannot be read to `err` (and the others are still checked); a file too large for
// the memory left is said so there too. Returns check_unreadable when a file or folder
// could not be read or the findings could not be written (said on `err`), else
// check_found when anything was found, else check_clean.
int check_files(const std::vector<std::string>& names, std::FILE* out, std::FILE* err);
