// Writing the lists for people beside quant.in and mark.in.
#include "people_files.h"

#include "dosfs.h"
#include "people_csv.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

/* ---- Names ---- */

// The host file a DOS name would be written to, or empty when it cannot be written
// (the failure is then told when it is written). Creates and removes a temporary file.
static std::string target_of(const std::string& name) {
    dos_replace probe;
    std::string reason;
    if (!dos_replace_begin(name, probe, reason)) return "";
    std::string target = probe.final_path;
    dos_replace_abandon(probe);
    std::error_code ec;
    fs::path path = fs::weakly_canonical(fs::absolute(target, ec), ec);
    return ec ? target : path.string();
}

bool people_names_apart(const list_options& options, std::string& error) {
    constexpr int lists = 3;
    const std::string* names[lists] = {&options.csv_name, &options.html_name, &options.totals_name};
    const char* const option_words[lists] = {"--csv", "--html", "--totals"};
    const char* const own_names[] = {"parts.txt", "quant.in", "mark.in"};
    std::string targets[lists], own_targets[3];
    for (int k = 0; k < lists; ++k) {
        if (names[k]->empty()) continue;
        targets[k] = target_of(*names[k]);
        if (targets[k].empty()) continue;
        for (int n = 0; n < 3; ++n) {
            if (own_targets[n].empty()) own_targets[n] = target_of(own_names[n]);
            if (targets[k] == own_targets[n]) {
                error = std::string("matlist: ") + option_words[k] + " " + *names[k] + " would overwrite " +
                        own_names[n];
                return false;
            }
        }
        for (int j = 0; j < k; ++j)
            if (!targets[j].empty() && targets[j] == targets[k]) {
                error = std::string("matlist: ") + option_words[j] + " and " + option_words[k] + " name the same file";
                return false;
            }
    }
    return true;
}

/* ---- The page's facts ---- */

// Valid UTF-8 as it is; any other byte becomes '?', so that the page stays valid.
static std::string as_utf8(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = n > 0 && i + n <= bytes.size() && !(n == 1 && c < 0x20);
        for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(bytes[i + k]) >> 6) == 0x2;
        if (ok) {
            out.append(bytes, i, n);
            i += n;
        } else {
            out += '?';
            ++i;
        }
    }
    return out;
}

// The title is the option's text, else the name of the folder that holds parts.txt.
static html_page_facts page_facts(const std::string& title, char mode) {
    html_page_facts facts;
    std::error_code ec;
    fs::path here = fs::current_path(ec);
    facts.source = as_utf8(ec ? std::string("parts.txt") : (here / "parts.txt").string());
    std::string folder = ec ? std::string() : here.filename().string();
    facts.title = as_utf8(!title.empty() ? title : !folder.empty() ? folder : std::string("Material list"));
    std::time_t now = std::time(nullptr);
    std::tm local {};
    char when[32] = "";
    if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    facts.made = when;
    facts.mode = mode;
    return facts;
}

/* ---- Writing ---- */

static std::string failure(const std::string& name, const std::string& reason) {
    return "matlist: cannot write " + name + ": " + reason;
}

// Opens the list under its temporary name; false with the reason when it cannot be.
static bool open_list(people_list_file& list) {
    list.opened = true;
    if (dos_is_directory(list.name)) {
        list.reason = "is a directory";
        return false;
    }
    if (!dos_replace_begin(list.name, list.file, list.reason)) return false;
    // A list for people is made again from parts.txt by any run, and nothing else reads
    // it: it is renamed into place without waiting for the disk, which would take longer
    // than making it. quant.in and mark.in are still forced to the disk first.
    list.file.forced = false;
    return true;
}

// Writes the list through make; false with the reason when it cannot be written whole
// (the temporary file is then gone).
template <typename Make>
static bool fill_list(people_writing& lists, people_list_file& list, Make make) {
    list_sink sink;
    sink.file = &list.file;
    make(sink);
    if (flush_sink(sink)) return true;
    list.reason = list.file.error.empty() ? "write failed" : list.file.error;
    std::lock_guard<std::mutex> hold(lists.files_lock);
    dos_replace_abandon(list.file);
    return false;
}

// Whether quant.in and mark.in are in place, once the main thread knows.
static bool wait_for_lists(people_writing& lists) {
    std::unique_lock<std::mutex> lock(lists.mutex);
    lists.told.wait(lock, [&] { return lists.pair != pair_outcome::not_known; });
    return lists.pair == pair_outcome::placed;
}

// A list's whole life: written, then renamed into place after quant.in and mark.in, or
// dropped when they are not put in place.
template <typename Make>
static void write_list(people_writing& lists, people_list_file& list, Make make) {
    try {
        if (!list.opened) list.ok = open_list(list);
        if (list.ok) list.ok = fill_list(lists, list, make);
        bool placed = wait_for_lists(lists);
        std::lock_guard<std::mutex> hold(lists.files_lock);
        if (list.ok && placed) list.ok = dos_replace_commit(list.file, list.reason);
        if (!placed) dos_replace_abandon(list.file);
    } catch (...) {
        std::lock_guard<std::mutex> hold(lists.files_lock);
        dos_replace_abandon(list.file);
        list.ok = false;
        list.failure = std::current_exception();
    }
}

void begin_people_writing(people_writing& lists, const parts_job& job, const list_options& options) {
    lists.options = options;
    lists.job = &job;
    lists.csv.name = options.csv_name;
    lists.html.name = options.html_name;
    lists.totals_csv.name = options.totals_name;
    begin_people_rows(lists.rows, job);
}

// Makes and writes one of the two lists, then puts it in place or drops it.
// The totals are counted there too, by whichever list comes first, so that the thread
// that starts the lists goes straight on to finish quant.in.
static void run_list(people_writing& lists, people_list_file& list) {
    auto count = [&lists] { std::call_once(lists.totals_counted, [&lists] { lists.totals = count_totals(*lists.job, lists.rows); }); };
    if (&list == &lists.csv)
        write_list(lists, list, [&](list_sink& sink) { write_csv_list(sink, *lists.job, lists.rows); });
    else if (&list == &lists.totals_csv)
        write_list(lists, list, [&](list_sink& sink) {
            count();
            write_csv_totals(sink, *lists.job, lists.totals);
        });
    else
        write_list(lists, list, [&](list_sink& sink) {
            count();
            write_html_list(sink, *lists.job, lists.rows, lists.totals, lists.facts);
        });
}

void start_people_files(people_writing& lists) {
    lists.facts = page_facts(lists.options.title, lists.job->mode);
    // Each list in a thread of its own: both only read the table, its texts and the
    // rows, and each writes a file of its own. The file services keep one state for the
    // whole program (the folders' listings, the temporaries): the lists are opened here,
    // and renamed or dropped under files_lock. Where no thread can be had, the list is
    // written when quant.in and mark.in are in place.
    for (people_list_file* list : {&lists.csv, &lists.html, &lists.totals_csv}) {
        if (list->name.empty()) continue;
        list->ok = open_list(*list);
        if (!list->ok) continue;
        try {
            list->thread = std::thread([&lists, list] { run_list(lists, *list); });
        } catch (const std::system_error&) {
            list->deferred = true;
        }
    }
}

// Tells the threads whether quant.in and mark.in are in place and waits for them.
static void join_lists(people_writing& lists, bool pair_placed) {
    {
        std::lock_guard<std::mutex> lock(lists.mutex);
        if (lists.pair == pair_outcome::not_known)
            lists.pair = pair_placed ? pair_outcome::placed : pair_outcome::dropped;
    }
    lists.told.notify_all();
    for (people_list_file* list : {&lists.csv, &lists.html, &lists.totals_csv})
        if (list->thread.joinable()) list->thread.join();
}

bool finish_people_files(people_writing& lists, bool pair_placed, std::string& error) {
    join_lists(lists, pair_placed);
    for (people_list_file* list : {&lists.csv, &lists.html, &lists.totals_csv})
        if (list->deferred && pair_placed) run_list(lists, *list);
    for (people_list_file* list : {&lists.csv, &lists.html, &lists.totals_csv})
        if (list->failure) std::rethrow_exception(list->failure);
    error.clear();
    if (!pair_placed) return true;  // the lists were never started, or dropped
    for (people_list_file* list : {&lists.csv, &lists.html, &lists.totals_csv}) {
        if (list->name.empty() || list->ok) continue;
        if (!error.empty()) error += '\n';
        error += failure(list->name, list->reason);
    }
    return error.empty();
}

people_writing::~people_writing() { join_lists(*this, false); }
