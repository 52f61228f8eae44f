// Texts of the parts table made fit for the lists for people.
#include "people_text.h"

#include "cp437.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

void append_cp437_as_utf8(std::string& out, std::string_view text) {
    for (char c : text) {
        unsigned char code = static_cast<unsigned char>(c);
        if ((code >= 32 && code < 127) || code == '\t' || code == '\n' || code == '\r')
            out += c;
        else
            append_utf8(out, cp437_to_unicode[code]);
    }
}

void append_csv_field(std::string& out, std::string_view utf8) {
    // An empty text holds none of the four and goes out as an empty field without quotes.
    if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(utf8);
        return;
    }
    out += '"';
    for (char c : utf8) {
        // Each quote inside goes out twice: the text 3/4" becomes "3/4""" with the enclosing pair.
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void append_html_text(std::string& out, std::string_view utf8) {
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "<br>"; break;
        default: out += c;
        }
    }
}

text_forms make_text_forms(const parts_job& job, text_field field,
                           void (*make)(std::string& out, std::string_view cp437)) {
    text_forms t;
    std::size_t count = job.field_texts[field].spans.size();
    // One start more than there are texts: form_of takes a form's length from the start after it,
    // so the last form needs one too.
    t.starts.reserve(count + 1);
    for (std::size_t id = 0; id < count; ++id) {
        t.starts.push_back(std::uint32_t(t.store.size()));
        make(t.store, text_by_id(job, field, std::uint32_t(id)));
        t.longest = std::max<std::size_t>(t.longest, t.store.size() - t.starts.back());
        // Tested after each form, so that every start pushed, the closing one included, fits in 32
        // bits.
        if (t.store.size() > UINT32_MAX) throw std::length_error("text forms too long");
    }
    t.starts.push_back(std::uint32_t(t.store.size()));
    // Added after the closing start, so the padding belongs to no form.
    t.store.append(short_form, '\0');  // what put_form may read past the last form
    return t;
}

// The largest 64-bit value has 20 digits; no terminating zero is written.
char* put_long_count(char* at, std::uint64_t value) { return std::to_chars(at, at + 20, value).ptr; }

void begin_list_pieces(list_pieces& pieces, list_sink& sink, std::size_t row_room) {
    pieces.sink = &sink;
    // A row begins with fewer than people_piece bytes standing, since end_list_row hands on at
    // that mark, so row_room is still free behind them.
    pieces.size = people_piece + row_room;
    pieces.bytes.reset(new char[pieces.size]);
    pieces.at = pieces.bytes.get();
}

void flush_people_piece(list_sink& sink) {
    if (sink.file && sink.buffer.size() >= people_piece) flush_sink(sink);
}

void hand_list_piece(list_pieces& pieces) {
    const char* start = pieces.bytes.get();
    const std::size_t made = std::size_t(pieces.at - start);
    // Reset before the sink is tried: after a failed write the later pieces are dropped, and the
    // buffer is still free for the next rows.
    pieces.at = pieces.bytes.get();
    if (made == 0) return;
    list_sink& sink = *pieces.sink;
    if (!sink.file)
        sink.buffer.append(start, made);
    else if (!sink.failed && !dos_replace_write(*sink.file, start, made))
        sink.failed = true;
}

void put_list_text(list_pieces& pieces, std::string_view text) {
    // What stands in the buffer goes out first, which keeps the list in order even when the text
    // then bypasses the buffer.
    if (text.size() > pieces.size - std::size_t(pieces.at - pieces.bytes.get())) hand_list_piece(pieces);
    // Larger than the whole buffer, which the line above has just emptied: the text goes straight
    // to the sink.
    if (text.size() > pieces.size) {
        list_sink& sink = *pieces.sink;
        if (!sink.file)
            sink.buffer.append(text);
        else if (!sink.failed && !dos_replace_write(*sink.file, text.data(), text.size()))
            sink.failed = true;
        return;
    }
    end_list_row(pieces, put(pieces.at, text));
}
