// Unattended installs: the answers the procedure takes from the command line.
#include "install_unattended.h"

#include "console.h"
#include "dos_case.h"
#include "install_copy.h"
#include "install_procedure.h"
#include "install_tables.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// Exit statuses of an unattended run.
constexpr int exit_failed = 3;  // a dialog would have been shown, or an option stopped
constexpr int exit_short_memory = 2;  // a copy failed for want of memory: the machine's fault, not the disks'
constexpr int exit_interrupted = 130;

}  // namespace

// The text goes in as an argument of the format and not as the format itself, so a percent sign in
// a path is printed as it stands.
void unattended_front::say(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text.c_str());
}

// request.dest must not be empty, since its first character is read here; "D:" or "d:" gives 3.
// The request is kept as a member, so the later answers come from it.
unattended_front::unattended_front(const unattended_request& request)
    : asked(request), dest_drive_number(dos_upper(request.dest[0]) - 'A') {}

/* ---- Questions ---- */

std::string unattended_front::destination_drive(install_state& state) {
    // The number in the state and the front's own are set together, so both name the same drive
    // from the first question on.
    state.dest_drive_number = static_cast<std::int16_t>(dos_upper(asked.dest[0]) - 'A');
    dest_drive_number = state.dest_drive_number;
    return asked.dest;
}

// An empty answer from requested_dir falls back to the row's suggestion, "\TALVEX" for row 0. The
// row must not be the end row, whose null dest_path cannot become a string.
std::string unattended_front::destination_directory(const install_state& state, int row) {
    const std::string& given = requested_dir(asked, state.current_option);
    return given.empty() ? std::string(procedure[row].dest_path) : given;
}

// The disk check that follows answers it from the drive's set.
void unattended_front::disk_request(const install_state&, const type_disk&) {}

dialog_answer unattended_front::guard_destination(const install_state& state, full_destination when_full,
                                                  const std::string& dest_path) {
    const bool asks = when_full == full_destination::ask;
    // --overwrite answers only rows that ask. A row that refuses stops its option even with the
    // flag, and its message then leaves out the hint about it.
    if (asks && asked.overwrite) return dialog_answer::go_on;
    say(dest_path + " already exists: option " + std::string(1, state.current_option) + " stopped" +
        (asks ? " (--overwrite copies over it)" : ""));
    // This sets option_stopped and not ended, so run_unattended goes on to the next option while
    // finish() still reports a failure.
    option_stopped = true;
    return dialog_answer::cancel;
}

// Nobody is there to answer: the run ends with the dialog's text.
dialog_answer unattended_front::failed(const install_state&, const install_failure& failure) {
    // Handled before ended is set, because a skipped link must not keep the later options from
    // running.
    if (failure.kind == failure_kind::link_off_disk) {
        // Told, and the run goes on without it; the exit status says not all was installed.
        say(failure.where + failure_dialog(failure.kind).first);
        skipped = true;
        return dialog_answer::give_up;
    }
    ended = true;
    // The reason is compared by its text, so this holds only while a failure's reason is worded
    // exactly as strerror words ENOMEM.
    if (failure.reason == std::strerror(ENOMEM)) short_memory = true;
    std::string text = failure_dialog(failure.kind).first;
    // Only a wrong disk reads failure.wanted, so a failure of that kind must carry the disk it
    // wanted; the others add just the place.
    if (failure.kind == failure_kind::wrong_disk)
        text += std::string(": ") + failure.wanted->disk_name + " (volume label " + failure.wanted->volume_label +
                ") is not in drive " + failure.where;
    else
        text += ": " + failure.where;
    if (!failure.reason.empty()) text += ": " + failure.reason;
    say(text);
    return dialog_answer::cancel;
}

/* ---- Messages ---- */

void unattended_front::status_window(window_step, const install_state&, const std::string&, const std::string&) {}

int unattended_front::interrupted() {
    // The summary comes before the exit, so files copied up to the break are still reported.
    say("interrupted");
    summary();
    platform_exit(exit_interrupted);
}

void unattended_front::summary() {
    // The steady clock runs on evenly when the system time is changed. The time counts from the
    // front's construction, not from the first copy.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%" PRIu64 " file%s copied, %" PRIu64 " bytes, %.2f s\n", files_copied, files_copied == 1 ? "" : "s",
                bytes_copied, seconds);
    std::fflush(stdout);
}

int unattended_front::finish() {
    summary();
    // Must be tested first: a copy that fails for want of memory sets ended as well, and the next
    // line would turn its status 2 into 3.
    if (short_memory) return exit_short_memory;
    return ended || option_stopped || skipped ? exit_failed : 0;
}

/* ---- The destination drive ---- */

bool unattended_front::holds_files(const std::string& directory) { return dos_holds_files(directory); }

void unattended_front::make_destination(const std::string& directory) { make_destination_folders(directory); }

dialog_answer unattended_front::copy(install_state& state, const std::string& source_file,
                                     const std::string& dest_path, const dos_find_block& found) {
    const dialog_answer answer = copy_file(state, *this, source_file, dest_path, found.name);
    // Just a copy that ends in go_on is counted and told; a file given up or cancelled appears in
    // neither the lines nor the totals.
    if (answer == dialog_answer::go_on) tell_file(source_file, dest_path, found);
    return answer;
}

void unattended_front::tell_file(const std::string& source_file, const std::string& dest_path,
                                 const dos_find_block& found) {
    // Counting comes before the quiet test, so the summary has the right totals with --quiet too.
    // The bytes are the size in the found entry, not a count of what was written.
    ++files_copied;
    bytes_copied += found.size;
    if (asked.quiet) return;
    std::printf("%s -> %s\\%s, %" PRIu64 " bytes\n", source_file.c_str(), dest_path.c_str(), found.name.c_str(),
                found.size);
    // Flushed after each file, so a reader on a pipe sees progress as it happens and the lines
    // keep their place among those on standard error.
    std::fflush(stdout);
}

/* ---- The run ---- */

int run_unattended(install_state& state, unattended_front& front, const unattended_request& request) {
    state.source_drive = request.source;
    state.dest_drive = request.dest;
    for (char letter : request.options) {
        state.current_option = letter;
        selection(state, front, letter);
        // Asked after each option. With options A and C, a full destination that stops A still
        // lets C run, but a wrong disk during A ends the run before C.
        if (front.run_over()) break;
    }
    return front.finish();
}
