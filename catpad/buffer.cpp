// The catalog file buffer: load and save.
#include "buffer.h"

#include "dos_case.h"
#include "dosfs.h"
#include "words.h"


std::vector<std::string> buffer;
int buf_index = -1;
int buf_pos = 0;
std::string filename;

// The save under way, so that a break can remove its temporary file; set and cleared by
// outputfile.
static dos_replace save_in_progress;

void buffer_reset() {
    buffer.clear();
    buf_index = -1;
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

// The end test: "END", "(" and ")" anywhere in the line, and a first word that is the
// end mark. The first part alone would also take a data line with "END" in a field.
static bool is_end_line(const std::string& line) {
    if (line.find("END") == std::string::npos || line.find('(') == std::string::npos ||
        line.find(')') == std::string::npos)
        return false;
    return starts_with_ignoring_case(first_word(line), "(END");
}

std::vector<std::string> load_lines(std::string text) {
    // A text read drops every carriage return, also one that stands alone in a line,
    // so the file is written back as the drafting side has always got it.
    std::erase(text, '\r');
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t lf = text.find('\n', pos);
        std::size_t take = lf == std::string::npos ? text.size() - pos : lf + 1 - pos;
        if (take > slot_length) take = slot_length;
        std::string slot = text.substr(pos, take);
        pos += take;
        if (is_end_line(slot)) {
            slot.resize(slot.find(')') + 1);
            slot += '\n';
            lines.push_back(slot);
            break;
        }
        lines.push_back(slot);
    }
    return lines;
}

bool inputfile() {
    buffer.clear();
    buf_index = -1;
    buf_pos = 0;
    std::string text, error;
    if (!dos_read_text_file(filename, text, error)) return false;
    buffer = load_lines(text);
    buf_index = static_cast<int>(buffer.size()) - 1;
    return true;
}

/* ---- Save ---- */

static bool same_name(const std::string& a, const std::string& b) { return dos_same_letters(a, b); }

bool outputfile() {
    dos_name_parts parts = dos_split(filename);
    parts.ext = ".BAK";
    std::string backup = dos_merge(parts);

    std::string error;
    bool ok = dos_replace_begin(filename, save_in_progress, error);
    for (buf_pos = 0; ok && buf_pos <= buf_index; ++buf_pos)
        ok = dos_replace_write_text(save_in_progress, buffer[buf_pos]);
    if (ok) {
        // A file named as its own backup is simply replaced: no backup remains of it.
        if (same_name(backup, filename))
            ok = dos_replace_commit(save_in_progress, error);
        else
            ok = dos_replace_commit_with_backup(save_in_progress, backup, error);
    }
    outputfile_abandon();
    buffer.clear();
    buf_index = -1;
    return ok;
}

void outputfile_abandon() { dos_replace_abandon(save_in_progress); }
