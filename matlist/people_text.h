// Texts of the parts table made fit for the lists for people: code page 437 turned
// into UTF-8, then quoted for CSV or escaped for HTML.
#pragma once

#include "list_sink.h"
#include "parts_table.h"

#include <cstdint>
#include <cstring>
#include <memory>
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

// The texts of one field of the table in one output form, all made at the start: a
// real job has few distinct texts and many lines.
struct text_forms {
    std::string store;                 // the forms one after another, then short_form bytes
    std::vector<std::uint32_t> starts; // by text id, and one more: where each form begins
    std::size_t longest = 0;           // the length of the longest form
};

text_forms make_text_forms(const parts_job& job, text_field field, void (*make)(std::string& out, std::string_view cp437));

inline std::string_view form_of(const text_forms& t, std::uint32_t id) {
    return std::string_view(t.store.data() + t.starts[id], t.starts[id + 1] - t.starts[id]);
}

/* ---- Output ---- */

// A list's bytes, made in place: each row is written straight into the buffer at
// `at`, and once a piece's worth stands there it goes to the sink (to its file, or kept
// in its buffer when it has none), so that no row is made in one place and copied to
// another before it goes out.
struct list_pieces {
    list_sink* sink = nullptr;
    std::unique_ptr<char[]> bytes;  // a piece and room for one more row
    std::size_t size = 0;           // of bytes
    char* at = nullptr;             // the end of what is made
};
// The size of those pieces.
constexpr std::size_t people_piece = 1 << 18;

// For a list made in the sink's own buffer (the project summary's and the compare's):
// hands the buffer to the file once it holds a piece's worth (nothing without a file).
void flush_people_piece(list_sink& sink);

// Pre: row_room holds any one row of the list, with its slack.
void begin_list_pieces(list_pieces& pieces, list_sink& sink, std::size_t row_room);
// Hands what is made to the sink.
void hand_list_piece(list_pieces& pieces);
// The row that ends at end is made: it is handed on with the piece it completes.
inline void end_list_row(list_pieces& pieces, char* end) {
    pieces.at = end;
    if (std::size_t(end - pieces.bytes.get()) >= people_piece) hand_list_piece(pieces);
}
// Adds a text of any length (a heading, the page's head).
void put_list_text(list_pieces& pieces, std::string_view text);

/* ---- Rows written into a buffer with room enough ---- */

inline char* put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}
// A form is copied in one fixed-size move when it is short, as most are: the store is
// padded and a row's buffer has room to spare (form_slack) for the bytes past its end.
constexpr std::size_t short_form = 32;
constexpr std::size_t form_slack = short_form;
inline char* put_form(char* at, const text_forms& t, std::uint32_t id) {
    std::string_view form = form_of(t, id);
    if (form.size() <= short_form)
        std::memcpy(at, form.data(), short_form);
    else
        std::memcpy(at, form.data(), form.size());
    return at + form.size();
}

// The decimal digits of a count; at most 20 characters. The counts of a line are
// mostly of one or two digits, which are made here without a call.
char* put_long_count(char* at, std::uint64_t value);
inline char* put_count(char* at, std::uint64_t value) {
    if (value < 10) {
        *at = char('0' + value);
        return at + 1;
    }
    if (value < 100) {
        at[0] = char('0' + value / 10);
        at[1] = char('0' + value % 10);
        return at + 2;
    }
    return put_long_count(at, value);
}
