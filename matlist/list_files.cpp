// Writing quant.in and mark.in so that neither is ever left half written, and the two
// replaced together.
#include "list_files.h"

#include "dos_temporaries.h"
#include "dosfs.h"
#include "list_writer.h"

static const char* const quant_name = "quant.in";
static const char* const mark_name = "mark.in";

static std::string failure(const char* name, const std::string& reason) {
    return std::string("matlist: cannot write ") + name + ": " + reason;
}

bool write_list_files(std::string& error) {
    // A break or a signal while the files are written removes their temporaries.
    dos_discard_temporaries_on_signals();
    // A directory in a file's place would only refuse a rename; refuse it before
    // anything is written.
    for (const char* name : {quant_name, mark_name})
        if (dos_is_directory(name)) {
            error = failure(name, "is a directory");
            return false;
        }

    // A link standing where a list goes is replaced by the list, never written through.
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
    write_lists(quant, mark);
    bool quant_ok = flush_sink(quant), mark_ok = flush_sink(mark);
    if (!quant_ok || !mark_ok) {
        const char* name = quant_ok ? mark_name : quant_name;
        dos_replace& bad = quant_ok ? mark_file : quant_file;
        error = failure(name, bad.error.empty() ? "write failed" : bad.error);
        dos_replace_abandon(quant_file);
        dos_replace_abandon(mark_file);
        return false;
    }
    // Both forced to disk and both names checked before either is renamed.
    int failed = 0;
    if (!dos_replace_commit_pair(quant_file, mark_file, reason, failed)) {
        error = failure(failed == 0 ? quant_name : mark_name, reason);
        return false;
    }
    return true;
}
