// A tiny program on the terminal console for the end-to-end tests of the terminal back
// end. The first argument chooses what it shows and does:
//   case NAME     runs the screen model case NAME (console_cases.h), then waits for a key
//   screen        frames, glyphs and colour samples, then waits for a key
//   keys          shows the codes of the keys typed, until q
//   break-zero    a break handler that notes the break in the file "break-ran" and
//                 returns 0, so a break ends the program with status 0
//   break-on      a break handler that counts breaks on the screen and returns 1
//   break-none    no break handler
//   busy          like break-zero, but works without waiting for keys
//   usage         writes a usage text of two lines only, and ends with status 3
//   abort         takes the screen over, and aborts when a key is typed
//   pid           takes the screen over, writes its process id to "pid", waits for keys
//   cases         runs every screen model case in turn on a fresh screen: writes the
//                 case's number to the file "case", waits for a key, and goes on; ends
//                 with status 0 after the last
//   title TEXT    sets the terminal's title to TEXT, then waits for q
//   temporary     makes the file "partial.tmp" and notes it as a temporary being written
//                 (as a copy in progress does), writes its process id to "pid", waits for q
//   typed         a line of typed text shown on row 3 (con_read_line), until q alone
//   rows          "top row" on row 1, "bottom row" on row 25, the cursor on row 12; t puts
//                 the cursor on row 1, b on row 25, m on row 12, k names row 25 to keep in
//                 view and n row 1, s writes the terminal's size ("80 x 24") to the file
//                 "size", q ends
//   whole         "under the view" on the 80 x 25 screen; a key begins the whole-terminal
//                 view: a frame round the whole screen, its size on row 2 ("120 x 40"),
//                 the keys so far on row 3, drawn anew at every resize; q ends the view
//                 (the 80 x 25 screen comes back) and q again ends the program
#include "console.h"
#include "console_cases.h"
#include "dos_temporaries.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

void frame(int width, int height, const unsigned char* parts) {
    // parts: top left, horizontal, top right, vertical, bottom left, bottom right
    con_goto(1, 1);
    con_put_char(parts[0]);
    for (int c = 2; c < width; ++c) {
        con_goto(c, 1);
        con_put_char(parts[1]);
        con_goto(c, height);
        con_put_char(parts[1]);
    }
    con_goto(width, 1);
    con_put_char(parts[2]);
    for (int r = 2; r < height; ++r) {
        con_goto(1, r);
        con_put_char(parts[3]);
        con_goto(width, r);
        con_put_char(parts[3]);
    }
    con_goto(1, height);
    con_put_char(parts[4]);
    con_goto(width, height);
    con_put_char(parts[5]);
}

void show_screen() {
    static const unsigned char single_parts[] = {218, 196, 191, 179, 192, 217};
    static const unsigned char double_parts[] = {201, 205, 187, 186, 200, 188};
    con_text_mode();
    con_window(10, 5, 40, 12);
    con_set_attr(0x1F);
    con_clear_window();
    frame(30, 8, single_parts);
    con_goto(3, 3);
    con_put_text("Single");
    con_window(45, 5, 75, 12);
    con_set_attr(0x4E);
    con_clear_window();
    frame(30, 8, double_parts);
    con_goto(3, 3);
    con_put_text("Double");
    con_window(1, 1, 80, 25);
    con_set_attr(normal_attribute);
    con_goto(1, 20);
    con_put_text("glyphs:\x01\x03\x18\x19\x7f\x82\xe1\xb0\xdb");
    for (int colour = 0; colour < 16; ++colour) {
        con_goto(1 + colour, 22);
        con_set_attr(colour);
        con_put_char('X');
    }
    for (int background = 0; background < 8; ++background) {
        con_goto(1 + background, 23);
        con_set_attr((background << 4) | 15);
        con_put_char('Y');
    }
    con_goto(30, 22);
    con_set_attr(0x8E);
    con_put_char('B');
    con_set_attr(normal_attribute);
    con_goto(1, 25);
    con_put_text("ready");
    con_read_key();
    platform_exit(0);
}

// Row 3 shows the number and codes of the last key as DOS gave them ("key 3: 0,72" for
// an extended key), row 5 the codes of all keys so far.
void show_keys() {
    con_text_mode();
    con_put_text("keys:");
    std::string typed;
    for (int count = 1;; ++count) {
        int key = con_read_key();
        std::string codes = key >= key_ext_base ? "0," + std::to_string(key - key_ext_base) : std::to_string(key);
        typed += codes + " ";
        con_goto(1, 3);
        con_clear_eol();
        con_put_text("key " + std::to_string(count) + ": " + codes);
        con_goto(1, 5);
        con_put_text(typed);
        if (key == 'q') platform_exit(0);
    }
}

int breaks_seen = 0;

int note_break_and_end() {
    FILE* f = std::fopen("break-ran", "w");
    if (f) std::fclose(f);
    return 0;
}

int count_break() {
    ++breaks_seen;
    con_goto(1, 2);
    con_put_text("breaks: " + std::to_string(breaks_seen));
    return 1;
}

void wait_for_q(const char* title) {
    con_text_mode();
    con_put_text(title);
    for (;;) {
        int key = con_read_key();
        if (key == 'q') platform_exit(0);
    }
}

void note(const char* file, const std::string& text) {
    FILE* f = std::fopen((std::string(file) + ".new").c_str(), "w");
    if (!f) return;
    std::fputs(text.c_str(), f);
    std::fclose(f);
    std::rename((std::string(file) + ".new").c_str(), file);
}

void run_every_case() {
    const std::vector<screen_case>& cases = console_screen_cases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        con_text_mode();
        cases[i].act();
        note("case", std::to_string(i) + "\n");
        con_read_key();
    }
    platform_exit(0);
}

// Lines read with con_read_line: each shown on row 3 as "line: TEXT|", until "q".
void read_typed_lines() {
    con_text_mode();
    con_put_text("typed:");
    for (;;) {
        con_goto(1, 2);
        con_clear_eol();
        std::string line = con_read_line(60);
        if (line == "q") platform_exit(0);
        con_goto(1, 3);
        con_clear_eol();
        con_put_text("line: " + line + "|");
    }
}

void show_edge_rows() {
    con_text_mode();
    con_put_text("top row");
    con_goto(1, 25);
    con_put_text("bottom row");
    con_goto(1, 12);
    con_put_text("keys: t b m k n s q");
    int cursor_row = 12;
    for (;;) {
        con_goto(1, cursor_row);
        int key = con_read_key();
        if (key == 't') cursor_row = 1;
        if (key == 'b') cursor_row = 25;
        if (key == 'm') cursor_row = 12;
        if (key == 'k') con_keep_in_view(25);
        if (key == 'n') con_keep_in_view(1);
        if (key == 's') {
            struct winsize size;
            if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0)
                note("size", std::to_string(size.ws_col) + " x " + std::to_string(size.ws_row) + "\n");
        }
        if (key == 'q') platform_exit(0);
    }
}

void draw_whole_view(const std::string& typed) {
    static const unsigned char single_parts[] = {218, 196, 191, 179, 192, 217};
    const screen_size size = con_screen_size();
    con_clear_window();
    // The frame's last corner goes straight into its cell: written, it would scroll the
    // screen.
    frame(size.columns - 1, size.rows, single_parts);
    con_goto(size.columns - 1, 1);
    con_put_char(single_parts[1]);
    con_put_char(single_parts[2]);
    for (int row = 2; row < size.rows; ++row) {
        con_goto(size.columns - 1, row);
        con_put_char(' ');
        con_put_char(single_parts[3]);
    }
    con_goto(size.columns - 1, size.rows);
    con_put_char(single_parts[1]);
    con_restore_rect(size.columns, size.rows, size.columns, size.rows, {single_parts[5], normal_attribute});
    con_goto(3, 2);
    con_put_text(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    con_goto(3, 3);
    con_put_text("keys: " + typed);
}

void show_whole_view() {
    con_text_mode();
    con_put_text("under the view");
    con_goto(5, 25);
    con_set_attr(0x1E);
    con_put_text("bottom");
    con_read_key();
    con_begin_whole_terminal();
    std::string typed;
    draw_whole_view(typed);
    for (;;) {
        int key = con_read_key();
        if (key == 'q') break;
        if (key != key_resized) typed += static_cast<char>(key);
        draw_whole_view(typed);
    }
    con_end_whole_terminal();
    for (;;)
        if (con_read_key() == 'q') platform_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    con_use_terminal();
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "case" && argc > 2) {
        for (const screen_case& c : console_screen_cases())
            if (c.name == std::string(argv[2])) {
                c.act();
                con_read_key();
                platform_exit(0);
            }
    }
    if (what == "screen") show_screen();
    if (what == "cases") run_every_case();
    if (what == "typed") read_typed_lines();
    if (what == "rows") show_edge_rows();
    if (what == "whole") show_whole_view();
    if (what == "title" && argc > 2) {
        con_set_title(argv[2]);
        wait_for_q("title set");
    }
    if (what == "keys") show_keys();
    if (what == "break-zero") {
        con_set_break_handler(note_break_and_end);
        wait_for_q("waiting");
    }
    if (what == "break-on") {
        con_set_break_handler(count_break);
        wait_for_q("waiting");
    }
    if (what == "break-none") wait_for_q("waiting");
    if (what == "busy") {
        con_set_break_handler(note_break_and_end);
        con_text_mode();
        con_put_text("busy");
        for (int i = 0; i < 2000; ++i) {  // at most 20 s
            usleep(10000);
            con_check_break();
        }
        platform_exit(4);
    }
    if (what == "usage") {
        con_printf("\n\r%15s%s\n\r", " ", "Usage: PROBE {what}");
        con_printf("\n\r%15s%s", " ", "Example: PROBE keys \xdb");
        platform_exit(3);
    }
    if (what == "abort") {
        con_text_mode();
        con_put_text("about to abort");
        con_read_key();
        std::abort();
    }
    if (what == "temporary") {
        char here[4096];
        if (!getcwd(here, sizeof here)) platform_exit(2);
        std::string path = std::string(here) + "/partial.tmp";
        note("partial.tmp", "half a file");
        dos_note_temporary(path.c_str());
        note("pid", std::to_string(getpid()) + "\n");
        wait_for_q("temporary written");
    }
    if (what == "pid") {
        FILE* f = std::fopen("pid", "w");
        if (f) {
            std::fprintf(f, "%d\n", static_cast<int>(getpid()));
            std::fclose(f);
        }
        wait_for_q("pid written");
    }
    con_printf("unknown: %s\r\n", what.c_str());
    platform_exit(2);
}
