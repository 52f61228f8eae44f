// Helpers for catpad sessions driven by keys against the scripted console.
#pragma once

#include "console_script.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

// The DOS form of a text: every LF as CR LF.
std::string crlf(const std::string& text);

// Runs catpad with the key script (con_keys notation). True when the program ended by
// itself, false when it was still waiting for a key when the keys ran out. A run whose
// keys ran out ends as a closed window ends it; run_catpad starts as after a run that
// ended well (no recovery file of the folder left), run_catpad_after_end as after
// whatever the run before left.
bool run_catpad(const std::string& keys, key_wait_hook hook = {});
bool run_catpad_after_end(const std::string& keys, key_wait_hook hook = {});

// A screen row as it should be: texts at their columns, blanks elsewhere, trailing
// blanks dropped.
std::string row_with(const std::vector<std::pair<int, std::string>>& texts);
// A screen row as it is, trailing blanks dropped.
std::string row(int r);
// The attribute of a cell.
int attr_at(int col, int row);

// The attributes used by catpad.
constexpr int regular_attr = 14;
constexpr int intense_attr = 2;
constexpr int error_attr = 4;

// The example catalog file of the format, with LF line ends.
extern const std::string example_catalog;

// The first prompt line text of the walk.
extern const std::string walk_prompt;

// A test in a scratch folder of its own that holds the example catalog as T.CAT (CR LF);
// edited is its text with the first field of the first data line made 77, as the key
// script "{Esc}77{Enter}" at the first data line makes it.
class example_catalog_test : public testing::Test {
  protected:
    scratch_dir dir;
    cwd_guard cwd{dir.path};
    std::string original = crlf(example_catalog);
    std::string edited = [this] {
        std::string text = original;
        text.replace(text.find("10"), 2, "77");
        return text;
    }();
    void SetUp() override { write_file(dir.at("T.CAT"), original); }
};

// The key names catpad(1) lists under the subsection heading (".Ss Keys"), and those the
// README's table that begins with table_head lists: an item "Up , Down" or "F5, Esc"
// names each of its keys.
std::set<std::string> manual_page_key_names(const std::string& subsection);
std::set<std::string> readme_key_names(const std::string& table_head);
