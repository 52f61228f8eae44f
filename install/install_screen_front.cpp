// The menu's run: the prompts, dialogs and windows that answer the procedure.
#include "install_screen_front.h"

#include "console.h"
#include "install_copy.h"
#include "install_prompts.h"
#include "install_windows.h"

void clear_screen(int attribute) {
    con_window(1, 1, 79, 24);
    con_set_attr(attribute);
    con_clear_window();
}

/* ---- Questions ---- */

std::string screen_front::destination_drive(install_state& state) {
    return get_drive(drive_prompt::destination, state);
}

std::string screen_front::destination_directory(const install_state& state, int row) {
    return get_dest(state, row);
}

void screen_front::disk_request(const install_state& state, const type_disk& wanted) {
    instruction_window(std::string("Place ") + wanted.disk_name + " in Drive " + state.source_drive);
}

dialog_answer screen_front::guard_destination(const install_state&, full_destination when_full,
                                              const std::string& dest_path) {
    if (when_full == full_destination::refuse) {
        // " already exits" (sic) is the installer's own screen text for a refused
        // destination, kept letter for letter as its users have always seen it; the
        // question of a row that asks, below, has always said "exists".
        error_dialog(dest_path + " already exits", "Press any key to continue...");
        return dialog_answer::cancel;
    }
    // Only O overwrites and only C cancels: any other key gives the bell and the question
    // stays, its echo blanked (the dialog centres the line of n characters from column
    // 30 - n/2, so the echo stands right after it).
    const std::string question = "Press C - Cancel  O - Overwrite";
    const int echo_col = 30 - static_cast<int>(question.size()) / 2 + static_cast<int>(question.size());
    saved_window saved;
    error_window(saved, window_step::open, dest_path + " already exists");
    int key = error_window(saved, window_step::next, question);
    while (key != 'C' && key != 'O') {
        con_bell();
        con_goto(echo_col, 4);
        con_put_char(' ');
        key = error_window(saved, window_step::next, question);
    }
    error_window(saved, window_step::close, "");
    return key == 'C' ? dialog_answer::cancel : dialog_answer::go_on;
}

dialog_answer screen_front::failed(const install_state&, const install_failure& failure) {
    const dialog_lines lines = failure_dialog(failure.kind);
    if (failure.kind == failure_kind::link_off_disk) {
        // The name goes first: "A:\LISP skipped: a link out of the disk".
        error_dialog(failure.where + lines.first, lines.second);
        return dialog_answer::give_up;
    }
    const int key = error_dialog(lines.first, lines.second);
    switch (failure.kind) {
    case failure_kind::wrong_disk:
    case failure_kind::no_source_files:
        return key == 'C' ? dialog_answer::cancel : dialog_answer::retry;
    case failure_kind::cannot_open:
    case failure_kind::cannot_read:
    case failure_kind::cannot_write:
    case failure_kind::link_off_disk:
        space_unknown(progress);  // a full disk may be why
        if (key == 'A') return dialog_answer::give_up;
        return key == 'C' ? dialog_answer::cancel : dialog_answer::retry;
    }
    return dialog_answer::retry;
}

/* ---- Windows ---- */

void screen_front::status_window(window_step step, const install_state& state, const std::string& in_file,
                                 const std::string& out_file) {
    ::status_window(progress, step, in_file, out_file, state);
}

int screen_front::interrupted() {
    clear_screen(plain_attr);
    return 0;
}

/* ---- The destination drive ---- */

// Links count: a copy replaces a link standing under a file's name.
bool screen_front::holds_files(const std::string& directory) { return dos_holds_files(directory); }

void screen_front::make_destination(const std::string& directory) { make_destination_folders(directory); }

dialog_answer screen_front::copy(install_state& state, const std::string& source_file, const std::string& dest_path,
                                 const dos_find_block& found) {
    const dialog_answer answer = copy_file(state, *this, source_file, dest_path, found.name);
    if (answer == dialog_answer::go_on) space_taken(progress, found.size);
    return answer;
}
