// Writing quant.in and mark.in so that neither is ever left half written, and the two
// replaced together.
#include "list_files.h"

#include "dos_temporaries.h"
#include "dosfs.h"
#include "list_writer.h"
#include "parts_table.h"
#include "people_files.h"
#include "processors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

static const char* const quant_name = "quant.in";
static const char* const mark_name = "mark.in";

static std::string failure(const char* name, const std::string& reason) {
    return std::string("matlist: cannot write ") + name + ": " + reason;
}

// Fewer parts than this are listed by one thread: a second one costs more to start
// than it saves.
constexpr std::size_t two_thread_parts = 20000;

bool write_list_files(const parts_job& job, std::string& error, people_writing* people) {
    return write_list_files(job, two_processors() && job.parts.size() >= two_thread_parts, error, people);
}

// Whether all of sink went into its file and the file's stream took it; a stream that
// refuses its last bytes gives its reason (a full disk) as the file's error.
static bool sink_written(list_sink& sink, dos_replace& file) {
    if (!flush_sink(sink)) return false;
    errno = 0;
    if (std::fflush(file.file) == 0) return true;
    if (!file.failed) {
        file.failed = true;
        file.error = std::strerror(errno ? errno : EIO);
    }
    return false;
}

// Drops both temporaries; while lists for people may be under way, under their lock.
static void abandon_both(dos_replace& quant_file, dos_replace& mark_file, people_writing* people) {
    std::unique_lock<std::mutex> one_at_a_time;
    if (people) one_at_a_time = std::unique_lock<std::mutex>(people->files_lock);
    dos_replace_abandon(quant_file);
    dos_replace_abandon(mark_file);
}

// Lets the old files go from the system's memory before the renames that replace them.
static void forget_old_files(const dos_replace& quant_file, const dos_replace& mark_file) {
    dos_replace_forget_old(mark_file);
    dos_replace_forget_old(quant_file);
}

bool write_list_files(const parts_job& job, bool two_threads, std::string& error, people_writing* people) {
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
    // Both are large and made while the walks go on: the disk gets their data as it comes.
    quant_file.early_writeback = mark_file.early_writeback = true;
    // Both temporaries written before either is renamed, so that a full disk stops
    // both and neither old file is replaced.
    bool quant_ok = false, mark_ok = false;
    if (two_threads) {
        // quant.in by a walk in a second thread, mark.in by one in this thread. Each
        // sink is on its own thread's stack: sinks side by side would share the cache
        // line that every append writes.
        std::exception_ptr quant_fault, mark_fault;
        std::thread quant_writer([&] {
            try {
                list_sink quant, no_mark;
                quant.file = &quant_file;
                no_mark.discard = true;
                write_lists(job, quant, no_mark);
                // Forced to the disk here, while mark.in may still be being written.
                quant_ok = sink_written(quant, quant_file) && dos_replace_sync(quant_file);
            } catch (...) {
                quant_fault = std::current_exception();
            }
        });
        try {
            // The walk for mark.in, the shorter one, gathers the rows for people too.
            list_sink no_quant, mark;
            no_quant.discard = true;
            mark.file = &mark_file;
            write_lists(job, no_quant, mark, people ? &people->rows : nullptr);
            // The rows for people are whole now: their lists are made while the two
            // files are finished and forced to the disk.
            if (people) start_people_files(*people);
            mark_ok = sink_written(mark, mark_file) && dos_replace_sync(mark_file);
            // While the walk for quant.in goes on, not in the renames.
            forget_old_files(quant_file, mark_file);
        } catch (...) {
            mark_fault = std::current_exception();
        }
        quant_writer.join();
        for (const std::exception_ptr& fault : {quant_fault, mark_fault})
            if (fault) {
                abandon_both(quant_file, mark_file, people);
                std::rethrow_exception(fault);
            }
    } else {
        list_sink quant, mark;
        quant.file = &quant_file;
        mark.file = &mark_file;
        write_lists(job, quant, mark, people ? &people->rows : nullptr);
        quant_ok = sink_written(quant, quant_file);
        mark_ok = sink_written(mark, mark_file);
    }
    if (!quant_ok || !mark_ok) {
        const char* name = quant_ok ? mark_name : quant_name;
        dos_replace& bad = quant_ok ? mark_file : quant_file;
        error = failure(name, bad.error.empty() ? "write failed" : bad.error);
        abandon_both(quant_file, mark_file, people);
        return false;
    }
    // With one thread, the lists for people are made, and the old files' pages let go,
    // while the two files go onto the disk.
    if (people && !two_threads) start_people_files(*people);
    if (!two_threads) forget_old_files(quant_file, mark_file);
    // Both forced to disk and both names checked before either is renamed.
    int failed = 0;
    std::unique_lock<std::mutex> one_at_a_time;
    if (people) one_at_a_time = std::unique_lock<std::mutex>(people->files_lock);
    if (!dos_replace_commit_pair(quant_file, mark_file, reason, failed)) {
        error = failure(failed == 0 ? quant_name : mark_name, reason);
        return false;
    }
    return true;
}
