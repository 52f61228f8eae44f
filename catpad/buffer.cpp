// The catalog file buffer: load and save.
#include "buffer.h"

#include "console.h"
#include "dos_case.h"
#include "dosfs.h"
#include "handles.h"
#include "words.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

void buffer_release(catalog_file& file) {
    file.buffer.clear();
    file.buffer.shrink_to_fit();
    file.buf_index = -1;
    file.file_bytes.clear();
    file.file_bytes.shrink_to_fit();
    file.slot_start.clear();
    file.end_line_cut = false;
    file.slot_edited.clear();
    file.edited_count = 0;
    file.restored = false;
}

const std::string& buffer_line(const catalog_file& file, int n) {
    static const std::string none;
    if (n < 0 || n >= static_cast<int>(file.buffer.size())) return none;
    return file.buffer[n];
}

/* ---- Load ---- */

// The first part alone would also take a data line with "END" in a field.
bool is_end_line(const std::string& line) {
    if (line.find("END") == std::string::npos || line.find('(') == std::string::npos ||
        line.find(')') == std::string::npos)
        return false;
    return starts_with_ignoring_case(first_word(line), "(END");
}

// Slots between two looks for a break while a file is split.
constexpr std::size_t slots_between_break_checks = 4096;

// Splits bytes into slots as a text read gives them: carriage returns dropped, a line
// of more than slot_length characters going on in the next slot, up to and including the
// end line, which is cut after its first ")". With ctrl_z_ends, a Ctrl-Z ends the text.
// starts (when given) gets where each slot begins in the bytes, and then where the rest
// after the last slot begins. Each byte is looked at a bounded number of times, so the
// time is linear in the size whatever the line lengths.
static std::vector<std::string> split_slots(std::string_view bytes, bool ctrl_z_ends, std::vector<std::size_t>* starts,
                                            bool& end_found) {
    std::vector<std::string> lines;
    end_found = false;
    std::size_t size = bytes.size();
    if (ctrl_z_ends) {
        const void* z = size ? std::memchr(bytes.data(), '\x1a', size) : nullptr;
        if (z) size = static_cast<std::size_t>(static_cast<const char*>(z) - bytes.data());
    }
    if (starts) starts->clear();
    std::size_t pos = 0;
    std::size_t next_lf = 0;  // the first line feed at or after pos (size when none)
    bool next_lf_known = false;
    std::string slot;
    while (pos < size) {
        if (lines.size() % slots_between_break_checks == 0) con_check_break();
        if (!next_lf_known || next_lf < pos) {
            const void* lf = std::memchr(bytes.data() + pos, '\n', size - pos);
            next_lf = lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) : size;
            next_lf_known = true;
        }
        std::size_t stop = next_lf < size ? next_lf + 1 : size;
        if (starts) starts->push_back(pos);
        slot.clear();
        while (pos < stop && slot.size() < slot_length) {
            char c = bytes[pos++];
            if (c != '\r') slot += c;
        }
        if (slot.empty()) {
            // Only carriage returns were left: they stay with the rest.
            pos = starts ? starts->back() : pos;
            break;
        }
        if (is_end_line(slot)) {
            slot.resize(slot.find(')') + 1);
            slot += '\n';
            lines.push_back(slot);
            end_found = true;
            break;
        }
        lines.push_back(slot);
    }
    if (starts) {
        // Where the rest begins: after the last slot, or at a Ctrl-Z or what was skipped.
        if (starts->size() > lines.size()) starts->pop_back();
        starts->push_back(pos);
    }
    return lines;
}

std::vector<std::string> load_lines(std::string text) {
    bool end_found;
    return split_slots(text, false, nullptr, end_found);
}

// Makes the table of the bytes, which become the file as loaded. Pre: the table is empty.
// May throw std::bad_alloc (the caller empties the table again).
static void take_bytes(catalog_file& file, std::string bytes) {
    file.file_bytes = std::move(bytes);
    file.buffer = split_slots(file.file_bytes, true, &file.slot_start, file.end_line_cut);
    file.buf_index = static_cast<int>(file.buffer.size()) - 1;
    file.slot_edited.assign(file.buffer.size(), false);
    file.edited_count = 0;
}

// Bytes read at a time while a file is loaded.
constexpr std::size_t load_piece = 1 << 20;

// Reads the whole file into bytes; false on a read error. May throw std::bad_alloc, as
// it does where the file services had no memory to open the file.
static bool read_whole(const std::string& name, std::string& bytes) {
    std::string error;
    reader_handle in;
    if (!dos_open_read(name, in.reader, error)) {
        if (error == std::strerror(ENOMEM)) throw std::bad_alloc();
        return false;
    }
    for (;;) {
        std::size_t used = bytes.size();
        bytes.resize(used + load_piece);
        long n = dos_read(in.reader, bytes.data() + used, load_piece);
        bytes.resize(used + (n > 0 ? static_cast<std::size_t>(n) : 0));
        if (n < 0) return false;
        if (n == 0) return true;
    }
}

load_result input_file(catalog_file& file) {
    buffer_release(file);
    file.buf_pos = 0;
    try {
        std::string bytes;
        if (!read_whole(file.filename, bytes)) return load_result::unreadable;
        take_bytes(file, std::move(bytes));
    } catch (const std::bad_alloc&) {
        buffer_release(file);
        return load_result::no_memory;
    }
    return load_result::loaded;
}

bool restore_bytes(catalog_file& file, std::string bytes) {
    catalog_file restored;
    restored.filename = file.filename;
    restored.buf_pos = file.buf_pos;
    try {
        take_bytes(restored, std::move(bytes));
    } catch (const std::bad_alloc&) {
        return false;
    }
    restored.restored = true;
    file = std::move(restored);
    return true;
}

/* ---- Edits ---- */

// The text of slot n as the file holds it.
static std::string slot_from_file(const catalog_file& file, int n) {
    std::string text;
    for (std::size_t i = file.slot_start[n]; i < file.slot_start[n + 1]; ++i)
        if (file.file_bytes[i] != '\r') text += file.file_bytes[i];
    if (file.end_line_cut && n == file.buf_index) {
        text.resize(text.find(')') + 1);
        text += '\n';
    }
    return text;
}

void buffer_set_line(catalog_file& file, int n, const std::string& text) {
    bool edited = text != slot_from_file(file, n);
    file.buffer[n] = text;
    if (edited != file.slot_edited[n]) {
        if (edited)
            ++file.edited_count;
        else
            --file.edited_count;
        file.slot_edited[n] = edited;
    }
}

bool buffer_changed(const catalog_file& file) { return file.edited_count > 0 || file.restored; }

/* ---- The bytes of a save ---- */

// The line end an edited slot is written with: the one its line had in the file (none
// for a last line without one).
static const char* edited_slot_end(const catalog_file& file, int n) {
    const std::string& text = file.buffer[n];
    if (line_end(text) == text.size()) return "";
    std::size_t from = file.slot_start[n], to = file.slot_start[n + 1];
    if (to > from && file.file_bytes[to - 1] == '\n')
        return to - from >= 2 && file.file_bytes[to - 2] == '\r' ? "\r\n" : "\n";
    return "\r\n";
}

// Hands the bytes of a save to put, piece by piece, in order: the stretches of the file
// between edited slots as they are, and each edited slot as its text and line end. Stops
// at the first piece put refuses (false).
template <typename Put>
static bool each_piece(const catalog_file& file, Put put) {
    std::size_t copied = 0;  // the file's bytes up to here are put or replaced
    for (int n = 0; n <= file.buf_index; ++n) {
        if (!file.slot_edited[n]) continue;
        const std::string& text = file.buffer[n];
        const char* end = edited_slot_end(file, n);
        if (!put(file.file_bytes.data() + copied, file.slot_start[n] - copied) ||
            !put(text.data(), line_end(text)) || !put(end, std::strlen(end)))
            return false;
        copied = file.slot_start[n + 1];
    }
    return put(file.file_bytes.data() + copied, file.file_bytes.size() - copied);
}

std::string buffer_file_bytes(const catalog_file& file) {
    std::string out;
    out.reserve(file.file_bytes.size() + 256);
    each_piece(file, [&](const char* data, std::size_t size) {
        out.append(data, size);
        return true;
    });
    return out;
}

// Bytes handed to the file at a time.
constexpr std::size_t save_piece = 1 << 20;

bool write_file_bytes(const catalog_file& file, dos_replace& out) {
    return each_piece(file, [&](const char* data, std::size_t size) {
        for (std::size_t at = 0; at < size; at += save_piece)
            if (!dos_replace_write(out, data + at, std::min(save_piece, size - at))) return false;
        return true;
    });
}

/* ---- Save ---- */

static std::string backup_name_of(const std::string& name) {
    dos_name_parts parts = dos_split(name);
    parts.ext = ".BAK";
    return dos_merge(parts);
}

bool buffer_writable(const catalog_file& file, std::string& why) {
    if (dos_exists(file.filename) && !dos_can_open_read_write(file.filename, why)) return false;
    // The save writes a new file beside the old one: try to make one there.
    replace_handle probe;
    return dos_replace_begin(file.filename, probe.out, why, dos_link::follow);
}

// Writes the table's file to name with its backup; the table stays.
static bool write_with_backup(const catalog_file& file, const std::string& name, std::string& error) {
    if (dos_exists(name) && !dos_can_open_read_write(name, error)) return false;
    replace_handle save;
    if (!dos_replace_begin(name, save.out, error, dos_link::follow)) return false;
    if (!write_file_bytes(file, save.out)) {
        error = save.out.error;
        return false;
    }
    std::string backup = backup_name_of(name);
    // A file named as its own backup is simply replaced: no backup remains of it.
    if (dos_same_letters(backup, name)) return dos_replace_commit(save.out, error);
    return dos_replace_commit_with_backup(save.out, backup, error);
}

// Makes what was saved the file as last saved: the bytes written, with no slot edited.
// Where memory runs short for the new record, the old one stays with its slots edited,
// so that a later save writes the same text again rather than losing any of it.
static void take_saved_as_loaded(catalog_file& file) {
    try {
        std::string bytes;
        bytes.reserve(file.file_bytes.size() + 256);
        each_piece(file, [&](const char* data, std::size_t size) {
            bytes.append(data, size);
            return true;
        });
        // Each slot now begins where the slots before it, as written, end.
        std::vector<std::size_t> starts;
        starts.reserve(file.slot_start.size());
        std::size_t at = file.slot_start.empty() ? 0 : file.slot_start[0];
        for (int n = 0; n <= file.buf_index; ++n) {
            starts.push_back(at);
            if (file.slot_edited[n])
                at += line_end(file.buffer[n]) + std::strlen(edited_slot_end(file, n));
            else
                at += file.slot_start[n + 1] - file.slot_start[n];
        }
        starts.push_back(at);
        file.file_bytes = std::move(bytes);
        file.slot_start = std::move(starts);
    } catch (const std::bad_alloc&) {
        return;
    }
    file.slot_edited.assign(file.slot_edited.size(), false);
    file.edited_count = 0;
    file.restored = false;
}

bool save_table(catalog_file& file, const std::string& name, after_save then, std::string& error) {
    try {
        if (!write_with_backup(file, name, error)) return false;
    } catch (const std::bad_alloc&) {
        error = "Not enough memory";
        return false;
    }
    file.filename = name;
    if (then == after_save::release)
        buffer_release(file);
    else
        take_saved_as_loaded(file);
    return true;
}

bool output_file(catalog_file& file, std::string& error) {
    file.buf_pos = file.buf_index + 1;
    if (buffer_changed(file)) return save_table(file, file.filename, after_save::release, error);
    buffer_release(file);
    return true;
}
