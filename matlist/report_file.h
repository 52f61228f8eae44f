// A report that matlist summary or compare writes (CSV, HTML): made whole under a
// temporary name, then put in place.
#pragma once

#include "dosfs.h"
#include "list_sink.h"

#include <functional>
#include <string>

struct report_file {
    std::string name;  // the file asked for; empty for none
    dos_replace file;
    bool begun = false;  // the temporary file exists: dropped unless committed
    report_file() = default;
    report_file(const report_file&) = delete;
    report_file& operator=(const report_file&) = delete;
    ~report_file();
};

// Writes the report through write into its temporary file; nothing without a name.
// False, with one line naming the file, when it cannot be written.
bool write_report(report_file& report, const std::function<void(list_sink&)>& write, std::string& error);

// The same for two reports at once, each written in a thread of its own when two_threads
// (the files are begun and put in place by this thread alone: the file services are
// for one thread at a time, but for writes to files of their own).
bool write_reports(report_file& first, const std::function<void(list_sink&)>& write_first, report_file& second,
                   const std::function<void(list_sink&)>& write_second, bool two_threads, std::string& error);

// Puts the written reports in place, both or neither where the system allows (a crash
// between the two renames can leave one); false with one line on failure.
bool commit_reports(report_file& first, report_file& second, std::string& error);
