// A report written whole, then put in place.
#include "report_file.h"

#include "processors.h"

// Takes a report through three steps: begin a replacement for the named file, fill it through a
// sink, commit it. The begun flag carries the state between them, and a report still begun when
// destroyed is abandoned. One without a name is never begun, and the later steps pass over it as a
// success. The commit does not ask whether the filling succeeded, so call it only after a write
// that returned true.
report_file::~report_file() {
    if (begun) dos_replace_abandon(file);
}

static bool begin_report(report_file& report, std::string& error) {
    if (report.name.empty()) return true;
    std::string reason;
    // Made again by each run: the rename alone keeps a failure from leaving half a file.
    report.file.forced = false;
    if (!dos_replace_begin(report.name, report.file, reason)) {
        error = "matlist: cannot write " + report.name + ": " + reason;
        return false;
    }
    report.begun = true;
    return true;
}

// Writes the begun report's contents; false when they cannot all be written.
static bool fill_report(report_file& report, const std::function<void(list_sink&)>& write) {
    if (!report.begun) return true;
    list_sink sink;
    sink.file = &report.file;
    write(sink);
    // write returns nothing, so the flush's result alone tells whether the contents went out.
    return flush_sink(sink);
}

static bool written_whole(report_file& report, bool filled, std::string& error) {
    if (filled) return true;
    error = "matlist: cannot write " + report.name + ": " + report.file.error;
    return false;
}

bool write_report(report_file& report, const std::function<void(list_sink&)>& write, std::string& error) {
    return begin_report(report, error) && written_whole(report, fill_report(report, write), error);
}

bool write_reports(report_file& first, const std::function<void(list_sink&)>& write_first, report_file& second,
                   const std::function<void(list_sink&)>& write_second, bool two_threads, std::string& error) {
    // Both are begun before either is filled, so a failure to begin comes before any contents are
    // made.
    if (!begin_report(first, error) || !begin_report(second, error)) return false;
    bool filled[2] = {true, true};
    run_halves(two_threads && first.begun && second.begun, [&](int half) {
        filled[half] = half == 0 ? fill_report(first, write_first) : fill_report(second, write_second);
    });
    return written_whole(first, filled[0], error) && written_whole(second, filled[1], error);
}

bool commit_reports(report_file& first, report_file& second, std::string& error) {
    std::string reason;
    report_file* failed = nullptr;
    if (first.begun && second.begun) {
        int which = 0;
        // Cleared before the commit, so that the destructor does not abandon a file already handed
        // to it, even when the commit fails.
        first.begun = second.begun = false;
        if (!dos_replace_commit_pair(first.file, second.file, reason, which)) failed = which == 0 ? &first : &second;
    } else {
        // At most one report is begun here, so a second failure cannot overwrite the first one's
        // reason.
        for (report_file* report : {&first, &second}) {
            if (!report->begun) continue;
            report->begun = false;
            if (!dos_replace_commit(report->file, reason)) failed = report;
        }
    }
    if (!failed) return true;
    error = "matlist: cannot write " + failed->name + ": " + reason;
    return false;
}
