// The installer's entry and its menu.
#include "install_menu.h"

#include "console.h"
#include "dos_case.h"
#include "dos_drives.h"
#include "install_arguments.h"
#include "install_copy.h"
#include "install_disks.h"
#include "install_dry_run.h"
#include "install_mapped_drives.h"
#include "install_procedure.h"
#include "install_prompts.h"
#include "install_screen_front.h"
#include "install_tables.h"
#include "install_unattended.h"
#include "install_windows.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

/* ---- Menu layout, set by install_main from the option texts ---- */

namespace {

constexpr int menu_width_min = 60;  // the menu is never narrower

menu_layout layout_for_options() {
    int width = menu_width_min;
    for (const char* text : option) {
        const int needed = static_cast<int>(std::strlen(text)) + 4;
        if (needed > width) width = needed;
    }
    menu_layout menu;
    menu.screen_top = 2;
    menu.screen_bottom = 23;
    menu.screen_left = 38 - width / 2;
    menu.screen_right = width / 2 + 42;
    menu.current_line = 3;
    menu.current_col = 26 - menu.screen_left;
    return menu;
}

void usage() {
    con_printf("\n\r\n\r\n\r%15s%s\n\r", " ", "Usage: INSTALL {source drive} {destination drive}");
    con_printf("\n\r%15s%s", " ", "Example: INSTALL A: C:");
}

bool menu_key(int key) { return (key >= 'A' && key <= 'F') || key == 'Q'; }

/* ---- Break handler ---- */

// The run a break ends. The console's break handler takes no argument, so install_main
// names its run here for as long as the run lasts.
struct running_install {
    install_state* state = nullptr;
    install_front* front = nullptr;
};
running_install running;

class break_scope {
  public:
    break_scope(install_state& state, install_front& front) { running = {&state, &front}; }
    ~break_scope() { running = {}; }
    break_scope(const break_scope&) = delete;
    break_scope& operator=(const break_scope&) = delete;
};

// The break handler: removes the files being copied and lets the front end the run (the
// screen's is cleared to white on black and 0 returned, so that the program ends with
// exit status 0).
int c_break() {
    if (running.state) abandon_copies(*running.state);
    if (running.front) return running.front->interrupted();
    clear_screen(plain_attr);
    return 0;
}

}  // namespace

/* ---- The menu ---- */

void selection_screen(install_state& state) {
    menu_layout& menu = state.menu;
    if (menu.screen_left > 2 && menu.screen_top > 1) {
        con_window(menu.screen_left - 2, menu.screen_top + 1, menu.screen_right - 2, menu.screen_bottom + 1);
        con_set_attr(plain_attr);
        con_clear_window();
    }
    con_window(menu.screen_left, menu.screen_top, menu.screen_right, menu.screen_bottom);
    con_set_attr(menu_attr);
    con_clear_window();
    draw_double(menu.screen_left, menu.screen_top, menu.screen_right, menu.screen_bottom);

    // Columns are counted from screen_left so each text stands at a fixed screen column.
    menu.current_line = 3;
    con_goto(36 - menu.screen_left, menu.current_line);
    con_put_text("TALVEX");
    menu.current_line += 3;
    con_goto(32 - menu.screen_left, menu.current_line);
    con_put_text("Installation Menu");
    menu.current_line += 2;
    con_goto(23 - menu.screen_left, menu.current_line);
    con_put_text("Select One of the Following Options");
    menu.current_line += 2;
    for (int index = 0; index < option_count; ++index) {
        con_goto(menu.current_col, menu.current_line);
        con_put_char('A' + index);
        con_put_text("  -  ");
        con_put_text(option[index]);
        ++menu.current_line;
    }
    ++menu.current_line;
    con_goto(menu.current_col, menu.current_line);
    con_put_text("Q  -  Quit");
    menu.current_line += 2;
    con_goto(menu.current_col, menu.current_line);
    con_put_text("Type one of the letters listed: ");

    for (;;) {
        // The blank erases a refused key's echo.
        con_goto(menu.current_col + 32, menu.current_line);
        con_put_char(' ');
        con_goto(menu.current_col + 32, menu.current_line);
        const int key = dos_upper_key(con_read_key_echo());
        if (menu_key(key)) {
            state.current_option = static_cast<char>(key);
            return;
        }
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
    install_state state;
    con_set_break_handler(c_break);
    con_set_key_filter(disk_change_key);

    unattended_request request;
    switch (read_unattended_arguments(argc, argv, request)) {
    case unattended_arguments::wrong: platform_exit(1);
    case unattended_arguments::given: {
        // A script names every drive it uses: the home directory that stands for an
        // unmapped C: at the menu is no place to install into unasked.
        for (const std::string& drive : {request.source, request.dest}) {
            if (drive_mapped(drive[0])) continue;
            std::fprintf(stderr, "%s: %c: is not mapped in TALVEX_DRIVES\n", program_invocation_short_name,
                         dos_upper(drive[0]));
            platform_exit(2);
        }
        const std::unique_ptr<unattended_front> front = request.dry_run
                                                            ? std::make_unique<dry_run_front>(request)
                                                            : std::make_unique<unattended_front>(request);
        const break_scope during(state, *front);
        platform_exit(run_unattended(state, *front, request));
    }
    case unattended_arguments::none: break;
    }

    if (argc == 2 || (argc == 3 && !(drive_argument(argv[1]) && drive_argument(argv[2])))) {
        usage();
        platform_exit(1);
    }
    if (argc == 3) {
        state.source_drive = argv[1];
        state.dest_drive = argv[2];
    }

    screen_front front;
    const break_scope during(state, front);
    state.menu = layout_for_options();
    con_text_mode();
    clear_screen(menu_attr);

    while (state.current_option != 'Q' && state.current_option <= 'F') {
        selection_screen(state);
        if (state.current_option == 'Q') break;
        if (state.source_drive.empty()) state.source_drive = get_drive(drive_prompt::source, state);
        selection(state, front, state.current_option);
    }

    clear_screen(plain_attr);
    platform_exit(0);
}
