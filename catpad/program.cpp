// The editing cycle.
#include "program.h"

#include "buffer.h"
#include "console.h"
#include "dos_temporaries.h"
#include "editor.h"
#include "keys.h"
#include "lock.h"
#include "recovery.h"
#include "save.h"
#include "screen.h"
#include "walk.h"

#include <new>

// The state of the run under way, for the break handler, which the console calls with
// no arguments; null between runs.
static editor_state* running = nullptr;

// Makes a state the running one for as long as the guard lives.
struct running_guard {
    explicit running_guard(editor_state& ed) { running = &ed; }
    running_guard(const running_guard&) = delete;
    running_guard& operator=(const running_guard&) = delete;
    ~running_guard() { running = nullptr; }
};

// Ctrl-C or Ctrl-Break: a half-written save goes, the file stays as it was, and the
// program ends; with unsaved edits only when the user says so.
static int catpad_break() {
    if (running && buffer_changed(running->file) && !ask_leave(*running)) return 1;
    // The user lets the edits go.
    if (running) drop_recovery(*running);
    dos_discard_temporaries();
    return 0;
}

// The filter that stood before catpad's own (the disk change of F12, say).
static key_filter outer_filter = nullptr;

// SIGHUP, SIGTERM or a terminal gone away, at whatever key wait: the unsaved edits go to
// the recovery file, and the program ends as the ending asked. Other keys go on.
static int catpad_key(int key) {
    if (key == key_ended) {
        try {
            if (running) keep_recovery(*running);
        } catch (const std::bad_alloc&) {
            // Nothing more can be kept: the program ends all the same.
        }
        con_end_as_asked();
    }
    return outer_filter ? outer_filter(key) : key;
}

// The walk of one loaded file, from its header to the save (or to leaving it unsaved).
static void walk_file(editor_state& ed) {
    // Another editor of the catalog is told by the lock; the one that holds it is offered
    // the edits a run before kept.
    ed.locked_out = !lock_catalog(ed.lock, ed.file.filename);
    const std::string kept_note = ed.locked_out ? "" : offer_recovery(ed);
    display_labels(ed);
    ed.history = {};
    ed.parm_names.clear();
    ed.first_shown = 0;
    ed.labels_first = 0;
    ed.mark_above = ed.mark_below = false;
    ed.leave_unsaved = false;
    ed.message = {};
    ed.file_note.clear();
    // The walk works on a file that cannot be saved too, so that it can be looked at.
    note_file_state(ed);
    if (!ed.file_note.empty()) show_note(ed.file_note, error_color);
    if (!kept_note.empty()) ed.message = {kept_note, error_color};
    ed.split_anew = true;
    ed.first_data_line = 0;
    ed.line = buffer_line(ed.file, ed.file.buf_pos);
    while (ed.file.buf_pos < ed.file.buf_index && !ed.leave_unsaved) {
        try {
            walk_step(ed);
        } catch (const std::bad_alloc&) {
            // A step that could not get memory is not taken; the table is as before it.
            beep();
            ed.message = {"Not enough memory", error_color};
        }
    }
    ed.file_note.clear();
    if (ed.leave_unsaved) {
        // The file and its backup stay as they are; the edits are let go.
        buffer_release(ed.file);
        drop_recovery(ed);
        unlock_catalog(ed.lock);
        ed.locked_out = false;
        con_goto(1, message_row);
        con_clear_eol();
    } else {
        save_at_end(ed);
    }
}

// walk_file, where memory that runs short outside an edit (the header, the end of the
// walk) ends the walk rather than the program: unsaved edits go to the recovery file,
// which the next opening offers, and the file prompt says why. False then.
static bool walk_file_in_memory(editor_state& ed) {
    try {
        walk_file(ed);
        return true;
    } catch (const std::bad_alloc&) {
        try {
            keep_recovery(ed);
        } catch (const std::bad_alloc&) {
            // Not even the recovery file's name fits: the edits cannot be kept.
        }
        buffer_release(ed.file);
        ed.recovery_file.clear();
        unlock_catalog(ed.lock);
        ed.locked_out = false;
        ed.prompt_note = "Not enough memory to go on with " + ed.file.filename;
        return false;
    }
}

int catpad_main(int argc, char** argv) {
    editor_state ed;
    running_guard guard(ed);
    con_set_break_handler(catpad_break);
    if (con_key_filter() != catpad_key) outer_filter = con_key_filter();
    con_set_key_filter(catpad_key);
    con_take_ended_key();
    init_parms(ed);
    if (argc == 2) take_as_first_input(ed, argv[1]);
    int answer = 0;
    while (answer != 'y' && answer != 'Y') {
        if (get_file(ed) != 0) return 0;
        switch (input_file(ed.file)) {
        case load_result::loaded:
            if (!walk_file_in_memory(ed)) continue;
            break;
        case load_result::unreadable:
            // Nothing was loaded, so nothing is walked or saved: the file stays as it is.
            error_message("Cannot read " + ed.file.filename);
            break;
        case load_result::no_memory:
            ed.prompt_note = ed.file.filename + " is too large for the memory left";
            continue;
        }
        prompt("Quit (Y/N):<N>");
        con_goto(17, prompt_row);
        // An extended key is an answer too, and not "y".
        answer = con_read_key_echo();
    }
    return 0;
}
