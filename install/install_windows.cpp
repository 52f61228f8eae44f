// Frames, the error dialog, the disk request and the drive prompts.
#include "install_windows.h"

#include "console.h"
#include "dos_case.h"
#include "install_tables.h"
#include "install_unattended.h"

#include <vector>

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

constexpr int dialog_left = 10, dialog_top = 15, dialog_right = 70, dialog_bottom = 20;
constexpr int dialog_centre = 30;  // a line of n characters starts at column 30 - n/2

// The error dialog's saved state, kept from its function 1 to its function 3.
text_info prev_mode{};                    // text information when the dialog opened
std::vector<unsigned char> window_buffer; // the screen under the dialog

// Pre: the dialog's window is current.
void centred_line(int row, const std::string& message) {
    const std::string line = fit_tail(message, dialog_line_max);
    con_goto(dialog_centre - static_cast<int>(line.size()) / 2, row);
    con_put_text(line);
}

// Makes the dialog's rectangle current and saves what lies under it.
void open_dialog(text_info& saved, std::vector<unsigned char>& buffer, int attribute) {
    con_window(dialog_left, dialog_top, dialog_right, dialog_bottom);
    saved = con_text_info();
    con_save_rect(dialog_left, dialog_top, dialog_right, dialog_bottom, buffer);
    con_set_attr(attribute);
    con_clear_window();
    draw_single(dialog_left, dialog_top, dialog_right, dialog_bottom);
}

void close_dialog(const text_info& saved, std::vector<unsigned char>& buffer) {
    con_set_attr(saved.attribute);
    con_window(saved.winleft, saved.wintop, saved.winright, saved.winbottom);
    con_restore_rect(saved.winleft, saved.wintop, saved.winright, saved.winbottom, buffer);
    buffer.clear();
    buffer.shrink_to_fit();
}

}  // namespace

char error_window(int function, const std::string& message) {
    switch (function) {
    case 1:
        open_dialog(prev_mode, window_buffer, 79);
        centred_line(2, message);
        return 0;
    case 2:
        centred_line(4, message);
        return upper_key(read_key_echo());
    case 3:
        close_dialog(prev_mode, window_buffer);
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
    text_info saved{};
    std::vector<unsigned char> buffer;
    open_dialog(saved, buffer, 32);
    centred_line(2, message);
    con_goto(15, 4);
    con_put_text("Press Any Key to Continue....");
    read_key();
    close_dialog(saved, buffer);
}

/* ---- Drive prompts at (10, 10)-(70, 15) ---- */

namespace {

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
    const text_info saved = con_text_info();
    std::vector<unsigned char> buffer;
    con_save_rect(saved.winleft, saved.wintop, saved.winright, saved.winbottom, buffer);

    std::string drive_letter = "A:";
    if (which != 1) drive_letter = dest_drive.size() >= 2 ? dest_drive : "C:";

    con_window(10, 10, 70, 15);
    con_set_attr(30);
    con_clear_window();
    draw_single(10, 10, 70, 15);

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

    con_set_attr(saved.attribute);
    con_window(saved.winleft, saved.wintop, saved.winright, saved.winbottom);
    con_restore_rect(saved.winleft, saved.wintop, saved.winright, saved.winbottom, buffer);
    return drive_letter;
}

void reset_windows() {
    prev_mode = text_info{};
    window_buffer.clear();
    window_parms = text_info{};
}
