// Frames, windows that put back the screen, the error dialog and the disk request.
#include "install_windows.h"

#include "console.h"
#include "dos_case.h"

/* ---- Frames ---- */

namespace {

// The code page 437 characters of one frame style.
struct frame_chars {
    unsigned char top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};

constexpr frame_chars single_frame = {218, 196, 191, 179, 192, 217};
constexpr frame_chars double_frame = {201, 205, 187, 186, 200, 188};

void put_at(int col, int row, unsigned char c) {
    con_goto(col, row);
    con_put_char(c);
}

// Only the differences of the coordinates count, as characters are placed relative to the current
// window. The dialog at (10, 15)-(70, 20) gives width 60 and height 6 in a window of 61 columns,
// so its right side stands in column 60.
void draw_frame(const frame_chars& f, int left, int top, int right, int bottom) {
    const int width = right - left;  // the frame's right side is the window's next-to-last column
    const int height = bottom - top + 1;
    put_at(1, 1, f.top_left);
    for (int col = 2; col <= width - 1; ++col) {
        put_at(col, 1, f.horizontal);
        put_at(col, height, f.horizontal);
    }
    put_at(width, 1, f.top_right);
    for (int row = 2; row <= height - 1; ++row) {
        put_at(1, row, f.vertical);
        put_at(width, row, f.vertical);
    }
    put_at(1, height, f.bottom_left);
    put_at(width, height, f.bottom_right);
}

}  // namespace

void draw_single(int left, int top, int right, int bottom) {
    draw_frame(single_frame, left, top, right, bottom);
}

void draw_double(int left, int top, int right, int bottom) {
    draw_frame(double_frame, left, top, right, bottom);
}

/* ---- Framed windows ---- */

void open_window(saved_window& saved, const screen_rect& r, int attribute, bool callers_window) {
    // The order decides what closing goes back to. Here r becomes the window before the text
    // information is read, so close_window leaves r current, not the window before it; with
    // callers_window the outer window is read first and comes back.
    if (!callers_window) con_window(r.left, r.top, r.right, r.bottom);
    saved.info = con_text_info();
    const text_info& before = saved.info;
    if (callers_window)
        con_save_rect(before.winleft, before.wintop, before.winright, before.winbottom, saved.beneath);
    else
        con_save_rect(r.left, r.top, r.right, r.bottom, saved.beneath);
    if (callers_window) con_window(r.left, r.top, r.right, r.bottom);
    // Set after the text information was read, so saved keeps the old attribute, and after the
    // screen was saved, which the clearing below wipes.
    con_set_attr(attribute);
    con_clear_window();
    draw_single(r.left, r.top, r.right, r.bottom);
}

void close_window(saved_window& saved) {
    const text_info& before = saved.info;
    con_set_attr(before.attribute);
    con_window(before.winleft, before.wintop, before.winright, before.winbottom);
    // The bounds in saved.info are those the screen was saved with in either mode, so the block
    // goes back to where it was taken from.
    con_restore_rect(before.winleft, before.wintop, before.winright, before.winbottom, saved.beneath);
    saved.beneath.clear();
    saved.beneath.shrink_to_fit();
}

/* ---- Lines ---- */

std::string fit_tail(const std::string& text, std::size_t width) {
    if (text.size() <= width) return text;
    static const std::string lead = "...";
    // With no room for more than the dots, the bare end is returned. This also keeps the unsigned
    // subtraction below from wrapping when width is under 3.
    if (width <= lead.size()) return text.substr(text.size() - width);
    // For width 10, "C:\TALVEX\LISP" keeps its last 7 characters and becomes "...EX\LISP".
    return lead + text.substr(text.size() - (width - lead.size()));
}

/* ---- Dialogs at (10, 15)-(70, 20) ---- */

namespace {

constexpr screen_rect dialog_rect = {10, 15, 70, 20};
constexpr int dialog_centre = 30;  // a line of n characters starts at column 30 - n/2

// Pre: the dialog's window is current.
void centred_line(int row, const std::string& message) {
    const std::string line = fit_tail(message, dialog_line_max);
    // The longest line, 57 characters, starts at column 30 - 28 = 2 and ends at 58, clear of the
    // frame's sides in columns 1 and 60.
    con_goto(dialog_centre - static_cast<int>(line.size()) / 2, row);
    con_put_text(line);
}

}  // namespace

int error_window(saved_window& saved, window_step step, const std::string& message) {
    switch (step) {
    case window_step::open:
        open_window(saved, dialog_rect, error_attr);
        centred_line(2, message);
        return 0;
    case window_step::next:
        // May be repeated while the dialog is open. The row is not cleared first, so a repeat
        // needs a line of the same length to cover the last one.
        centred_line(4, message);
        // The cursor still stands just after the line, which is where the key is echoed.
        return dos_upper_key(con_read_key_echo());
    case window_step::close:
        close_window(saved);
        return 0;
    }
    return 0;
}

int error_dialog(const std::string& first, const std::string& second) {
    saved_window saved;
    error_window(saved, window_step::open, first);
    const int key = error_window(saved, window_step::next, second);
    error_window(saved, window_step::close, "");
    return key;
}

void instruction_window(const std::string& message) {
    saved_window saved;
    open_window(saved, dialog_rect, notice_attr);
    centred_line(2, message);
    con_goto(15, 4);
    con_put_text("Press Any Key to Continue....");
    // The key is read without echo and dropped, as no answer is taken from this notice.
    con_read_key();
    close_window(saved);
}
