// The catalog file buffer: the lines of the file being edited, the load (inputfile) and
// the save (outputfile) with its ".BAK" backup.
//
// A file is held as a table of line slots. Each slot holds one line with its line end
// (10); a line longer than a slot goes on in the next slot, and the last line of a file
// that lacks a line end is held without one, so that writing the slots back one after
// the other gives the file again. There is no limit on the number of lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The characters of one slot, its line end included.
constexpr std::size_t slot_length = 255;
// The characters a line may hold before its line end; an edit may not go past it.
constexpr std::size_t max_line_length = 254;

// Slot n holds line n of the file. Filled by inputfile, lines replaced in place by the
// walk, emptied by outputfile.
extern std::vector<std::string> buffer;
// The number of the last slot held (the end line); -1 for a file of no lines.
extern int buf_index;
// The current line number: set to 0 by the load, moved by the header display and the
// walk, and run through every slot by the save.
extern int buf_pos;
// The name of the file being edited, upper case; set by the file prompt.
extern std::string filename;

// Empties the table and the names: a new session starts from nothing.
void buffer_reset();

// Line n, or an empty text where the file has no line n (a short file's header).
const std::string& buffer_line(int n);

// Splits the text of a file (line ends as LF, as read) into slots: lines of at most
// slot_length characters with their line end (carriage returns dropped), up to and
// including the end line, which is cut after its first ")"; lines after it are dropped.
// The end line is the first slot that holds "END" (in capitals), "(" and ")", and whose
// first word begins with "(END" in any letter case.
std::vector<std::string> load_lines(std::string text);

// The end test: "END", "(" and ")" anywhere in the line, and a first word that is the
// end mark, "(END" in any case.
bool is_end_line(const std::string& line);

// Loads `filename` into the table and sets buf_pos to 0. False when the file cannot be
// read; the table is then empty and nothing may be saved. The file's bytes are kept as
// they were read, so that a save writes back unchanged every line not edited and all that
// follows the end line (a Ctrl-Z and what comes after it too). Linear in the file's
// size; a break stops it.
bool inputfile();

// Replaces line n of the table (the walk's edits go through here). Pre: 0 <= n <= buf_index.
void buffer_set_line(int n, const std::string& text);
// True when some line of the table differs from the file as loaded.
bool buffer_changed();
// The bytes a save writes now: the file as loaded, with each edited line in place of its
// old text (ended as the old line was).
std::string buffer_file_bytes();

// True when `filename` can be replaced and its folder written; false with the reason.
bool buffer_writable(std::string& why);

// Writes the table back to `filename`, keeping the old file as the ".BAK" backup, and
// empties the table. When no line was changed nothing is written: the file and its
// backup stay as they are. The new file is written under a temporary name beside the
// old one and takes its place only when it is complete, so a failed save leaves the file
// and its backup as they were; false then, with the system's reason, and the table kept
// so that the save can be tried again.
bool outputfile(std::string& error);
// The same for another name (and that name's backup); the table is then that file's.
bool outputfile_as(const std::string& name, std::string& error);
// Empties the table without saving.
void buffer_release();

// Removes a half-written save (for the break handler). Safe at any time.
void outputfile_abandon();
