// Loading the parts of many drawings into one table.
#include "summary_load.h"

#include "dosfs.h"
#include "load_warnings.h"
#include "parts_loader.h"
#include "processors.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <sys/stat.h>

// A drawing's parts.txt is small: it is read in pieces of this size, which the memory
// allocator hands out again for the next drawing.
constexpr std::size_t drawing_piece_size = 1 << 16;
constexpr std::size_t no_failure = SIZE_MAX;

std::string parts_file_of(const std::string& name) {
    if (!dos_is_directory(name)) return name;
    const char last = name.empty() ? '/' : name.back();
    return name + (last == '/' || last == '\\' ? "" : "/") + "parts.txt";
}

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

static bool load_file(const std::string& file, parts_job& job, std::string& messages, std::string& error) {
    load_settings settings;
    settings.piece_size = drawing_piece_size;
    load_warnings warnings;
    const bool read = load_parts_file(file, settings, job, warnings, error);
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

// Adds from's rows after into's, their texts among into's.
static void append_parts(parts_job& into, const parts_job& from, text_ids& ids) {
    if (into.parts.size() + from.parts.size() > UINT32_MAX) throw std::length_error("too many parts");
    for (int f = 0; f < text_field_count; ++f) {
        const text_table& texts = from.field_texts[f];
        std::vector<std::uint32_t>& id = ids.of_field[f];
        id.resize(texts.spans.size());
        for (std::uint32_t k = 0; k < texts.spans.size(); ++k)
            id[k] = intern_hashed_text(into.field_texts[f], text_in(texts, k), texts.hashes[k]);
    }
    for (part_row row : from.parts) {
        for (int f = 0; f < text_field_count; ++f) row.text[f] = ids.of_field[f][row.text[f]];
        into.parts.push_back(row);
    }
    into.shop_seen = into.shop_seen || from.shop_seen;
    into.field_seen = into.field_seen || from.field_seen;
}

// The drawings one thread reads: folders first to last - 1.
struct drawing_run {
    std::size_t first = 0, last = 0;
    std::size_t rows_for = 0;  // drawings the table's room is judged for (all, for the first run)
    parts_job* job = nullptr;  // where the rows go
    std::vector<std::uint32_t> starts;  // by drawing read, the row it starts at
    std::string messages;      // the warnings' lines, in the folders' order
    std::size_t failed = no_failure;  // the folder that could not be read
    std::string error;
};

static void read_drawings(const std::vector<std::string>& folders, drawing_run& run) {
    text_ids ids;
    bool reserved = false;
    for (std::size_t d = run.first; d < run.last; ++d) {
        parts_job drawing;
        const std::string file = parts_file_of(folders[d]);
        std::string reason;
        if (!load_file(file, drawing, run.messages, reason)) {
            run.failed = d;
            run.error = "matlist: cannot read " + file + ": " + reason;
            return;
        }
        run.starts.push_back(std::uint32_t(run.job->parts.size()));
        // Drawings are alike in size: room for the rest of them, judged from the first
        // that has parts, is reserved once and not touched until filled.
        if (!reserved && !drawing.parts.empty()) {
            reserved = true;
            const std::size_t n = drawing.parts.size() * (run.rows_for - (d - run.first));
            reserve_rows_in(run.job->parts, run.job->parts.size() + n + n / 32 + 64);
        }
        append_parts(*run.job, drawing, ids);
    }
}

bool load_project(const std::vector<std::string>& folders, bool two_threads, project_parts& project,
                  std::string& error) {
    parts_job second_job;
    drawing_run runs[2];
    const std::size_t middle = two_threads ? folders.size() / 2 : folders.size();
    runs[0].last = runs[1].first = middle;
    runs[1].last = folders.size();
    runs[0].rows_for = folders.size();
    runs[1].rows_for = folders.size() - middle;
    runs[0].job = &project.job;
    runs[1].job = &second_job;
    run_halves(two_threads && middle > 0, [&](int half) { read_drawings(folders, runs[half]); });
    if (runs[0].failed == no_failure && runs[1].failed == no_failure) {
        text_ids ids;
        const std::uint32_t offset = std::uint32_t(project.job.parts.size());
        append_parts(project.job, second_job, ids);
        project.drawing_start = std::move(runs[0].starts);
        for (std::uint32_t start : runs[1].starts) project.drawing_start.push_back(offset + start);
        project.drawing_start.push_back(std::uint32_t(project.job.parts.size()));
        std::vector<std::uint32_t>& buckets = project.drawing_at_bucket;
        buckets.resize((project.job.parts.size() >> row_bucket_bits) + 1);
        std::size_t d = 0;
        for (std::size_t b = 0; b < buckets.size(); ++b) {
            while (project.drawing_start[d + 1] <= b << row_bucket_bits && d + 2 < project.drawing_start.size()) ++d;
            buckets[b] = std::uint32_t(d);
        }
    }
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
    return true;
}

bool load_project(const std::vector<std::string>& folders, project_parts& project, std::string& error) {
    return load_project(folders, two_processors(), project, error);
}
