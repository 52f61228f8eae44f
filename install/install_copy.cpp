// Copying one file, and making the destination directory.
#include "install_copy.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

/* ---- The files of one copy ---- */

copy_files::copy_files(install_state& state) : run(state) { run.copy_under_way = this; }

copy_files::~copy_files() {
    abandon();
    run.copy_under_way = nullptr;
}

void copy_files::abandon() {
    if (source.open) dos_close_read(source);
    dos_replace_abandon(dest);
    source = dos_reader{};
    dest = dos_replace{};
}

/* ---- The copies of one option ---- */

option_copies::option_copies(install_state& state) : batch_room(dos_replace_batch_room()), run(state) {
    run.copies = this;
}

option_copies::~option_copies() {
    abandon();
    dos_disk_set_close(disks);
    run.copies = nullptr;
}

void option_copies::abandon() {
    // The batch handed over is put in place (or given up) whatever comes: only then are
    // its files no longer touched.
    std::string ignored;
    std::size_t failed = 0;
    dos_replace_handover_wait(handover, ignored, failed);
    handed_where.clear();
    for (dos_replace& file : waiting) dos_replace_abandon(file);
    waiting.clear();
    waiting_where.clear();
    waiting_bytes = 0;
}

void abandon_copies(install_state& state) {
    if (state.copy_under_way) state.copy_under_way->abandon();
    if (state.copies) state.copies->abandon();
}

namespace {

// Waits for the batch handed over; false with the failure of its first file that could
// not be put in place.
bool handed_over_placed(option_copies& copies, install_failure& failure) {
    std::size_t failed = 0;
    const bool placed = dos_replace_handover_wait(copies.handover, failure.reason, failed);
    if (!placed) failure.where = copies.handed_where.at(failed);
    copies.handed_where.clear();
    return placed;
}

// The full batch is handed over to be put in place while the next is written; the one
// handed over before it is waited for first, and its failure is answered.
dialog_answer pass_copies_on(install_state& state, install_front& front) {
    option_copies& copies = *state.copies;
    install_failure failure{failure_kind::cannot_write, "", ""};
    const bool placed = handed_over_placed(copies, failure);
    copies.handed_where.swap(copies.waiting_where);
    dos_replace_hand_over(copies.handover, copies.waiting);
    copies.waiting_bytes = 0;
    return placed ? dialog_answer::go_on : front.failed(state, failure);
}

}  // namespace

dialog_answer put_copies_in_place(install_state& state, install_front& front) {
    option_copies* copies = state.copies;
    if (!copies) return dialog_answer::go_on;
    // The waiting files go the way of a full batch, and are then waited for too.
    const dialog_answer answer = copies->waiting.empty() ? dialog_answer::go_on : pass_copies_on(state, front);
    install_failure failure{failure_kind::cannot_write, "", ""};
    if (handed_over_placed(*copies, failure)) return answer;
    const dialog_answer second = front.failed(state, failure);
    return answer == dialog_answer::go_on || answer == dialog_answer::give_up ? second : answer;
}

dialog_answer force_copies(install_state& state, install_front& front) {
    if (!state.copies) return dialog_answer::go_on;
    install_failure failure{failure_kind::cannot_write, "", ""};
    if (dos_disk_set_force(state.copies->disks, failure.reason, failure.where)) return dialog_answer::go_on;
    return front.failed(state, failure);
}

void name_links_off_disk(install_state& state, install_front& front, const std::string& source_path) {
    const std::string folder = source_path.substr(0, source_path.size() - 1);
    for (const std::string& name : dos_folder_links(folder))
        if (dos_leads_out(source_path + name))
            front.failed(state, {failure_kind::link_off_disk, source_path + name, dos_link_out_reason});
}

/* ---- Copying one file ---- */

namespace {

// Notes the file system of the destination directory, for the forcing at the option's
// end: once for each directory copied into in a row.
bool note_destination(install_state& state, const std::string& dest_path, std::string& reason) {
    option_copies* copies = state.copies;
    if (!copies || copies->last_destination == dest_path) return true;
    if (!dos_disk_set_add(copies->disks, dest_path, reason)) return false;
    copies->last_destination = dest_path;
    return true;
}

// Copies the bytes whole, or gives the kind of failure and the system's words for it.
// Every file is closed when it returns; a replacement written within an option is left
// waiting in its batch (waiting set), else the copy is in place.
bool copy_whole(install_state& state, const std::string& source_file, const std::string& dest_path,
                const std::string& dest_file, const std::string& where, failure_kind& kind, std::string& reason,
                bool& waiting) {
    waiting = false;
    copy_files files(state);
    // A file that will not open, on either side, is told by one dialog.
    kind = failure_kind::cannot_open;
    if (!dos_open_read(source_file, files.source, reason)) {
        // A file that is a link leading out of the disk (or became one since the
        // listing) is not read: skipped, and said.
        if (reason == dos_link_out_reason) kind = failure_kind::link_off_disk;
        return false;
    }
    if (!dos_replace_begin(dest_file, files.dest, reason)) return false;
    if (!note_destination(state, dest_path, reason)) return false;

    // The buffer is taken for the copy and let go after it, so that short memory is one
    // more copy that fails.
    std::unique_ptr<unsigned char[]> file_buffer(new (std::nothrow) unsigned char[copy_buffer_size]);
    if (!file_buffer) {
        kind = failure_kind::cannot_read;
        reason = std::strerror(ENOMEM);
        return false;
    }
    switch (dos_copy_rest(files.source, files.dest, file_buffer.get(), copy_buffer_size)) {
    case dos_copy_result::copied: break;
    case dos_copy_result::read_failed: kind = failure_kind::cannot_read; return false;
    case dos_copy_result::write_failed:
        kind = failure_kind::cannot_write;
        reason = files.dest.error;
        return false;
    }
    dos_close_read(files.source);
    // A new file is linked to its name at once (nothing is lost if it never reaches the
    // disk: the forcing at the option's end tells); a replacement waits for its batch, to
    // be forced to the disk with the others before any of them takes an old file's place.
    if (state.copies && !files.dest.unnamed) {
        option_copies& copies = *state.copies;
        // Room for a whole batch at once, so that putting a file in it takes no memory.
        copies.waiting.reserve(copies.batch_room);
        copies.waiting_where.reserve(copies.batch_room);
        copies.waiting_bytes += files.dest.written;
        copies.waiting_where.push_back(where);
        copies.waiting.push_back(std::move(files.dest));
        files.dest = dos_replace{};
        waiting = true;
        return true;
    }
    if (!dos_replace_commit(files.dest, reason)) {
        kind = failure_kind::cannot_write;
        return false;
    }
    files.dest = dos_replace{};  // in place: nothing is left to remove
    return true;
}

}  // namespace

dialog_answer copy_file(install_state& state, install_front& front, const std::string& source_file,
                        const std::string& dest_path, const std::string& file_name) {
    const std::string dest_file = dest_path + "\\" + file_name;
    install_failure failure{failure_kind::cannot_open, source_file + " -> " + dest_file, ""};
    try {
        // Where the failure is a link, the line names the link: the source file skipped,
        // or the destination folder that is one (or lies beneath one).
        bool waiting = false;
        if (copy_whole(state, source_file, dest_path, dest_file, failure.where, failure.kind, failure.reason,
                       waiting)) {
            if (!waiting) return dialog_answer::go_on;
            const option_copies& copies = *state.copies;
            if (copies.waiting.size() < copies.batch_room && copies.waiting_bytes < dos_replace_batch_bytes)
                return dialog_answer::go_on;
            return pass_copies_on(state, front);
        }
        if (failure.kind == failure_kind::link_off_disk) failure.where = source_file;
        else if (failure.reason == dos_link_out_reason && !dos_link_on_way(dest_file, failure.where))
            failure.where = dest_path;
    } catch (const std::bad_alloc&) {
        // Short memory is one more reason a copy fails (the files are closed by then).
        failure.kind = failure_kind::cannot_read;
        failure.reason = std::strerror(ENOMEM);
    }
    return front.failed(state, failure);
}

/* ---- The destination directory ---- */

void make_destination_folders(const std::string& directory) {
    // Each level from the drive's root down: "C:\APPS", "C:\APPS\TALVEX", ...
    const std::size_t after_drive = directory.size() >= 2 && directory[1] == ':' ? 2 : 0;
    for (std::size_t k = after_drive + 1; k < directory.size(); ++k) {
        const bool separator = directory[k] == '\\' || directory[k] == '/';
        const bool after_name = directory[k - 1] != '\\' && directory[k - 1] != '/';
        if (separator && after_name) dos_mkdir(directory.substr(0, k));
    }
    dos_mkdir(directory);  // may exist already; a real failure shows at the first copy
}
