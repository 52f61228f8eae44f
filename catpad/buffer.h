// The catalog file buffer: the lines of the file being edited, the load (input_file) and
// the save (output_file) with its ".BAK" backup.
//
// A file is held as a table of line slots. Each slot holds one line with its line end
// (10); a line longer than a slot goes on in the next slot, and the last line of a file
// that lacks a line end is held without one, so that writing the slots back one after
// the other gives the file again. There is no limit on the number of lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct dos_replace;

// The characters of one slot, its line end included.
constexpr std::size_t slot_length = 255;
// The characters a line may hold before its line end; an edit may not go past it.
constexpr std::size_t max_line_length = 254;

// The one file being edited, from the load to the save. The table (buffer, buf_index) is
// what the header display and the walk read; the rest is the load's record of the file,
// so that a save writes back unchanged every byte it does not edit.
struct catalog_file {
    std::vector<std::string> buffer;      // slot n holds line n; replaced only through buffer_set_line
    int buf_index = -1;                   // the number of the last slot held (the end line); -1 for none
    int buf_pos = 0;                      // the current line: 0 after the load, moved by the header and the walk
    std::string filename;                 // the file's name, upper case, as the file prompt took it
    std::string file_bytes;               // the file's bytes as loaded (or as last saved)
    std::vector<std::size_t> slot_start;  // where slot n begins in file_bytes; last: where the rest begins
    bool end_line_cut = false;            // the last slot is an end line held cut after its first ")"
    std::vector<bool> slot_edited;        // slot n's text differs from what file_bytes hold for it
    std::size_t edited_count = 0;         // how many slots are edited
    bool restored = false;                // the text came from a recovery file and is unsaved as a whole
};

// Splits the text of a file (line ends as LF, as read) into slots: lines of at most
// slot_length characters with their line end (carriage returns dropped), up to and
// including the end line, which is cut after its first ")"; lines after it are dropped.
// The end line is the first slot that holds "END" (in capitals), "(" and ")", and whose
// first word begins with "(END" in any letter case.
std::vector<std::string> load_lines(std::string text);

// The end test: "END", "(" and ")" anywhere in the line, and a first word that is the
// end mark, "(END" in any case.
bool is_end_line(const std::string& line);

// How a load ended.
enum class load_result {
    loaded,     // the table holds the file
    unreadable, // the file could not be read
    no_memory,  // the file is too large for the memory left
};

// Loads file.filename into the table and sets buf_pos to 0. On any failure the table is
// empty and nothing may be saved. The file's bytes are kept as they were read, so that a
// save writes back unchanged every line not edited and all that follows the end line (a
// Ctrl-Z and what comes after it too). Linear in the file's size; a break stops it.
load_result input_file(catalog_file& file);

// Puts bytes kept elsewhere (a recovery file) in the table in place of the file's as
// loaded: the table then holds them, as unsaved as a whole, until a save writes them.
// The table stays as it was when they do not fit in memory (false).
bool restore_bytes(catalog_file& file, std::string bytes);

// Line n, or an empty text where the file has no line n (a short file's header).
const std::string& buffer_line(const catalog_file& file, int n);

// Replaces line n of the table (the walk's edits go through here). Pre: 0 <= n <= buf_index.
void buffer_set_line(catalog_file& file, int n, const std::string& text);
// True when the table differs from the file as loaded or last saved.
bool buffer_changed(const catalog_file& file);
// The bytes a save writes now: the file as loaded, with each edited line in place of its
// old text (ended as the old line was).
std::string buffer_file_bytes(const catalog_file& file);
// Writes those bytes to out, a piece at a time, with no copy of the whole file. False
// when a write failed (out.error says why).
bool write_file_bytes(const catalog_file& file, dos_replace& out);

// True when file.filename can be replaced and its folder written; false with the reason.
bool buffer_writable(const catalog_file& file, std::string& why);

// What a save does with the table once the file is written.
enum class after_save {
    release,  // the table is emptied (the walk is over)
    keep,     // the table stays, and what was written becomes the file as last saved
};

// Writes the table to `name`, keeping the file that stood there as the ".BAK" backup
// (a file named as its own backup keeps none). The new file is written under a temporary
// name beside the old one and takes its place only when it is complete, so a failed save
// leaves the file and its backup as they were: false then, with the system's reason (or
// that memory ran short), and the table kept so that the save can be tried again. On
// success the table's name is `name`.
bool save_table(catalog_file& file, const std::string& name, after_save then, std::string& error);

// The save at the end of the walk: when no line was changed nothing is written (the file
// and its backup stay as they are); else save_table under the file's own name. The table
// is emptied on success.
bool output_file(catalog_file& file, std::string& error);

// Empties the table without saving.
void buffer_release(catalog_file& file);
