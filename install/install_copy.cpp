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

/* ---- Copying one file ---- */

namespace {

// Copies the bytes whole, or gives the kind of failure and the system's words for it.
// Every file is closed when it returns.
bool copy_whole(install_state& state, const std::string& source_file, const std::string& dest_file,
                failure_kind& kind, std::string& reason) {
    copy_files files(state);
    // A file that will not open, on either side, is told by one dialog.
    kind = failure_kind::cannot_open;
    if (!dos_open_read(source_file, files.source, reason)) return false;
    if (!dos_replace_begin(dest_file, files.dest, reason)) return false;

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
        if (copy_whole(state, source_file, dest_file, failure.kind, failure.reason)) return dialog_answer::go_on;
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
