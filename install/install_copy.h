// Copying one file, the progress window and the destination directory prompt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The copy buffer: files go through it this many bytes at a time.
constexpr std::size_t copy_buffer_size = 256;

// The longest destination directory the user may type at the prompt.
constexpr std::size_t typed_path_max = 31;

// Copies source_file into dest_path + "\" + file_name. The source is opened first and
// the destination is touched only when it opened; the copy is written under a temporary
// name in the destination directory (a new file under no name at all) and put in place
// when whole, so a failure leaves whatever stood there before. Returns a blank when
// copied; after a failure the error dialog's answer: "A" (give the file up), "C"
// (cancel) or "R" (retry, any other).
char copy_file(const std::string& source_file, const std::string& dest_path,
               const std::string& file_name);

// 1 opens the progress window at (20, 5)-(60, 20) with the source file and destination
// directory centred and the destination's free space; 2 shows the next source file and
// the free space again (the figure taken at 1 less what the copies have written since,
// asked of the system again near the end of the disk, after a failed copy and after a
// part of the figure has been written); 3 closes it, putting back the screen. Other
// values do nothing.
void status_window(int function, const std::string& in_file, const std::string& out_file,
                   std::int16_t dest_no);

// Asks for the destination directory of procedure row i, suggesting its dest_path;
// returns the typed directory (without drive) or, for Return alone, the suggestion.
std::string get_dest(int i);

// Closes the file being copied and removes its temporary copy, if a copy is under way.
// Safe from the break handler and when nothing is being copied.
void abandon_copy();

// Forgets the progress window and any copy of a run that ended in the middle.
void reset_copy();
