// Copying one file, the progress window and the destination directory prompt.
#include "install_copy.h"

#include "console.h"
#include "dosfs.h"
#include "install_tables.h"
#include "install_windows.h"

#include <array>

/* ---- Copying one file ---- */

namespace {

std::array<unsigned char, copy_buffer_size> file_buffer;  // every file passes through it

// The copy under way, kept here so that the break handler can close the source and
// remove the temporary destination; both are closed whenever copy_file returns.
dos_reader copy_source;
dos_replace copy_dest;

// The free space shown while files are copied: the system's figure less what the
// copies have written since it was taken, each file rounded up to a whole block as the
// disk gives it. Asking the system costs more than copying a small file, so it is asked
// again only when the window opens, when another drive is shown, after a failed copy,
// once the copies since have written a part of the figure, or when the figure comes
// near the end of the disk (there every file asks, so the last of the room is shown as
// the system tells it).
struct space_estimate {
    bool known = false;
    int drive_no = 0;
    std::uint64_t asked = 0;    // the system's figure, in bytes
    std::uint64_t written = 0;  // bytes the copies have taken since
};
space_estimate space;
constexpr std::uint64_t space_block = 4096;         // a copy takes whole blocks of this size
constexpr std::uint64_t space_near_end = 16 << 20;  // below this figure every file asks
constexpr std::uint64_t space_drift_part = 64;      // ask again after 1/64 of the figure

void space_taken(std::uint64_t bytes) {
    space.written += (bytes + space_block - 1) / space_block * space_block;
}

// Shows the failure and turns the key into copy_file's answer. Pre: nothing is open.
char copy_failed(const std::string& first_line) {
    space.known = false;  // a full disk may be why
    const char key = error_dialog(first_line, "Press R - Retry, C - Cancel, A - Abort");
    if (key == 'A' || key == 'C') return key;
    return 'R';
}

}  // namespace

void abandon_copy() {
    if (copy_source.open) dos_close_read(copy_source);
    dos_replace_abandon(copy_dest);
    copy_source = dos_reader{};
    copy_dest = dos_replace{};
}

char copy_file(const std::string& source_file, const std::string& dest_path,
               const std::string& file_name) {
    const std::string dest_file = dest_path + "\\" + file_name;
    std::string error;

    if (!dos_open_read(source_file, copy_source, error)) {
        abandon_copy();
        return copy_failed("Cannot Open Destination File");
    }
    if (!dos_replace_begin(dest_file, copy_dest, error)) {
        abandon_copy();
        return copy_failed("Cannot Open Destination File");
    }
    std::uint64_t copied = 0;
    for (;;) {
        const long got = dos_read(copy_source, file_buffer.data(), file_buffer.size());
        if (got == 0) break;
        copied += static_cast<std::uint64_t>(got > 0 ? got : 0);
        if (got < 0) {
            abandon_copy();
            return copy_failed("Cannot Read Source File");
        }
        if (!dos_replace_write(copy_dest, file_buffer.data(), static_cast<std::size_t>(got))) {
            abandon_copy();
            return copy_failed("Cannot Write Destination File");
        }
    }
    dos_close_read(copy_source);
    copy_source = dos_reader{};
    if (!dos_replace_commit(copy_dest, error)) {
        abandon_copy();
        return copy_failed("Cannot Write Destination File");
    }
    copy_dest = dos_replace{};
    space_taken(copied);
    return ' ';
}

/* ---- Progress window at (20, 5)-(60, 20) ---- */

namespace {

constexpr screen_rect status_rect = {20, 5, 60, 20};
constexpr int status_centre = 20;           // texts of n characters start at column 20 - n/2
constexpr std::size_t centred_max = 37;     // the longest text centred inside the frame
constexpr std::size_t refreshed_max = 33;   // the longest text written from column 7

// The progress window's saved state, kept from its opening to its closing.
saved_window status_saved;

void centred_text(int row, const std::string& text) {
    const std::string line = fit_tail(text, centred_max);
    con_goto(2, row);
    con_printf("%38.38s", "");
    con_goto(status_centre - static_cast<int>(line.size()) / 2, row);
    con_put_text(line);
}

// The free-space figure as shown: free bytes / 1000.
std::string space_text(std::uint64_t bytes) { return std::to_string(bytes / 1000) + " K"; }

// The figure of the estimate, asking the system where the estimate cannot be trusted
// (always when fresh is set).
std::string estimated_space_text(int drive_no, bool fresh) {
    const bool near_end =
        space.written + space_near_end > space.asked || space.written * space_drift_part >= space.asked;
    if (fresh || !space.known || space.drive_no != drive_no || near_end) {
        space = space_estimate{};
        if (!dos_free_space(drive_no, space.asked)) return "unknown";
        space.known = true;
        space.drive_no = drive_no;
    }
    return space_text(space.asked - space.written);
}

// The blanks that "%20.20s" and "%32s" make of an empty text, written after every file
// without formatting them each time.
const std::string blanks_20(20, ' ');
const std::string blanks_32(32, ' ');

void show_free_space(std::int16_t drive, bool fresh) {
    con_goto(18, 13);
    con_put_text(blanks_20);
    con_goto(18, 13);
    con_put_text(estimated_space_text(drive + 1, fresh));
}

}  // namespace

void status_window(int function, const std::string& in_file, const std::string& out_file,
                   std::int16_t drive) {
    switch (function) {
    case 1:
        open_window(status_saved, status_rect, prompt_attr);
        con_goto(14, 3);
        con_put_text("Copying From:");
        centred_text(5, in_file);
        con_goto(19, 7);
        con_put_text("to");
        centred_text(9, out_file);
        con_goto(10, 11);
        con_put_text("Space Remaining on " + dest_drive);
        show_free_space(drive, true);
        break;
    case 2:
        // A dialog may have made another window current; nothing is redrawn.
        con_window(status_rect.left, status_rect.top, status_rect.right, status_rect.bottom);
        con_goto(7, 5);
        con_put_text(blanks_32);
        con_goto(7, 5);
        con_put_text(fit_tail(in_file, refreshed_max));
        show_free_space(drive, false);
        break;
    case 3:
        close_window(status_saved);
        break;
    default:
        break;
    }
}

/* ---- Destination directory prompt at (10, 8)-(70, 16) ---- */

std::string get_dest(int i) {
    constexpr screen_rect dest_rect = {10, 8, 70, 16};
    saved_window saved;
    open_window(saved, dest_rect, prompt_attr);
    con_goto(10, 3);
    con_put_text("Type in the pathname for file installation");
    con_goto(15, 5);
    con_put_text(dest_drive + procedure[i].dest_path);
    con_goto(15, 7);
    con_put_text("Return for suggested path");
    // Two columns right of the suggestion, so the typed path stands under its path part.
    con_goto(17, 6);
    const std::string typed = con_read_line(typed_path_max);
    const std::string result = typed.empty() ? std::string(procedure[i].dest_path) : typed;

    close_window(saved);
    return result;
}

void reset_copy() {
    abandon_copy();
    space = space_estimate{};
    status_saved = saved_window{};
}
