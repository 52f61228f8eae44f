// The loader on any bytes: the first two bytes pick where the second half is looked for
// and the piece size, the rest is parts.txt. Read from the file as it stands (its CR LF
// read as line ends) the table and the warnings' lines must be those of the text made of
// the same bytes; read in two halves, the table and the warnings must be those of one
// thread.
#include "dosfs.h"
#include "parts_from_text_testing.h"
#include "parts_loader.h"
#include "parts_table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

// Every row of the table and its texts, and the two flags, as one string.
static std::string table_dump(const parts_job& job) {
    std::string dump;
    for (const part_row& row : job.parts) {
        for (int f = 0; f < text_field_count; ++f) {
            dump += text_of(job, row, text_field(f));
            dump += '\x1f';
        }
        dump.append(reinterpret_cast<const char*>(&row.mark_value_1), sizeof row.mark_value_1);
        dump.append(reinterpret_cast<const char*>(&row.mark_value_2), sizeof row.mark_value_2);
        dump += row.category;
    }
    dump += char(job.shop_seen);
    dump += char(job.field_seen);
    return dump;
}

// The warnings' lines and what they tell, without their places.
static std::string warning_lines(const load_warnings& warnings) {
    std::string lines;
    for (const load_warning& w : warnings)
        lines += std::to_string(w.line) + ':' + char('0' + int(w.problem)) + char('0' + w.field) + ' ';
    return lines;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const std::string path = "/tmp/fuzz-halves-" + std::to_string(getpid()) + ".txt";
    const std::size_t text_size = size - 2;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (text_size > 0 && std::fwrite(data + 2, 1, text_size, f) != text_size) std::abort();
    std::fclose(f);
    load_settings settings;
    settings.piece_size = 4 + data[1] % 61;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, text_size);
    parts_job from_text;
    load_warnings text_warnings;
    load_parts_from_text(from_text, dos_text_from_bytes(bytes), text_warnings);
    std::string error;
    parts_job whole;
    load_warnings whole_warnings;
    if (!load_parts_file(path, settings, whole, whole_warnings, error)) std::abort();
    if (table_dump(whole) != table_dump(from_text)) std::abort();
    if (warning_lines(whole_warnings) != warning_lines(text_warnings)) std::abort();
    settings.two_threads = true;
    settings.split_from = text_size == 0 ? 0 : data[0] * text_size / 256;
    parts_job halves;
    load_warnings halves_warnings;
    if (!load_parts_file(path, settings, halves, halves_warnings, error)) std::abort();
    if (table_dump(halves) != table_dump(whole) || halves_warnings != whole_warnings) std::abort();
    return 0;
}
