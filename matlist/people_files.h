// Writing the lists for people (--csv, --html, --totals) beside quant.in and mark.in.
#pragma once

#include "dosfs.h"
#include "list_options.h"
#include "people_html.h"
#include "people_lists.h"
#include "people_totals.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

// False, with one line for the standard error stream, when an option's file is one of
// the files the run reads or writes (parts.txt, quant.in, mark.in) or both options
// name the same file. Touches nothing. Pre: called before anything is written.
bool people_names_apart(const list_options& options, std::string& error);

// One list being written: under a temporary name until quant.in and mark.in are in place.
struct people_list_file {
    std::string name;      // the option's file; empty when not asked for
    dos_replace file;
    bool ok = true;        // false once it cannot be written whole
    std::string reason;    // why, in the system's words
    std::exception_ptr failure;  // what the thread that wrote it threw
    std::thread thread;
    bool deferred = false;       // no thread could be had: written after quant.in and mark.in
    bool opened = false;         // the temporary file was asked for (ok tells whether it came)
};

enum class pair_outcome { not_known, placed, dropped };

// The lists of one run. A walk of the table gathers rows (with two threads, the one that
// writes mark.in); once that walk is done (quant.in and mark.in not yet forced to disk
// nor renamed) each list is made and
// written in a thread of its own while they are finished and put in place, and it is
// renamed into place only after them.
struct people_writing {
    list_options options;
    people_rows rows;
    people_totals totals;        // counted once, by the first list thread that needs them
    std::once_flag totals_counted;
    html_page_facts facts;
    people_list_file csv, html, totals_csv;
    const parts_job* job = nullptr;  // the job whose lines the rows hold
    // Whether quant.in and mark.in are in place; the threads wait for it to be known
    // before they rename their lists into place.
    std::mutex mutex;
    std::condition_variable told;
    pair_outcome pair = pair_outcome::not_known;
    // Held while a file is renamed into place or dropped, here and in the writer of
    // quant.in and mark.in: the file services are for one thread at a time.
    std::mutex files_lock;

    people_writing() = default;
    people_writing(const people_writing&) = delete;
    people_writing& operator=(const people_writing&) = delete;
    // A run that ends early (an exception) drops the lists and waits for the threads.
    ~people_writing();
};

// Sets up for the options: rows to gather from job. Pre: the job is loaded;
// lists is new.
void begin_people_writing(people_writing& lists, const parts_job& job, const list_options& options);

// Starts making and writing the lists. Called by the list writer once the rows are
// gathered (by the thread that gathered them), before quant.in and mark.in are renamed.
void start_people_files(people_writing& lists);

// Puts the lists in place when quant.in and mark.in are (pair_placed), else drops
// them; waits for them. A list that cannot be written is left as it was, the other is
// still written, and error holds one line per failure (the CSV list's first).
bool finish_people_files(people_writing& lists, bool pair_placed, std::string& error);
