// Texts of the parts table made fit for the lists for people: code page 437 turned
// into UTF-8, then quoted for CSV or escaped for HTML.
#pragma once

#include "parts_table.h"

#include <string>
#include <string_view>
#include <vector>

// Appends a code page 437 text as UTF-8: every byte its glyph (the control codes too,
// as the text screen shows them), except tab, line feed and carriage return, which stay.
void append_cp437_as_utf8(std::string& out, std::string_view text);

// Appends a UTF-8 text as one CSV field: as it is, or in double quotes (with its
// quotes doubled) when it holds a comma, a quote, a carriage return or a line feed.
void append_csv_field(std::string& out, std::string_view utf8);

// Appends a UTF-8 text as HTML text: & < > " escaped, a line feed as a line break.
void append_html_text(std::string& out, std::string_view utf8);

// The texts of one field of the table in one output form, each made once, when first
// asked for: a real job has few distinct texts and many lines.
struct text_forms {
    text_field field;
    void (*make)(std::string& out, std::string_view cp437);
    std::vector<std::string> forms;  // by text id
    std::vector<char> made;          // by text id
};

text_forms make_text_forms(text_field field, void (*make)(std::string& out, std::string_view cp437));

inline const std::string& form_of(text_forms& t, std::uint32_t id) {
    if (id >= t.made.size()) {
        t.made.resize(field_texts[t.field].spans.size(), 0);
        t.forms.resize(t.made.size());
    }
    if (!t.made[id]) {
        t.make(t.forms[id], text_by_id(t.field, id));
        t.made[id] = 1;
    }
    return t.forms[id];
}
