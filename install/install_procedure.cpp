// The install procedure: the rows of one option, each one directory copied.
#include "install_procedure.h"

#include "dos_case.h"
#include "dosfs.h"
#include "install_copy.h"
#include "install_disks.h"
#include "install_tables.h"

#include <cerrno>
#include <cstring>

bool same_start(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && dos_same_letters(std::string_view(text).substr(0, prefix.size()), prefix);
}

bool continues_destination(int row) {
    return row != 0 && same_start(procedure[row - 1].dest_path, procedure[row].dest_path);
}

namespace {

/* ---- The checks of one row ---- */

// The row's destination: the previous row's when this one continues it, else asked
// for or fixed by the row, and then remembered in save_path.
std::string settle_destination(install_state& state, install_front& front, int row) {
    const proc& step = procedure[row];
    if (continues_destination(row)) return state.save_path;
    const std::string path = step.fixed_destination ? step.dest_path : front.destination_directory(state, row);
    state.save_path = state.dest_drive + path;
    return state.save_path;
}

// The disk is asked for at row 0 and whenever the row's disk is not the previous row's.
bool new_disk(int row) {
    return row == 0 || !same_start(disk_of(procedure[row - 1]).disk_name, disk_of(procedure[row]).disk_name);
}

enum class row_end { done, retry, cancel };

// Copies every ordinary file of the source directory. Pre: found holds the first file.
row_end copy_row(install_state& state, install_front& front, const std::string& source_path,
                 const std::string& dest_path, dos_find_block& found) {
    std::string source_file = source_path + found.name;
    front.status_window(window_step::open, state, source_file, dest_path);
    front.make_destination(dest_path);
    dialog_answer answer = dialog_answer::go_on;
    for (;;) {
        answer = front.copy(state, source_file, dest_path, found);
        if (answer == dialog_answer::cancel || answer == dialog_answer::retry) break;
        const bool more = dos_find_next(found) == 0;
        if (more) source_file = source_path + found.name;
        front.status_window(window_step::next, state, source_file, dest_path);
        if (!more) break;
    }
    // However the row ends, the files it copied are put in place: ending never undoes.
    const dialog_answer placed = put_copies_in_place(state, front);
    if (answer == dialog_answer::go_on || answer == dialog_answer::give_up) answer = placed;
    front.status_window(window_step::close, state, "", "");
    if (answer == dialog_answer::cancel) return row_end::cancel;
    return answer == dialog_answer::retry ? row_end::retry : row_end::done;
}

// Runs row `row`; false when the option ends here.
bool run_row(install_state& state, install_front& front, int row) {
    const proc& step = procedure[row];
    const type_disk& wanted = disk_of(step);
    const std::string source_path = state.source_drive + step.source_path + "\\";
    const std::string dest_path = settle_destination(state, front, row);

    if (new_disk(row)) front.disk_request(state, wanted);

    for (;;) {
        // A drive holding a set of disks is looked through before the front is told.
        int label_failure = 0;
        if (!drive_holds(state.source_drive, wanted.volume_label, &label_failure) && label_failure != ENOMEM &&
            !insert_disk_from_set(state.source_drive, wanted.volume_label)) {
            const install_failure failure{failure_kind::wrong_disk, state.source_drive, "", &wanted};
            if (front.failed(state, failure) == dialog_answer::cancel) return false;
            continue;
        }
        // Short memory is a read that failed, not a wrong disk: the copy error tells it.
        if (label_failure == ENOMEM) {
            const install_failure failure{failure_kind::cannot_read, state.source_drive, std::strerror(ENOMEM)};
            if (front.failed(state, failure) == dialog_answer::cancel) return false;
            continue;
        }
        const bool guarded = step.when_full == full_destination::refuse || step.when_full == full_destination::ask;
        if (guarded && front.holds_files(dest_path) &&
            front.guard_destination(state, step.when_full, dest_path) == dialog_answer::cancel)
            return false;

        dos_find_block found;
        if (dos_find_first(source_path + "*.*", 0, found) != 0) {
            // A source folder that is a link leading out of the disk is not read: the
            // row is skipped, and the front says so.
            if (found.failure == EXDEV) {
                front.failed(state, {failure_kind::link_off_disk, state.source_drive + step.source_path,
                                     dos_link_out_reason});
                return true;
            }
            const install_failure failure{failure_kind::no_source_files, source_path,
                                          found.failure != 0 ? std::strerror(found.failure) : ""};
            if (front.failed(state, failure) == dialog_answer::cancel) return false;
            continue;
        }
        name_links_off_disk(state, front, source_path);
        switch (copy_row(state, front, source_path, dest_path, found)) {
        case row_end::done: return true;
        case row_end::cancel: return false;
        case row_end::retry: break;
        }
    }
}

/* ---- One option ---- */

// Runs the option's rows in order; false when one ended the option.
bool run_rows(install_state& state, install_front& front, int number) {
    for (int row = 0; procedure[row].option_number != 0; ++row) {
        if (procedure[row].option_number != number) continue;
        if (!run_row(state, front, row)) return false;
    }
    return true;
}

}  // namespace

void selection(install_state& state, install_front& front, char option_letter) {
    const int number = option_of_letter(option_letter);
    state.dest_drive = front.destination_drive(state);
    for (;;) {
        option_copies copies(state);
        run_rows(state, front, number);
        // The option is done only once the disk holds what it copied, however it ended;
        // when the disk did not take it, Retry runs the option again.
        if (force_copies(state, front) != dialog_answer::retry) return;
    }
}
