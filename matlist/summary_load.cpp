// Loading the parts of many drawings into one table.
#include "summary_load.h"

#include "dosfs.h"
#include "load_warnings.h"
#include "parts_loader.h"
#include "processors.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <sys/stat.h>

// A drawing's parts.txt is small: it is read in pieces of this size, which the memory
// allocator hands out again for the next drawing.
constexpr std::size_t drawing_piece_size = 1 << 16;
constexpr std::size_t no_failure = SIZE_MAX;

std::string drawing_parts_file(const std::string& folder) {
    const char last = folder.empty() ? '/' : folder.back();
    return folder + (last == '/' || last == '\\' ? "" : "/") + "parts.txt";
}

std::string parts_file_of(const std::string& name) { return dos_is_directory(name) ? drawing_parts_file(name) : name; }

bool file_id_of(const std::string& name, file_id& id) {
    dos_reader reader;
    std::string reason;
    if (!dos_open_read(name, reader, reason)) return false;
    struct stat identity;
    const bool known = reader.fd >= 0 && fstat(reader.fd, &identity) == 0;
    dos_close_read(reader);
    if (known) id = {std::uint64_t(identity.st_dev), std::uint64_t(identity.st_ino)};
    return known;
}

// The lines that the warnings of the file make, as written to the standard error stream.
static std::string warning_lines(const load_warnings& warnings, const std::string& file) {
    if (warnings.empty()) return "";
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&text, &size);
    if (!memory) throw std::bad_alloc();
    write_load_messages(warnings, file, memory);
    std::fclose(memory);
    std::string lines(text, size);
    std::free(text);
    return lines;
}

// A text file open for reading, closed when the handle goes.
struct open_parts_file {
    dos_text_reader reader;
    open_parts_file() = default;
    open_parts_file(const open_parts_file&) = delete;
    open_parts_file& operator=(const open_parts_file&) = delete;
    ~open_parts_file() { dos_close_text(reader); }
};

// Reads the file into job, its warnings' lines onto messages. With opening, the file
// services are asked only while it is held (threads that read drawings side by side
// share it): a file on a host disk is read outside it, one on an image (whose warnings
// are numbered by opening it again by its name) inside.
static bool load_file(const std::string& file, parts_job& job, std::string& messages, std::string& error,
                      std::mutex* opening = nullptr) {
    load_settings settings;
    settings.piece_size = drawing_piece_size;
    load_warnings warnings;
    open_parts_file open;
    std::unique_lock<std::mutex> hold;
    if (opening) hold = std::unique_lock<std::mutex>(*opening);
    if (!dos_open_text(file, open.reader, error)) return false;
    if (hold && !open.reader.reader.from_image) hold.unlock();
    const bool read = load_opened_parts(file, open.reader, settings, job, warnings, error);
    messages += warning_lines(warnings, file);
    return read;
}

bool load_one_parts_file(const std::string& file, parts_job& job, std::string& error) {
    std::string messages;
    const bool read = load_file(file, job, messages, error);
    std::fputs(messages.c_str(), stderr);
    return read;
}

/* ---- Adding a drawing's table to the project's ---- */

// The ids that a drawing's texts have among the project's, made again for each drawing.
struct text_ids {
    std::vector<std::uint32_t> of_field[text_field_count];
};

// The ids in into of each text of from.
static void map_texts(text_table* into, const text_table* from, text_ids& ids) {
    for (int f = 0; f < text_field_count; ++f) {
        std::vector<std::uint32_t>& id = ids.of_field[f];
        id.resize(from[f].spans.size());
        for (std::uint32_t k = 0; k < from[f].spans.size(); ++k)
            id[k] = intern_hashed_text(into[f], text_in(from[f], k), from[f].hashes[k]);
    }
}

static part_row mapped(part_row row, const text_ids& ids) {
    for (int f = 0; f < text_field_count; ++f) row.text[f] = ids.of_field[f][row.text[f]];
    return row;
}

// The drawings one thread reads: folders first to last - 1. Its rows go into its
// stretch of the project's table while it lasts, then onto the end of more.
struct drawing_run {
    std::size_t first = 0, last = 0;
    std::uint64_t bytes = 0;       // what its parts files hold, as far as known beforehand
    part_row* rows = nullptr;      // its stretch
    std::size_t room = 0;
    std::size_t count = 0;         // rows put into the stretch
    part_rows more;
    text_table* texts = nullptr;   // text_field_count tables: the project's, or own_texts
    text_table own_texts[text_field_count];
    bool shop_seen = false, field_seen = false;
    std::vector<std::uint32_t> starts;  // by drawing read, the row it starts at, counted in the run
    std::string messages;          // the warnings' lines, in the folders' order
    std::size_t failed = no_failure;  // the folder that could not be read
    std::string error;
    std::size_t parts() const { return count + more.size(); }
};

static void add_drawing(drawing_run& run, const parts_job& drawing, text_ids& ids) {
    if (run.parts() + drawing.parts.size() > UINT32_MAX) throw std::length_error("too many parts");
    map_texts(run.texts, drawing.field_texts, ids);
    for (const part_row& row : drawing.parts) {
        if (run.count < run.room)
            run.rows[run.count++] = mapped(row, ids);
        else
            run.more.push_back(mapped(row, ids));
    }
    run.shop_seen = run.shop_seen || drawing.shop_seen;
    run.field_seen = run.field_seen || drawing.field_seen;
}

static void read_drawings(const std::vector<std::string>& folders, drawing_run& run, std::mutex& opening) {
    text_ids ids;
    for (std::size_t d = run.first; d < run.last; ++d) {
        parts_job drawing;
        const std::string file = drawing_parts_file(folders[d]);
        std::string reason;
        if (!load_file(file, drawing, run.messages, reason, &opening)) {
            run.failed = d;
            run.error = "matlist: cannot read " + file + ": " + reason;
            return;
        }
        run.starts.push_back(std::uint32_t(run.parts()));
        add_drawing(run, drawing, ids);
    }
}

/* ---- The table's room ---- */

// The size of a drawing folder's parts.txt, as the host sees the name; 0 where it does
// not say. Only for judging the table's room.
static std::uint64_t parts_bytes(const std::string& folder) {
    struct stat s;
    if (stat(drawing_parts_file(folder).c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return 0;
    return std::uint64_t(s.st_size);
}

// Records to a byte where nothing better is known.
constexpr double usual_records_per_byte = 1.0 / 64;

// Records to a byte in the first drawing that has parts among the first few.
static double records_per_byte(const std::vector<std::string>& folders) {
    constexpr std::size_t tries = 8;
    for (std::size_t d = 0; d < folders.size() && d < tries; ++d) {
        parts_job drawing;
        std::string messages, reason;
        const std::uint64_t bytes = parts_bytes(folders[d]);
        if (bytes > 0 && load_file(drawing_parts_file(folders[d]), drawing, messages, reason) && !drawing.parts.empty())
            return double(drawing.parts.size()) / double(bytes);
    }
    return usual_records_per_byte;
}

static std::size_t rows_for(std::uint64_t bytes, double rate) {
    const double rows = double(bytes) * rate;
    return std::size_t(rows + rows / 32 + 64);
}

bool load_project(const std::vector<std::string>& folders, bool two_threads, project_parts& project,
                  std::string& error) {
    drawing_run runs[2];
    const std::size_t middle = two_threads ? folders.size() / 2 : folders.size();
    runs[0].last = runs[1].first = middle;
    runs[1].last = folders.size();
    runs[0].texts = project.job.field_texts;
    runs[1].texts = runs[1].own_texts;
    two_threads = two_threads && middle > 0;

    // The table gets its length at once, judged from the files' sizes, and each thread a
    // stretch of it that it fills without touching the rest: the system clears only the
    // memory that rows are put into.
    run_halves(two_threads, [&](int half) {
        for (std::size_t d = runs[half].first; d < runs[half].last; ++d) runs[half].bytes += parts_bytes(folders[d]);
    });
    const double rate = records_per_byte(folders);
    const std::size_t room_0 = rows_for(runs[0].bytes, rate), room_1 = middle < folders.size() ? rows_for(runs[1].bytes, rate) : 0;
    part_rows& table = project.job.parts;
    reserve_rows_in(table, room_0 + room_1);
    table.resize(room_0 + room_1);
    runs[0].rows = table.data();
    runs[0].room = room_0;
    runs[1].rows = table.data() + room_0;
    runs[1].room = room_1;
    std::mutex opening;
    run_halves(two_threads, [&](int half) { read_drawings(folders, runs[half], opening); });

    // The warnings of the drawings before the first that cannot be read, in their order.
    std::fputs(runs[0].messages.c_str(), stderr);
    if (runs[0].failed != no_failure) {
        error = runs[0].error;
        return false;
    }
    std::fputs(runs[1].messages.c_str(), stderr);
    if (runs[1].failed != no_failure) {
        error = runs[1].error;
        return false;
    }

    // The second run's rows follow the first's, with their texts among the project's.
    const std::size_t before = runs[0].parts();
    if (before + runs[1].parts() > UINT32_MAX) throw std::length_error("too many parts");
    text_ids ids;
    map_texts(project.job.field_texts, runs[1].own_texts, ids);
    if (runs[0].more.empty()) {
        // The usual case: the second stretch moves down over the room the first left.
        for (std::size_t i = 0; i < runs[1].count; ++i) table[before + i] = mapped(runs[1].rows[i], ids);
        table.resize(before + runs[1].count);
    } else {
        part_rows second(runs[1].rows, runs[1].rows + runs[1].count);
        table.resize(runs[0].count);
        table.insert(table.end(), runs[0].more.begin(), runs[0].more.end());
        for (const part_row& row : second) table.push_back(mapped(row, ids));
    }
    for (const part_row& row : runs[1].more) table.push_back(mapped(row, ids));
    release_rows_past_size(table);
    project.job.shop_seen = runs[0].shop_seen || runs[1].shop_seen;
    project.job.field_seen = runs[0].field_seen || runs[1].field_seen;

    project.drawing_start = std::move(runs[0].starts);
    for (std::uint32_t start : runs[1].starts) project.drawing_start.push_back(std::uint32_t(before + start));
    project.drawing_start.push_back(std::uint32_t(table.size()));
    std::vector<std::uint32_t>& buckets = project.drawing_at_bucket;
    buckets.resize((table.size() >> row_bucket_bits) + 1);
    std::size_t d = 0;
    for (std::size_t b = 0; b < buckets.size(); ++b) {
        while (d + 2 < project.drawing_start.size() && project.drawing_start[d + 1] <= b << row_bucket_bits) ++d;
        buckets[b] = std::uint32_t(d);
    }
    return true;
}

bool load_project(const std::vector<std::string>& folders, project_parts& project, std::string& error) {
    return load_project(folders, two_processors(), project, error);
}
