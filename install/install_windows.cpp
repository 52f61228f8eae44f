// Frames, the error dialog, the disk request and the drive prompts.
#include "install_windows.h"

#include "console.h"
#include "dos_case.h"
#include "install_tables.h"
#include "install_unattended.h"

/* ---- Frames ---- */

namespace {

// The code page 437 characters of one frame style.
struct frame_chars {
    unsigned char top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};

constexpr frame_chars single_frame = {218, 196, 191, 179, 192, 217};
constexpr frame_chars double_frame = {201, 205, 187, 186, 200, 188};

void put_at(int x, int y, unsigned char c) {
    con_goto(x, y);
    con_put_char(c);
}

void draw_frame(const frame_chars& f, int left, int top, int right, int bottom) {
    const int w = right - left;  // the frame's right side is the window's next-to-last column
    const int h = bottom - top + 1;
    put_at(1, 1, f.top_left);
    for (int c = 2; c <= w - 1; ++c) {
        put_at(c, 1, f.horizontal);
        put_at(c, h, f.horizontal);
    }
    put_at(w, 1, f.top_right);
    for (int r = 2; r <= h - 1; ++r) {
        put_at(1, r, f.vertical);
        put_at(w, r, f.vertical);
    }
    put_at(1, h, f.bottom_left);
    put_at(w, h, f.bottom_right);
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
    if (!callers_window) con_window(r.left, r.top, r.right, r.bottom);
    saved.info = con_text_info();
    const text_info& w = saved.info;
    if (callers_window)
        con_save_rect(w.winleft, w.wintop, w.winright, w.winbottom, saved.beneath);
    else
        con_save_rect(r.left, r.top, r.right, r.bottom, saved.beneath);
    if (callers_window) con_window(r.left, r.top, r.right, r.bottom);
    con_set_attr(attribute);
    con_clear_window();
    draw_single(r.left, r.top, r.right, r.bottom);
}

void close_window(saved_window& saved) {
    const text_info& w = saved.info;
    con_set_attr(w.attribute);
    con_window(w.winleft, w.wintop, w.winright, w.winbottom);
    con_restore_rect(w.winleft, w.wintop, w.winright, w.winbottom, saved.beneath);
    saved.beneath.clear();
    saved.beneath.shrink_to_fit();
}

/* ---- Lines and keys ---- */

std::string fit_tail(const std::string& text, std::size_t width) {
    if (text.size() <= width) return text;
    static const std::string lead = "...";
    if (width <= lead.size()) return text.substr(text.size() - width);
    return lead + text.substr(text.size() - (width - lead.size()));
}

int read_key_echo() {
    int key = con_get_key_echo();
    if (key == 0) con_get_key();
    return key;
}

int read_key() {
    int key = con_get_key();
    if (key == 0) con_get_key();
    return key;
}

static char upper_key(int key) {
    return static_cast<char>(dos_upper_key(key));
}

/* ---- Dialogs at (10, 15)-(70, 20) ---- */

namespace {

constexpr screen_rect dialog_rect = {10, 15, 70, 20};
constexpr int dialog_centre = 30;  // a line of n characters starts at column 30 - n/2

// The error dialog's saved state, kept from its function 1 to its function 3.
saved_window error_saved;

// Pre: the dialog's window is current.
void centred_line(int row, const std::string& message) {
    const std::string line = fit_tail(message, dialog_line_max);
    con_goto(dialog_centre - static_cast<int>(line.size()) / 2, row);
    con_put_text(line);
}

}  // namespace

char error_window(int function, const std::string& message) {
    switch (function) {
    case 1:
        open_window(error_saved, dialog_rect, error_attr);
        centred_line(2, message);
        return 0;
    case 2:
        centred_line(4, message);
        return upper_key(read_key_echo());
    case 3:
        close_window(error_saved);
        return 0;
    default:
        return 0;
    }
}

char error_dialog(const std::string& first, const std::string& second) {
    if (unattended()) unattended_dialog(first, second);  // nobody to answer: the run ends
    error_window(1, first);
    char key = error_window(2, second);
    error_window(3, "");
    return key;
}

void instruction_window(const std::string& message) {
    saved_window saved;
    open_window(saved, dialog_rect, notice_attr);
    centred_line(2, message);
    con_goto(15, 4);
    con_put_text("Press Any Key to Continue....");
    read_key();
    close_window(saved);
}

/* ---- Drive prompts at (10, 10)-(70, 15) ---- */

namespace {

constexpr screen_rect drive_rect = {10, 10, 70, 15};

text_info window_parms{};  // where the drive prompt's text ended, to put the cursor back

bool drive_accepted(int which, char key) {
    if (which == 1) return key == 'A' || key == 'B';
    return key >= 'C' && key <= 'J';
}

std::int16_t drive_number(char letter) {
    return static_cast<std::int16_t>(upper_key(letter) - 'A');
}

}  // namespace

std::string get_drive(int which) {
    std::string drive_letter = "A:";
    if (which != 1) drive_letter = dest_drive.size() >= 2 ? dest_drive : "C:";

    saved_window saved;
    open_window(saved, drive_rect, prompt_attr, true);

    for (;;) {
        con_goto(10, 3);
        con_put_text(std::string("Type in the ") + (which == 1 ? "source" : "destination") +
                     " drive letter: " + drive_letter);
        window_parms = con_text_info();
        con_goto(window_parms.curx - 2, window_parms.cury);
        const char type_in = upper_key(read_key_echo());
        if (type_in == '\r' || type_in == '\n') {
            if (which == 2) dest_no = drive_number(drive_letter[0]);
            break;
        }
        if (drive_accepted(which, type_in)) {
            drive_letter = std::string(1, type_in) + ":";
            if (which == 2) dest_no = drive_number(type_in);
            break;
        }
        // Refused: writing the prompt again puts the default back over the echoed key.
    }

    close_window(saved);
    return drive_letter;
}

void reset_windows() {
    error_saved = saved_window{};
    window_parms = text_info{};
}
