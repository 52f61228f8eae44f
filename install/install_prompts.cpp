// The drive prompts at (10, 10)-(70, 15) and the directory prompt at (10, 8)-(70, 16).
#include "install_prompts.h"

#include "console.h"
#include "dos_case.h"
#include "install_tables.h"
#include "install_windows.h"

/* ---- Drive prompts ---- */

namespace {

constexpr screen_rect drive_rect = {10, 10, 70, 15};

bool drive_accepted(drive_prompt which, int key) {
    if (which == drive_prompt::source) return key == 'A' || key == 'B';
    return key >= 'C' && key <= 'J';
}

std::int16_t drive_number(char letter) { return static_cast<std::int16_t>(dos_upper(letter) - 'A'); }

}  // namespace

std::string get_drive(drive_prompt which, install_state& state) {
    const bool destination = which == drive_prompt::destination;
    std::string drive_letter = "A:";
    if (destination) drive_letter = state.dest_drive.size() >= 2 ? state.dest_drive : "C:";

    saved_window saved;
    open_window(saved, drive_rect, prompt_attr, true);

    for (;;) {
        con_goto(10, 3);
        con_put_text(std::string("Type in the ") + (destination ? "destination" : "source") +
                     " drive letter: " + drive_letter);
        // Back onto the default's letter, two columns before where the text ended.
        const text_info after_prompt = con_text_info();
        con_goto(after_prompt.curx - 2, after_prompt.cury);
        const int typed = dos_upper_key(con_read_key_echo());
        if (typed == key_return || typed == key_line_feed) {
            if (destination) state.dest_drive_number = drive_number(drive_letter[0]);
            break;
        }
        if (drive_accepted(which, typed)) {
            drive_letter = std::string(1, static_cast<char>(typed)) + ":";
            if (destination) state.dest_drive_number = drive_number(drive_letter[0]);
            break;
        }
        // Refused: writing the prompt again puts the default back over the echoed key.
    }

    close_window(saved);
    return drive_letter;
}

/* ---- Destination directory prompt ---- */

std::string get_dest(const install_state& state, int row) {
    constexpr screen_rect dest_rect = {10, 8, 70, 16};
    const std::string suggestion = procedure[row].dest_path;
    saved_window saved;
    open_window(saved, dest_rect, prompt_attr);
    con_goto(10, 3);
    con_put_text("Type in the pathname for file installation");
    con_goto(15, 5);
    con_put_text(state.dest_drive + suggestion);
    con_goto(15, 7);
    con_put_text("Return for suggested path");
    // Two columns right of the suggestion, so the typed path stands under its path part.
    con_goto(17, 6);
    const std::string typed = con_read_line(typed_path_max);

    close_window(saved);
    return typed.empty() ? suggestion : typed;
}
