// A report written whole, then put in place.
#include "report_file.h"

report_file::~report_file() {
    if (begun) dos_replace_abandon(file);
}

bool write_report(report_file& report, const std::function<void(list_sink&)>& write, std::string& error) {
    if (report.name.empty()) return true;
    std::string reason;
    // Made again by each run: the rename alone keeps a failure from leaving half a file.
    report.file.forced = false;
    if (!dos_replace_begin(report.name, report.file, reason)) {
        error = "matlist: cannot write " + report.name + ": " + reason;
        return false;
    }
    report.begun = true;
    list_sink sink;
    sink.file = &report.file;
    write(sink);
    if (!flush_sink(sink)) {
        error = "matlist: cannot write " + report.name + ": " + report.file.error;
        return false;
    }
    return true;
}

bool commit_reports(report_file& first, report_file& second, std::string& error) {
    std::string reason;
    report_file* failed = nullptr;
    if (first.begun && second.begun) {
        int which = 0;
        first.begun = second.begun = false;
        if (!dos_replace_commit_pair(first.file, second.file, reason, which)) failed = which == 0 ? &first : &second;
    } else {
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
