// The screen model: windows, the cursor, writes, attributes, text information and saved
// rectangles. Every operation here works on con_model alone; the back ends show it.
#include "console_internal.h"

#include <cstdarg>
#include <cstdio>

console_model con_blank_model(int width, int height) {
    console_model m{};
    m.width = width;
    m.height = height;
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    m.ch.assign(cells, ' ');
    m.attr.assign(cells, normal_attribute);
    m.win_left = 1;
    m.win_top = 1;
    m.win_right = width;
    m.win_bottom = height;
    m.cur_x = 1;
    m.cur_y = 1;
    m.attribute = normal_attribute;
    m.mode = text_mode_c80;
    m.bell_count = 0;
    return m;
}

// The screen before a program changes it: blank in the normal attribute, whole window.
console_model con_model = con_blank_model(screen_width, screen_height);

/* ---- Helpers ---- */

static int window_width() { return con_model.win_right - con_model.win_left + 1; }
static int window_height() { return con_model.win_bottom - con_model.win_top + 1; }

static bool rect_on_screen(int left, int top, int right, int bottom) {
    return left >= 1 && top >= 1 && right <= con_model.width && bottom <= con_model.height && left <= right &&
           top <= bottom;
}

static void set_cell(int col, int row, unsigned char ch, unsigned char attr) {
    const std::size_t at = con_model.at(col, row);
    con_model.ch[at] = ch;
    con_model.attr[at] = attr;
}

// Fills window rows from..to (window coordinates) with blanks in the current attribute.
static void blank_window_rows(int from, int to) {
    for (int y = from; y <= to; ++y)
        for (int col = con_model.win_left; col <= con_model.win_right; ++col)
            set_cell(col, con_model.win_top + y - 1, ' ', static_cast<unsigned char>(con_model.attribute));
}

// Moves the window's rows up by one; the new last row is blank in the current attribute.
static void scroll_window_up() {
    for (int row = con_model.win_top; row < con_model.win_bottom; ++row)
        for (int col = con_model.win_left; col <= con_model.win_right; ++col) {
            const std::size_t below = con_model.at(col, row + 1);
            set_cell(col, row, con_model.ch[below], con_model.attr[below]);
        }
    blank_window_rows(window_height(), window_height());
}

// One row down in the same column, scrolling on the last row.
static void line_feed() {
    if (con_model.cur_y < window_height())
        ++con_model.cur_y;
    else
        scroll_window_up();
}

void con_reset_model() { con_model = con_blank_model(screen_width, screen_height); }

/* ---- Screen set-up and windows ---- */

// In the whole-terminal view the screen keeps the terminal's size.
void con_text_mode() {
    con_enter(true);
    int bells = con_model.bell_count;
    con_model = con_blank_model(con_model.width, con_model.height);
    con_model.bell_count = bells;
    con_keep_in_view(0);
}

void con_window(int left, int top, int right, int bottom) {
    con_enter(true);
    if (!rect_on_screen(left, top, right, bottom)) return;
    con_model.win_left = left;
    con_model.win_top = top;
    con_model.win_right = right;
    con_model.win_bottom = bottom;
    con_model.cur_x = 1;
    con_model.cur_y = 1;
}

void con_clear_window() {
    con_enter(true);
    blank_window_rows(1, window_height());
    con_model.cur_x = 1;
    con_model.cur_y = 1;
}

void con_clear_eol() {
    con_enter(true);
    int row = con_model.win_top + con_model.cur_y - 1;
    for (int col = con_model.win_left + con_model.cur_x - 1; col <= con_model.win_right; ++col)
        set_cell(col, row, ' ', static_cast<unsigned char>(con_model.attribute));
}

void con_goto(int x, int y) {
    con_enter(true);
    if (x < 1 || y < 1 || x > window_width() || y > window_height()) return;
    con_model.cur_x = x;
    con_model.cur_y = y;
}

/* ---- Writing ---- */

void con_bell() {
    con_enter(false);
    ++con_model.bell_count;
    if (!con_backend) return;
    if (con_backend->writes_plain && con_backend->writes_plain())
        con_backend->plain_write(key_bell);
    else if (con_backend->bell)
        con_backend->bell();
}

void con_put_char(int c) {
    unsigned char code = static_cast<unsigned char>(c);
    if (code == key_bell) {
        con_bell();
        return;
    }
    con_enter(false);
    switch (code) {
    case key_backspace:
        if (con_model.cur_x > 1) --con_model.cur_x;
        break;
    case key_line_feed:
        line_feed();
        break;
    case key_return:
        con_model.cur_x = 1;
        break;
    default:
        set_cell(con_model.win_left + con_model.cur_x - 1, con_model.win_top + con_model.cur_y - 1, code,
                 static_cast<unsigned char>(con_model.attribute));
        if (++con_model.cur_x > window_width()) {
            con_model.cur_x = 1;
            line_feed();
        }
        break;
    }
    if (con_backend && con_backend->writes_plain && con_backend->writes_plain()) con_backend->plain_write(code);
}

void con_put_text(const std::string& text) {
    for (char c : text) con_put_char(static_cast<unsigned char>(c));
}

void con_printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    con_put_text(text);
}

void con_set_color(int foreground) {
    con_enter(false);
    con_model.attribute = (con_model.attribute & 0x70) | (foreground & 0x8F);
}

void con_set_background(int background) {
    con_enter(false);
    con_model.attribute = (con_model.attribute & 0x8F) | ((background & 0x07) << 4);
}

void con_set_attr(int attribute) {
    con_enter(false);
    con_model.attribute = attribute & 0xFF;
}

/* ---- Text information and saved rectangles ---- */

// The record holds bytes: on a whole-terminal screen of more than 255 cells a side, a
// place or size beyond 255 gives 255.
static unsigned char info_byte(int value) { return static_cast<unsigned char>(value < 255 ? value : 255); }

text_info con_text_info() {
    con_enter(false);
    text_info info;
    info.winleft = info_byte(con_model.win_left);
    info.wintop = info_byte(con_model.win_top);
    info.winright = info_byte(con_model.win_right);
    info.winbottom = info_byte(con_model.win_bottom);
    info.attribute = static_cast<unsigned char>(con_model.attribute);
    info.normattr = normal_attribute;
    info.currmode = static_cast<unsigned char>(con_model.mode);
    info.screenheight = info_byte(con_model.height);
    info.screenwidth = info_byte(con_model.width);
    info.curx = info_byte(con_model.cur_x);
    info.cury = info_byte(con_model.cur_y);
    return info;
}

// A rectangle off the screen saves nothing (the buffer is emptied).
void con_save_rect(int left, int top, int right, int bottom, std::vector<unsigned char>& buffer) {
    con_enter(false);
    buffer.clear();
    if (!rect_on_screen(left, top, right, bottom)) return;
    buffer.reserve(static_cast<std::size_t>((right - left + 1) * (bottom - top + 1) * 2));
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) {
            buffer.push_back(con_model.ch[con_model.at(col, row)]);
            buffer.push_back(con_model.attr[con_model.at(col, row)]);
        }
}

// A rectangle off the screen, or a buffer too small for it, changes nothing: a short
// buffer must never be read past its end.
void con_restore_rect(int left, int top, int right, int bottom, const std::vector<unsigned char>& buffer) {
    con_enter(true);
    if (!rect_on_screen(left, top, right, bottom)) return;
    std::size_t needed = static_cast<std::size_t>((right - left + 1) * (bottom - top + 1) * 2);
    if (buffer.size() < needed) return;
    std::size_t at = 0;
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) {
            set_cell(col, row, buffer[at], buffer[at + 1]);
            at += 2;
        }
}
