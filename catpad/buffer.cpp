// The catalog file buffer: load and save.
#include "buffer.h"

#include "console.h"
#include "dos_case.h"
#include "dosfs.h"
#include "words.h"

#include <algorithm>
#include <cstring>

std::vector<std::string> buffer;
int buf_index = -1;
int buf_pos = 0;
std::string filename;

// The save under way, so that a break can remove its temporary file; set and cleared by
// outputfile.
static dos_replace save_in_progress;

// The file's bytes as loaded, and where in them each slot was read: slot n from
// slot_start[n] up to slot_start[n + 1]. The last entry is where the unread rest of the
// file begins (after the end line, or at a Ctrl-Z). end_line_cut: the last slot is an end
// line, held cut after its first ")" although its bytes on disk go on.
static std::string file_bytes;
static std::vector<std::size_t> slot_start;
static bool end_line_cut = false;
// 1 for each slot whose text differs from the file's; how many do.
static std::vector<unsigned char> slot_edited;
static std::size_t edited_count = 0;

void buffer_release() {
    buffer.clear();
    buf_index = -1;
    file_bytes.clear();
    file_bytes.shrink_to_fit();
    slot_start.clear();
    end_line_cut = false;
    slot_edited.clear();
    edited_count = 0;
}

void buffer_reset() {
    buffer_release();
    buf_pos = 0;
    filename.clear();
    outputfile_abandon();
}

const std::string& buffer_line(int n) {
    static const std::string none;
    if (n < 0 || n >= static_cast<int>(buffer.size())) return none;
    return buffer[n];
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

// Bytes read at a time while a file is loaded.
constexpr std::size_t load_piece = 1 << 20;

bool inputfile() {
    buffer_release();
    buf_pos = 0;
    std::string error;
    dos_reader reader;
    if (!dos_open_read(filename, reader, error)) return false;
    // Closed on every way out, also when a break handler ends the program from inside a
    // read (the tests' console ends it by an exception).
    struct reader_closer {
        dos_reader& r;
        ~reader_closer() { dos_close_read(r); }
    } closer{reader};
    std::string bytes;
    bool ok = true;
    for (;;) {
        std::size_t used = bytes.size();
        bytes.resize(used + load_piece);
        long n = dos_read(reader, bytes.data() + used, load_piece);
        if (n < 0) ok = false;
        bytes.resize(used + (n > 0 ? static_cast<std::size_t>(n) : 0));
        if (n <= 0) break;
    }
    if (!ok) return false;
    file_bytes = std::move(bytes);
    buffer = split_slots(file_bytes, true, &slot_start, end_line_cut);
    buf_index = static_cast<int>(buffer.size()) - 1;
    slot_edited.assign(buffer.size(), 0);
    edited_count = 0;
    return true;
}

/* ---- Edits ---- */

// The text of slot n as the file holds it.
static std::string slot_from_file(int n) {
    std::string text;
    for (std::size_t i = slot_start[n]; i < slot_start[n + 1]; ++i)
        if (file_bytes[i] != '\r') text += file_bytes[i];
    if (end_line_cut && n == buf_index) {
        text.resize(text.find(')') + 1);
        text += '\n';
    }
    return text;
}

void buffer_set_line(int n, const std::string& text) {
    buffer[n] = text;
    unsigned char edited = text != slot_from_file(n) ? 1 : 0;
    if (edited != slot_edited[n]) {
        if (edited)
            ++edited_count;
        else
            --edited_count;
        slot_edited[n] = edited;
    }
}

bool buffer_changed() { return edited_count > 0; }

/* ---- Save ---- */

// The bytes of an edited slot: its text, ended as the line was ended in the file.
static void append_edited_slot(int n, std::string& out) {
    const std::string& text = buffer[n];
    std::size_t from = slot_start[n], to = slot_start[n + 1];
    std::size_t end = line_end(text);
    out.append(text, 0, end);
    if (end == text.size()) return;
    if (to > from && file_bytes[to - 1] == '\n')
        out += to - from >= 2 && file_bytes[to - 2] == '\r' ? "\r\n" : "\n";
    else
        out += "\r\n";
}

std::string buffer_file_bytes() {
    std::string out;
    if (buffer.empty()) return file_bytes;
    out.reserve(file_bytes.size() + 256);
    std::size_t copied = 0;  // the file's bytes up to here are in out or replaced
    for (int n = 0; n <= buf_index; ++n) {
        if (!slot_edited[n]) continue;
        out.append(file_bytes, copied, slot_start[n] - copied);
        append_edited_slot(n, out);
        copied = slot_start[n + 1];
    }
    out.append(file_bytes, copied, std::string::npos);
    return out;
}

static bool same_name(const std::string& a, const std::string& b) { return dos_same_letters(a, b); }

static std::string backup_name_of(const std::string& name) {
    dos_name_parts parts = dos_split(name);
    parts.ext = ".BAK";
    return dos_merge(parts);
}

bool buffer_writable(std::string& why) {
    if (dos_exists(filename) && !dos_can_open_read_write(filename, why)) return false;
    // The save writes a new file beside the old one: try to make one there.
    dos_replace probe;
    bool ok = dos_replace_begin(filename, probe, why, dos_link::follow);
    dos_replace_abandon(probe);
    return ok;
}

// Bytes handed to the file at a time.
constexpr std::size_t save_piece = 1 << 20;

// Writes the table's file to name with its backup; the table stays.
static bool save_to(const std::string& name, std::string& error) {
    if (dos_exists(name) && !dos_can_open_read_write(name, error)) return false;
    std::string bytes = buffer_file_bytes();
    bool ok = dos_replace_begin(name, save_in_progress, error, dos_link::follow);
    for (std::size_t at = 0; ok && at < bytes.size(); at += save_piece) {
        ok = dos_replace_write(save_in_progress, bytes.data() + at, std::min(save_piece, bytes.size() - at));
        if (!ok) error = save_in_progress.error;
    }
    if (ok) {
        std::string backup = backup_name_of(name);
        // A file named as its own backup is simply replaced: no backup remains of it.
        if (same_name(backup, name))
            ok = dos_replace_commit(save_in_progress, error);
        else
            ok = dos_replace_commit_with_backup(save_in_progress, backup, error);
    }
    outputfile_abandon();
    return ok;
}

bool outputfile(std::string& error) {
    buf_pos = buf_index + 1;
    if (buffer_changed() && !save_to(filename, error)) return false;
    buffer_release();
    return true;
}

bool outputfile_as(const std::string& name, std::string& error) {
    buf_pos = buf_index + 1;
    if (!save_to(name, error)) return false;
    filename = name;
    buffer_release();
    return true;
}

void outputfile_abandon() { dos_replace_abandon(save_in_progress); }
