// Offsets in parts.txt as it stands on the disk.
#include "file_offsets.h"

constexpr std::size_t offset_chunk_size = 1 << 16;
constexpr char ctrl_z = 26;

void offset_map_begin(file_offset_map& map, const std::string& name) {
    offset_map_end(map);
    map = file_offset_map{};
    map.name = name;
}

// Pre: the map is usable. Makes at least `want` raw bytes available after chunk_pos
// when the file has them; false when fewer are left.
static bool have_bytes(file_offset_map& map, std::size_t want) {
    while (map.chunk.size() - map.chunk_pos < want) {
        map.chunk.erase(0, map.chunk_pos);
        map.chunk_pos = 0;
        std::string piece(offset_chunk_size, '\0');
        long got = dos_read(map.reader, piece.data(), piece.size());
        if (got <= 0) return false;
        map.chunk.append(piece, 0, std::size_t(got));
    }
    return true;
}

std::uint64_t file_offset_of(file_offset_map& map, std::uint64_t text_pos) {
    if (!map.tried) {
        map.tried = true;
        std::string error;
        map.usable = dos_open_read(map.name, map.reader, error);
    }
    if (!map.usable) return text_pos;
    // The same translation as the text reading: CR LF is one character, Ctrl-Z ends.
    while (map.text_pos < text_pos) {
        if (!have_bytes(map, 1)) break;
        char c = map.chunk[map.chunk_pos];
        if (c == ctrl_z) break;
        std::size_t width = 1;
        if (c == '\r' && have_bytes(map, 2) && map.chunk[map.chunk_pos + 1] == '\n') width = 2;
        map.chunk_pos += width;
        map.raw_pos += width;
        ++map.text_pos;
    }
    return map.raw_pos + (text_pos - map.text_pos);
}

void offset_map_end(file_offset_map& map) {
    if (map.usable) dos_close_read(map.reader);
    map.usable = false;
}
