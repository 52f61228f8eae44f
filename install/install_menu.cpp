// The installer's entry and its menu.
#include "install_menu.h"

#include "console.h"
#include "dos_case.h"
#include "dos_drives.h"
#include "install_copy.h"
#include "install_disks.h"
#include "install_procedure.h"
#include "install_tables.h"
#include "install_unattended.h"
#include "install_windows.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

/* ---- Menu layout, set by install_main from the option texts ---- */

namespace {

int screen_top = 2;      // top row of the menu window
int screen_bottom = 23;  // bottom row of the menu window
int screen_left = 8;     // left column: 38 - width/2
int screen_right = 72;   // right column: width/2 + 42
int current_line = 3;    // window row of the next menu line; afterwards the input row
int current_col = 18;    // window column of the option lines: 26 - screen_left

constexpr int menu_width_min = 60;  // the menu is never narrower

void set_menu_layout() {
    int width = menu_width_min;
    for (const char* text : option) {
        const int needed = static_cast<int>(std::strlen(text)) + 4;
        if (needed > width) width = needed;
    }
    screen_top = 2;
    screen_bottom = 23;
    screen_left = 38 - width / 2;
    screen_right = width / 2 + 42;
    current_line = 3;
    current_col = 26 - screen_left;
}

// The whole screen but its last column and row, which the mode change left alone.
void clear_screen(int attribute) {
    con_window(1, 1, 79, 24);
    con_set_attr(attribute);
    con_clear_window();
}

void usage() {
    con_printf("\n\r\n\r\n\r%15s%s\n\r", " ", "Usage: INSTALL {source drive} {destination drive}");
    con_printf("\n\r%15s%s", " ", "Example: INSTALL A: C:");
}

bool menu_key(char key) { return (key >= 'A' && key <= 'F') || key == 'Q'; }

}  // namespace

/* ---- Break handler and command line ---- */

int c_break() {
    abandon_copy();
    if (unattended()) unattended_interrupted();
    clear_screen(plain_attr);
    return 0;
}

bool drive_argument(const char* arg) {
    return std::strlen(arg) == 2 && dos_is_letter(arg[0]) &&
           arg[1] == ':';
}

/* ---- The menu ---- */

void selection_screen() {
    if (screen_left > 2 && screen_top > 1) {
        con_window(screen_left - 2, screen_top + 1, screen_right - 2, screen_bottom + 1);
        con_set_attr(plain_attr);
        con_clear_window();
    }
    con_window(screen_left, screen_top, screen_right, screen_bottom);
    con_set_attr(menu_attr);
    con_clear_window();
    draw_double(screen_left, screen_top, screen_right, screen_bottom);

    // Columns are counted from screen_left so each text stands at a fixed screen column.
    current_line = 3;
    con_goto(36 - screen_left, current_line);
    con_put_text("TALVEX");
    current_line += 3;
    con_goto(32 - screen_left, current_line);
    con_put_text("Installation Menu");
    current_line += 2;
    con_goto(23 - screen_left, current_line);
    con_put_text("Select One of the Following Options");
    current_line += 2;
    for (int i = 0; i < option_count; ++i) {
        con_goto(current_col, current_line);
        con_put_char('A' + i);
        con_put_text("  -  ");
        con_put_text(option[i]);
        ++current_line;
    }
    ++current_line;
    con_goto(current_col, current_line);
    con_put_text("Q  -  Quit");
    current_line += 2;
    con_goto(current_col, current_line);
    con_put_text("Type one of the letters listed: ");

    for (;;) {
        // The blank erases a refused key's echo.
        con_goto(current_col + 32, current_line);
        con_put_char(' ');
        con_goto(current_col + 32, current_line);
        current_option = static_cast<char>(dos_upper_key(read_key_echo()));
        if (menu_key(current_option)) return;
    }
}

/* ---- Entry ---- */

int install_main(int argc, char** argv) {
    // A faulty drive map is told before the terminal is taken, while it can be read.
    std::string drives_error;
    if (!dos_check_drives(drives_error)) {
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, drives_error.c_str());
        platform_exit(2);
    }
    reset_installer_state();
    reset_windows();
    reset_copy();
    reset_unattended();
    con_set_break_handler(c_break);
    con_set_key_filter(disk_change_key);

    unattended_request request;
    switch (read_unattended_arguments(argc, argv, request)) {
    case unattended_arguments::wrong: platform_exit(1);
    case unattended_arguments::given: run_unattended(request);
    case unattended_arguments::none: break;
    }

    if (argc == 2 || (argc == 3 && !(drive_argument(argv[1]) && drive_argument(argv[2])))) {
        usage();
        platform_exit(1);
    }
    if (argc == 3) {
        source_drive = argv[1];
        dest_drive = argv[2];
    }

    set_menu_layout();
    con_text_mode();
    clear_screen(menu_attr);

    while (current_option != 'Q' && current_option <= 'F') {
        selection_screen();
        if (current_option == 'Q') break;
        if (source_drive.empty()) source_drive = get_drive(1);
        selection(current_option);
    }

    clear_screen(plain_attr);
    platform_exit(0);
}
