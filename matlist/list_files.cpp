// Writing quant.in and mark.in so that neither is ever left half written.
#include "list_files.h"

#include "dosfs.h"
#include "list_writer.h"
#include "people_files.h"

#include <cstdio>

static const char* const quant_name = "quant.in";
static const char* const mark_name = "mark.in";

static std::string failure(const char* name, const std::string& reason) {
    return std::string("matlist: cannot write ") + name + ": " + reason;
}

bool write_list_files(std::string& error, people_writing* people) {
    // A directory in a file's place would only refuse the last rename, after the
    // other file had been replaced; refuse it before anything is written.
    for (const char* name : {quant_name, mark_name})
        if (dos_is_directory(name)) {
            error = failure(name, "is a directory");
            return false;
        }

    dos_replace quant_file, mark_file;
    std::string reason;
    if (!dos_replace_begin(quant_name, quant_file, reason)) {
        error = failure(quant_name, reason);
        return false;
    }
    if (!dos_replace_begin(mark_name, mark_file, reason)) {
        dos_replace_abandon(quant_file);
        error = failure(mark_name, reason);
        return false;
    }
    list_sink quant, mark;
    quant.file = &quant_file;
    mark.file = &mark_file;
    write_lists(quant, mark, people ? &people->rows : nullptr);
    bool quant_ok = flush_sink(quant), mark_ok = flush_sink(mark);
    // Both temporaries flushed before either is renamed, so that a full disk stops
    // both and neither old file is replaced.
    if (quant_ok && std::fflush(quant_file.file) != 0) quant_ok = false;
    if (mark_ok && std::fflush(mark_file.file) != 0) mark_ok = false;
    if (!quant_ok || !mark_ok) {
        const char* name = quant_ok ? mark_name : quant_name;
        dos_replace& bad = quant_ok ? mark_file : quant_file;
        error = failure(name, bad.error.empty() ? "write failed" : bad.error);
        dos_replace_abandon(quant_file);
        dos_replace_abandon(mark_file);
        return false;
    }
    // The lists for people are made while the two files go onto the disk.
    if (people) start_people_files(*people);
    if (!dos_replace_commit(quant_file, reason)) {
        dos_replace_abandon(mark_file);
        error = failure(quant_name, reason);
        return false;
    }
    if (!dos_replace_commit(mark_file, reason)) {
        error = failure(mark_name, reason);
        return false;
    }
    return true;
}
