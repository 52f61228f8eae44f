// The dry run: the procedure's checks without a copy.
#include "install_dry_run.h"

#include "dos_case.h"
#include "dosfs.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// Names ignore letter case on the drive, so the destinations are kept in one case.
std::string upper_cased(const std::string& text) {
    std::string upper = text;
    for (char& c : upper) c = dos_upper(c);
    return upper;
}

// True when an entry that is no folder stands where the directory or a folder above it
// goes on its drive, so that the copy into it could not open its file.
bool file_in_the_way(const std::string& directory) {
    const std::size_t after_drive = directory.size() >= 2 && directory[1] == ':' ? 2 : 0;
    for (std::size_t end = after_drive + 1; end <= directory.size(); ++end) {
        const auto separator = [](char c) { return c == '\\' || c == '/'; };
        if (end < directory.size() && !separator(directory[end])) continue;
        const std::string level = directory.substr(0, end);
        if (!separator(level.back()) && dos_exists(level) && !dos_is_directory(level)) return true;
    }
    return false;
}

}  // namespace

dry_run_front::dry_run_front(const unattended_request& request) : unattended_front(request) {}

bool dry_run_front::holds_files(const std::string& directory) {
    return filled.count(upper_cased(directory)) != 0 || dos_holds_files(directory);
}

// The folders a real run would make stay unmade.
void dry_run_front::make_destination(const std::string&) {}

dialog_answer dry_run_front::copy(install_state& state, const std::string& source_file,
                                  const std::string& dest_path, const dos_find_block& found) {
    // A row's files all go to one folder: it is looked at once.
    if (dest_path != folder_clear && file_in_the_way(dest_path)) {
        // The words the system gives the real copy for it.
        const install_failure failure{failure_kind::cannot_open,
                                      source_file + " -> " + dest_path + "\\" + found.name, std::strerror(ENOTDIR)};
        return failed(state, failure);
    }
    // No file is written through a link among the drive's folders: the real copy names
    // the first link on the way and stops there.
    std::string link;
    if (dest_path != folder_clear && dos_link_on_way(dest_path, link)) {
        const install_failure failure{failure_kind::cannot_open, link, dos_link_out_reason};
        return failed(state, failure);
    }
    folder_clear = dest_path;
    filled.insert(upper_cased(dest_path));
    if (space_unit == 0 && !dos_space_unit(dest_drive_number + 1, space_unit)) space_unit = 1;
    room_taken += (found.size + space_unit - 1) / space_unit * space_unit;
    tell_file(source_file, dest_path, found);
    return dialog_answer::go_on;
}

bool dry_run_front::free_space(std::uint64_t& bytes) const { return dos_free_space(dest_drive_number + 1, bytes); }

void dry_run_front::summary() {
    const char drive = static_cast<char>('A' + dest_drive_number);
    std::printf("%" PRIu64 " file%s to copy, %" PRIu64 " bytes, ", files_copied, files_copied == 1 ? "" : "s",
                bytes_copied);
    std::uint64_t free_bytes = 0;
    if (free_space(free_bytes))
        std::printf("%" PRIu64 " bytes free on %c:\n", free_bytes, drive);
    else
        std::printf("free space on %c: unknown\n", drive);
    std::fflush(stdout);
}

int dry_run_front::finish() {
    std::uint64_t free_bytes = 0;
    if (!run_over() && free_space(free_bytes) && room_taken > free_bytes) {
        // A file takes whole units of the file system: the bytes may fit where the files do not.
        std::string room = std::to_string(bytes_copied) + " bytes to copy";
        if (bytes_copied <= free_bytes) room = std::to_string(room_taken) + " bytes that the " + room + " take there";
        say(std::string("Cannot Write Destination File: ") + static_cast<char>('A' + dest_drive_number) + ": has " +
            std::to_string(free_bytes) + " bytes free, fewer than the " + room);
        ended = true;
    }
    return unattended_front::finish();
}
