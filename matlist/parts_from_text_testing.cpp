// parts.txt loaded from text in memory, and the warnings as text.
#include "parts_from_text_testing.h"

#include "part_sink.h"
#include "record_reader.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// Reads records one after another from text held whole in memory, and renders warnings as a
// string. The sink gets no room of its own, so add_part puts the rows straight into job.parts.
// Warnings get their line numbers in one pass after the last record.
void load_parts_from_text(parts_job& job, std::string_view text, load_warnings& warnings) {
    if (text.size() > max_record_text) throw std::length_error("text too long");
    part_sink sink;
    sink.more = &job.parts;
    sink.texts = job.field_texts;
    sink.warnings = &warnings;
    const bool has_nul = text.find('\0') != std::string_view::npos;
    for (std::size_t pos = past_byte_order_mark(text);;) {
        raw_record rec;
        read_record_into(text, pos, rec);
        if (rec.status == read_status::end_of_input) break;
        add_part(sink, text, rec, has_nul, 0);
        pos = rec.next;
    }
    job.shop_seen = sink.shop_seen;
    job.field_seen = sink.field_seen;
    line_numbering numbering;
    number_lines(warnings, numbering, text);
    number_last_lines(warnings, numbering);
}

std::string load_messages(const load_warnings& warnings) {
    char* bytes = nullptr;
    std::size_t size = 0;
    std::FILE* stream = open_memstream(&bytes, &size);
    if (!stream) throw std::runtime_error("open_memstream failed");
    write_load_messages(warnings, "parts.txt", stream);
    // Closing flushes the stream and settles bytes and size, so it must come before they are read;
    // the buffer is then the caller's to free.
    std::fclose(stream);
    std::string text(bytes, size);
    std::free(bytes);
    return text;
}
