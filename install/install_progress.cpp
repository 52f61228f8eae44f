// The progress window and the free space figure it shows.
#include "install_progress.h"

#include "console.h"
#include "dosfs.h"

namespace {

constexpr screen_rect status_rect = {20, 5, 60, 20};
constexpr int status_centre = 20;          // texts of n characters start at column 20 - n/2
constexpr std::size_t centred_max = 37;    // the longest text centred inside the frame
constexpr std::size_t refreshed_max = 33;  // the longest text written from column 7

constexpr std::uint64_t space_block = 4096;         // a copy takes whole blocks of this size
constexpr std::uint64_t space_near_end = 16 << 20;  // below this figure every file asks
constexpr std::uint64_t space_drift_part = 64;      // ask again after 1/64 of the figure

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
std::string estimated_space_text(space_estimate& space, int drive_no, bool fresh) {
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

void show_free_space(space_estimate& space, std::int16_t drive, bool fresh) {
    con_goto(18, 13);
    con_put_text(blanks_20);
    con_goto(18, 13);
    con_put_text(estimated_space_text(space, drive + 1, fresh));
}

}  // namespace

void status_window(progress_window& window, window_step step, const std::string& in_file,
                   const std::string& out_file, const install_state& state) {
    switch (step) {
    case window_step::open:
        open_window(window.saved, status_rect, prompt_attr);
        con_goto(14, 3);
        con_put_text("Copying From:");
        centred_text(5, in_file);
        con_goto(19, 7);
        con_put_text("to");
        centred_text(9, out_file);
        con_goto(10, 11);
        con_put_text("Space Remaining on " + state.dest_drive);
        show_free_space(window.space, state.dest_drive_number, true);
        break;
    case window_step::next:
        // A dialog may have made another window current; nothing is redrawn.
        con_window(status_rect.left, status_rect.top, status_rect.right, status_rect.bottom);
        con_goto(7, 5);
        con_put_text(blanks_32);
        con_goto(7, 5);
        con_put_text(fit_tail(in_file, refreshed_max));
        show_free_space(window.space, state.dest_drive_number, false);
        break;
    case window_step::close:
        close_window(window.saved);
        break;
    }
}

void space_taken(progress_window& window, std::uint64_t bytes) {
    window.space.written += (bytes + space_block - 1) / space_block * space_block;
}

void space_unknown(progress_window& window) { window.space.known = false; }
