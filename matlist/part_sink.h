// Where the loader puts the parts it reads from a stretch of parts.txt: rows, the
// distinct texts of each field, the two category flags and the warnings. Shared by the
// loaders of a file and of text; made in place in each, as a record is added for every
// part of a file of millions.
#pragma once

#include "dosfs.h"
#include "load_warnings.h"
#include "parts_table.h"
#include "record_reader.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

// The rows go into the room at rows while it lasts, then onto the end of more.
struct part_sink {
    part_row* rows = nullptr;
    std::size_t room = 0;
    std::size_t count = 0;  // rows put into the room
    part_rows* more = nullptr;
    text_table* texts = nullptr;  // text_field_count tables
    load_warnings* warnings = nullptr;
    bool shop_seen = false;   // some part added has category 'S'
    bool field_seen = false;  // some part added has category 'F'
    // The text of each field of the last record that held a CR, made from its bytes
    // (dos_field_text); kept until the next such record.
    std::string made[text_field_count];
    std::size_t parts() const { return count + more->size(); }
};

// The row's text for a field, from the bytes the field took (at file offset offset): up
// to a NUL (the end of a text as the drafting side keeps it; has_nul tells whether the
// text holds any), and no longer than the field's capacity.
[[gnu::always_inline]] inline std::string_view field_text(part_sink& sink, std::string_view bytes, int field,
                                                          std::uint64_t offset, bool has_nul) {
    std::size_t length = bytes.size();
    if (has_nul)
        if (const void* nul = std::memchr(bytes.data(), '\0', length))
            length = std::size_t(static_cast<const char*>(nul) - bytes.data());
    const std::size_t capacity = text_fields[field].capacity;
    if (length > capacity) {
        sink.warnings->push_back(load_warning{offset, 0, load_problem::text_cut, text_field(field)});
        length = capacity;
    }
    return bytes.substr(0, length);
}

// The bytes of a field read from DOS text as text: a CR LF in them becomes a LF.
[[gnu::noinline]] inline std::string_view dos_field_text(part_sink& sink, std::string_view bytes, int field) {
    if (bytes.find('\r') == std::string_view::npos) return bytes;
    sink.made[field] = dos_text_from_bytes(bytes);
    return sink.made[field];
}

// Adds the record to the sink's rows, with its warnings; text[0] is the byte at file
// offset text_base.
[[gnu::always_inline]] inline void add_part(part_sink& sink, std::string_view text, const raw_record& rec,
                                            bool has_nul, std::uint64_t text_base) {
    if (sink.parts() >= UINT32_MAX) throw std::length_error("too many parts");
    // The warnings in the order of their places: a record cut short is told where it
    // starts, one that stops matching where it stops, after its fields.
    if (rec.status == read_status::cut_short) [[unlikely]]
        sink.warnings->push_back(load_warning{text_base + rec.start, 0, load_problem::cut_short, f_class_code});
    part_row row{};
    for (int f = 0; f < text_field_count; ++f) {
        std::string_view bytes(text.data() + rec.text[f].offset, rec.text[f].length);
        if (rec.crs) [[unlikely]]
            bytes = dos_field_text(sink, bytes, f);
        row.text[f] = intern_text(sink.texts[f], field_text(sink, bytes, f, text_base + rec.text[f].offset, has_nul));
    }
    row.mark_value_1 = rec.mark_value_1;
    row.mark_value_2 = rec.mark_value_2;
    row.category = rec.category;
    if (rec.category == 'S')
        sink.shop_seen = true;
    else if (rec.category == 'F')
        sink.field_seen = true;
    if (rec.status == read_status::mismatch) [[unlikely]]
        sink.warnings->push_back(load_warning{text_base + rec.stop_offset, 0, load_problem::stops_matching, f_class_code});
    if (sink.count < sink.room)
        sink.rows[sink.count++] = row;
    else
        sink.more->push_back(row);
}

// Where a text that begins with a UTF-8 byte-order mark (as editors on Windows write)
// begins after it: the mark is no part of the parts.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
inline std::size_t past_byte_order_mark(std::string_view text) {
    return text.substr(0, byte_order_mark.size()) == byte_order_mark ? byte_order_mark.size() : 0;
}
