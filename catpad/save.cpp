// Saving the file being edited, and what the user may do when a save fails.
#include "save.h"

#include "buffer.h"
#include "console.h"
#include "dos_case.h"
#include "editor.h"
#include "lock.h"
#include "recovery.h"
#include "screen.h"

#include <string>

// The longest name typed for saving under another name.
constexpr std::size_t save_as_length = max_filename_length;

// Asks on the prompt line for another name to save under; empty when none was given.
static std::string ask_save_name() {
    const std::string label = "Save as: ";
    prompt(label);
    intense_video();
    con_goto(2 + static_cast<int>(label.size()), prompt_row);
    std::string name;
    bool taken = con_read_line_cancel(save_as_length, name);
    regular_video();
    if (!taken) return "";
    return dos_upper(name);
}

// What the user chose after a failed save.
enum class save_choice { retry, another_name, give_up };

// Shows why the save failed and waits for R, A or G (the bell for any other key).
static save_choice ask_after_failure(const std::string& name, const std::string& error) {
    error_message("Cannot save " + name + ": " + error);
    prompt("R: Retry   A: Another Name   G: Give Up");
    for (;;) {
        switch (con_read_key()) {
        case 'r': case 'R': return save_choice::retry;
        case 'a': case 'A': return save_choice::another_name;
        case 'g': case 'G': return save_choice::give_up;
        default: beep();
        }
    }
}

// How a save with its choices ended.
enum class save_outcome {
    saved,      // the file is written (under its own name or another)
    unchanged,  // there was nothing to write
    given_up,   // the user gave up; the table is as it was
};

// Writes the table to `name` (after_save tells what becomes of the table). The catalog
// another editor holds is not written under its own name: the lock is tried again first,
// in case that editor has ended. A save puts a new file in the old one's place, so the
// lock is taken again on the file now under the table's name.
static bool save_under(editor_state& ed, const std::string& name, after_save then, std::string& error) {
    if (ed.locked_out && dos_same_letters(name, ed.file.filename)) {
        if (!lock_catalog(ed.lock, ed.file.filename)) {
            error = locked_reason(ed.lock);
            return false;
        }
        ed.locked_out = false;
    }
    if (!save_table(ed.file, name, then, error)) return false;
    if (then == after_save::keep) {
        ed.locked_out = !lock_catalog(ed.lock, ed.file.filename);
        note_file_state(ed);
    }
    return true;
}

void note_file_state(editor_state& ed) {
    std::string why;
    if (ed.locked_out)
        ed.file_note = ed.file.filename + " is " + locked_reason(ed.lock);
    else if (!buffer_writable(ed.file, why))
        ed.file_note = ed.file.filename + " is read-only: " + why;
    else
        ed.file_note.clear();
}

// Saves the table under its own name when it has unsaved changes, asking what to do for
// as long as that fails.
static save_outcome save_with_choices(editor_state& ed, after_save then) {
    if (!buffer_changed(ed.file)) return save_outcome::unchanged;
    std::string error;
    if (save_under(ed, ed.file.filename, then, error)) return save_outcome::saved;
    std::string failed_name = ed.file.filename;
    for (;;) {
        switch (ask_after_failure(failed_name, error)) {
        case save_choice::retry:
            if (save_under(ed, ed.file.filename, then, error)) break;
            failed_name = ed.file.filename;
            continue;
        case save_choice::another_name: {
            std::string name = ask_save_name();
            if (name.empty()) continue;
            if (save_under(ed, name, then, error)) {
                ed.last_name = name;
                break;
            }
            failed_name = name;
            continue;
        }
        case save_choice::give_up:
            prompt("");
            return save_outcome::given_up;
        }
        break;
    }
    con_goto(1, message_row);
    con_clear_eol();
    prompt("");
    return save_outcome::saved;
}

void save_at_end(editor_state& ed) {
    ed.file.buf_pos = ed.file.buf_index + 1;
    save_with_choices(ed, after_save::release);
    buffer_release(ed.file);
    // Saved, or given up: the edits are in the file or let go.
    drop_recovery(ed);
    unlock_catalog(ed.lock);
    ed.locked_out = false;
}

void save_now(editor_state& ed) {
    switch (save_with_choices(ed, after_save::keep)) {
    case save_outcome::saved:
        // The edits are in the file now.
        drop_recovery(ed);
        ed.message = {"Saved " + ed.file.filename, intense_color};
        break;
    case save_outcome::unchanged:
        ed.message = {ed.file.filename + " has no unsaved changes", intense_color};
        break;
    case save_outcome::given_up:
        break;
    }
}
