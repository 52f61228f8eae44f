// The loader on any bytes: the first two bytes pick where the second half is looked for
// and the piece size, the rest is parts.txt. Read from the file as it stands (its CR LF
// read as line ends) the table must be that of the text made of the same bytes; read in
// two halves, the table and the messages must be those of one thread.
#include "dosfs.h"
#include "messages.h"
#include "messages_testing.h"
#include "parts_loader.h"
#include "parts_table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

// Every row of the table and its texts, as one string.
static std::string table_dump() {
    std::string dump;
    for (const part_row& row : parts) {
        for (int f = 0; f < text_field_count; ++f) {
            dump += text_of(row, text_field(f));
            dump += '\x1f';
        }
        dump.append(reinterpret_cast<const char*>(&row.mark_value_1), sizeof row.mark_value_1);
        dump.append(reinterpret_cast<const char*>(&row.mark_value_2), sizeof row.mark_value_2);
        dump += row.category;
    }
    return dump;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const std::string path = "/tmp/fuzz-halves-" + std::to_string(getpid()) + ".txt";
    const std::size_t text_size = size - 2;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (text_size > 0 && std::fwrite(data + 2, 1, text_size, f) != text_size) std::abort();
    std::fclose(f);
    const std::size_t piece = 4 + data[1] % 61;
    const std::uint64_t split_from = text_size == 0 ? 0 : data[0] * text_size / 256;
    hold_warnings(true);
    load_parts_from_text(dos_text_from_bytes(std::string_view(reinterpret_cast<const char*>(data) + 2, text_size)));
    const std::string from_text = table_dump();
    (void)take_held_warnings();
    std::string error;
    if (!load_parts_file(path, piece, false, error)) std::abort();
    const std::string whole = table_dump(), whole_warnings = take_held_warnings();
    if (whole != from_text) std::abort();
    if (!load_parts_file(path, piece, true, split_from, error)) std::abort();
    if (table_dump() != whole || take_held_warnings() != whole_warnings) std::abort();
    return 0;
}
