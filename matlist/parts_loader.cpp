// Loading parts.txt into a job's parts table.
#include "parts_loader.h"

#include "dosfs.h"
#include "part_sink.h"
#include "processors.h"
#include "record_reader.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

// A complete record takes at least this many characters, so no more rows than the
// file's length over it are reserved on the strength of its first records.
constexpr std::size_t shortest_record = 12;
constexpr std::size_t smallest_piece = 4;
// The record reader looks at most this many characters past the place where a record
// ends (the "e+" of a number that proves to have no exponent), so a record that ends
// this far before the end of the text in memory reads the same whatever follows.
constexpr std::size_t reader_lookahead = 4;
// The file is read into memory at a multiple of this: the system copies a read to an
// address so aligned several times faster than to one that is not.
constexpr std::size_t read_alignment = 64;
// With two threads the second half of the file starts at the first line after its
// middle, looked for this far; a file with no line end there is read by one thread.
constexpr std::size_t half_line_search = 1 << 16;

static std::size_t aligned_up(std::size_t n) { return (n + read_alignment - 1) / read_alignment * read_alignment; }

// A buffer of text, not cleared, starting at a multiple of read_alignment.
struct aligned_free {
    void operator()(char* p) const { ::operator delete[](p, std::align_val_t(read_alignment)); }
};
using text_buffer = std::unique_ptr<char[], aligned_free>;
static char* new_text_buffer(std::size_t size) {
    return static_cast<char*>(::operator new[](size, std::align_val_t(read_alignment)));
}

// A text file open for reading, closed when the handle goes: on every way out, also when
// a break ends the program from inside a read.
struct open_text_file {
    dos_text_reader reader;
    open_text_file() = default;
    open_text_file(const open_text_file&) = delete;
    open_text_file& operator=(const open_text_file&) = delete;
    ~open_text_file() { dos_close_text(reader); }
};

/* ---- Batches of records ---- */

// A window of text, whose records are added as they are read.
struct text_batch {
    text_buffer data;              // not cleared: only bytes that a read put there are looked at
    std::size_t capacity = 0;
    std::size_t start = 0;         // where the text begins in data
    std::size_t end = 0;           // bytes of text from there
    std::size_t stop = 0;          // where the reading of records stopped; the rest goes to the next batch
    bool has_nul = false;          // the text holds a NUL
    std::uint64_t text_base = 0;   // file offset of data[start]
    bool last = false;             // nothing follows: the end of the file, or the reading failed
    bool failed = false;           // a read failed; error tells why
    std::string error;
};

static std::string_view batch_text(const text_batch& batch) {
    return std::string_view(batch.data.get() + batch.start, batch.end);
}

// Reads the records of the batch's text, giving each to take(rec) as it is read, until
// take says to stop (then the record given stays unread); sets where the reading
// stopped. Unless the batch holds the end of the file, a record that comes too near the
// end of the text to be sure of is left for the next batch, with more text.
template <typename Take>
static void read_batch_records(text_batch& batch, Take take) {
    const std::string_view text = batch_text(batch);
    batch.has_nul = std::memchr(text.data(), '\0', text.size()) != nullptr;
    // The file's first text: a byte-order mark there is passed over. Where the batch
    // holds only part of one, no record is taken from it (too near the end), and the
    // next batch, with more text, starts there again.
    std::size_t pos = batch.text_base == 0 ? past_byte_order_mark(text) : 0;
    for (;;) {
        raw_record rec;
        read_dos_record_into(text, pos, rec);
        // Only blanks are left; the next record's lead token would pass over them.
        if (rec.status == read_status::end_of_input) {
            batch.stop = rec.next;
            return;
        }
        if ((!batch.last && rec.next + reader_lookahead > text.size()) || !take(rec)) {
            batch.stop = pos;
            return;
        }
        pos = rec.next;
    }
}

// Starts batch next where previous (null for the first, whose text starts where the
// reader stands) stopped: no records yet, and the place in the file of the text that
// previous left unread; returns how much that is.
static std::size_t start_after(const dos_text_reader& reader, const text_batch* previous, text_batch& next) {
    next.text_base = previous ? previous->text_base + previous->stop : reader.text_pos;
    return previous ? previous->end - previous->stop : 0;
}

// Starts batch next with the text that previous (null for the first) left unread, with
// room for at least room more bytes after it, which start at a multiple of
// read_alignment; returns the bytes carried over.
static std::size_t carry_into(const dos_text_reader& reader, std::size_t piece_size, const text_batch* previous,
                              text_batch& next, std::size_t room) {
    const std::size_t carried = start_after(reader, previous, next);
    const std::size_t lead = aligned_up(carried) - carried;
    // A record that fills half the window gets a window twice as large.
    std::size_t capacity = std::max({piece_size, smallest_piece, next.capacity});
    while (carried > capacity / 2 || lead + carried + room > capacity) capacity *= 2;
    if (capacity > max_record_text) throw std::length_error("record too long");
    if (capacity > next.capacity) {
        next.data.reset(new_text_buffer(capacity));
        next.capacity = capacity;
    }
    if (carried > 0) std::memcpy(next.data.get() + lead, previous->data.get() + previous->start + previous->stop, carried);
    next.start = lead;
    next.end = carried;
    return carried;
}

// Fills batch next with the text that previous (null for the first) left unread and
// the next piece of the file.
static void fill_batch(dos_text_reader& reader, std::size_t piece_size, const text_batch* previous, text_batch& next) {
    const std::size_t carried = carry_into(reader, piece_size, previous, next, smallest_piece);
    const std::size_t at = next.start + carried;
    errno = 0;
    long got = dos_read_text(reader, next.data.get() + at, next.capacity - at);
    if (got < 0) {
        next.failed = next.last = true;
        next.error = std::strerror(errno ? errno : EIO);
        return;
    }
    next.end += std::size_t(got);
    next.last = got == 0;
}

// Room for the rows of the whole stretch, judged from the text its first rows took.
static void reserve_rows(part_rows& rows, std::uint64_t stretch_size, std::uint64_t text_read) {
    if (rows.empty() || text_read == 0) return;
    std::uint64_t n = stretch_size / text_read * rows.size() + stretch_size % text_read * rows.size() / text_read;
    n += n / 32 + 64;
    reserve_rows_in(rows, std::size_t(std::min<std::uint64_t>(n, stretch_size / shortest_record + 1)));
}

/* ---- Two halves ---- */

// With two threads each reads half of the file, into a stretch of the table of its own
// and tables of texts of its own. Records are not tied to lines, so where the second
// half's first record starts is a guess: the first record after the first line end past
// the middle. The guess holds when the first half, read on, starts a record at that very
// place: from there on both read the same text the same way. Else the first half reads
// the whole file and the second's work is dropped. A file of one record a line always
// splits.

constexpr std::uint64_t no_offset = UINT64_MAX;

// Between the two halves.
struct half_split {
    std::uint64_t second_from = 0;  // where the second half's reading starts: just after a line feed
    std::mutex lock;
    std::condition_variable changed;
    bool first_known = false;       // the second half has found its first record, or knows it has none
    std::uint64_t first_record = no_offset;  // the file offset where that record starts; no_offset for none
    std::atomic<bool> unwanted{false};       // the first half reads on past the second's start
};

static void tell_first_record(half_split& split, std::uint64_t offset) {
    {
        std::lock_guard<std::mutex> hold(split.lock);
        if (split.first_known) return;
        split.first_known = true;
        split.first_record = offset;
    }
    split.changed.notify_all();
}

static std::uint64_t first_record_of_second_half(half_split& split) {
    std::unique_lock<std::mutex> hold(split.lock);
    split.changed.wait(hold, [&] { return split.first_known; });
    return split.first_record;
}

// The second half: its stretch of the table, its texts, and how its reading ended.
struct second_half {
    part_sink sink;
    part_rows more;
    text_table texts[text_field_count];
    load_warnings warnings;
    bool failed = false;
    std::string error;
    std::exception_ptr fault;
};

// The second half in a thread of its own: the file from split.second_from to its end.
static void read_second_half(dos_text_reader& reader, std::size_t piece_size, half_split& split, second_half& half) {
    try {
        text_batch batches[2];
        for (std::uint64_t k = 0; !split.unwanted.load(std::memory_order_relaxed); ++k) {
            text_batch& batch = batches[k % 2];
            fill_batch(reader, piece_size, k == 0 ? nullptr : &batches[(k + 1) % 2], batch);
            if (batch.failed) {
                half.failed = true;
                half.error = batch.error;
                break;
            }
            const std::string_view text = batch_text(batch);
            read_batch_records(batch, [&](const raw_record& rec) {
                if (half.sink.parts() == 0) tell_first_record(split, batch.text_base + rec.start);
                add_part(half.sink, text, rec, batch.has_nul, batch.text_base);
                return true;
            });
            if (batch.last) break;
        }
    } catch (...) {
        half.fault = std::current_exception();
    }
    // A half that ends without a record has none to tell: the first half reads on alone.
    tell_first_record(split, no_offset);
}

// How the file is halved: where the second half starts, and about how many records
// there are to a byte, from the lines of the piece there.
struct half_plan {
    std::uint64_t second_from = no_offset;  // no_offset: the file is not halved
    double records_per_byte = 0;
};

// The first line after byte split_from of the file; none where there is no line end in
// reach or the file cannot be opened again.
static half_plan plan_halves(const dos_text_reader& reader, std::uint64_t split_from) {
    half_plan plan;
    open_text_file probe;
    if (!dos_open_text_again(reader, split_from, probe.reader)) return plan;
    std::vector<char> bytes(half_line_search);
    long got = dos_read(probe.reader.reader, bytes.data(), bytes.size());
    if (got <= 0) return plan;
    const std::string_view piece(bytes.data(), std::size_t(got));
    const std::size_t feed = piece.find('\n');
    if (feed == std::string_view::npos || split_from + feed + 1 >= reader.file_size) return plan;
    plan.second_from = split_from + feed + 1;
    plan.records_per_byte = double(line_feeds(piece)) / double(piece.size());
    return plan;
}

// Room for the rows of a stretch of bytes, at the plan's rate and a little more.
static std::size_t rows_for(const half_plan& plan, std::uint64_t bytes) {
    const double rows = double(bytes) * plan.records_per_byte;
    return std::size_t(std::min(rows + rows / 32 + 64, double(bytes / shortest_record + 1)));
}

// Makes the job's table the rows of the first half, then those of the second: the
// second half's texts added to the job's, its rows moved down behind the first half's
// with their ids changed to the job's, and its warnings after the first half's.
static void join_halves(parts_job& job, part_sink& first, second_half& half) {
    const std::size_t before = first.parts(), after = half.sink.parts();
    if (before + after > UINT32_MAX) throw std::length_error("too many parts");
    std::vector<std::uint32_t> ids[text_field_count];
    for (int f = 0; f < text_field_count; ++f) {
        const text_table& from = half.texts[f];
        ids[f].resize(from.spans.size());
        for (std::uint32_t id = 0; id < from.spans.size(); ++id)
            ids[f][id] = intern_hashed_text(job.field_texts[f], text_in(from, id), from.hashes[id]);
    }
    auto joined = [&](part_row row) {
        for (int f = 0; f < text_field_count; ++f) row.text[f] = ids[f][row.text[f]];
        return row;
    };
    part_rows& parts = job.parts;
    if (first.more->empty()) {
        // The usual case: each half's rows fit their stretch, and the second's move down
        // over the room the first left.
        part_row* to = parts.data() + first.count;
        for (std::size_t i = 0; i < half.sink.count; ++i) to[i] = joined(half.sink.rows[i]);
        parts.resize(first.count + half.sink.count);
    } else {
        // The first half outgrew its stretch: the second's rows are copied out first.
        part_rows second(half.sink.rows, half.sink.rows + half.sink.count);
        parts.resize(first.count);
        parts.insert(parts.end(), first.more->begin(), first.more->end());
        for (const part_row& row : second) parts.push_back(joined(row));
    }
    for (const part_row& row : *half.sink.more) parts.push_back(joined(row));
    first.warnings->insert(first.warnings->end(), half.warnings.begin(), half.warnings.end());
    first.shop_seen = first.shop_seen || half.sink.shop_seen;
    first.field_seen = first.field_seen || half.sink.field_seen;
}

/* ---- Reading the file ---- */

// Whether the first half has come to the second half's first record.
enum class half_state { none, open, joined, read_on };

// Reads the batch's records into sink; while the halves are open, only those that start
// before the second half's first record, which the first of them to start there or
// past it decides.
static half_state add_batch(part_sink& sink, text_batch& batch, half_split* split, half_state state,
                            std::uint64_t& second_first) {
    const std::string_view text = batch_text(batch);
    const bool near_second = state == half_state::open && batch.text_base + batch.end >= split->second_from;
    read_batch_records(batch, [&](const raw_record& rec) {
        if (near_second && state == half_state::open) {
            if (second_first == no_offset) second_first = first_record_of_second_half(*split);
            const std::uint64_t start = batch.text_base + rec.start;
            if (start == second_first) {
                state = half_state::joined;
                return false;
            }
            if (second_first == no_offset || start > second_first) state = half_state::read_on;
        }
        add_part(sink, text, rec, batch.has_nul, batch.text_base);
        return true;
    });
    return state;
}

// Adds batch after batch read from the file into sink; false (with the reason) when a
// read failed. With split, stops at the second half's first record where the first half
// comes to it. rows: the table, whose room is reserved from the first batch where one
// thread reads the file.
static bool load_batches(dos_text_reader& reader, std::size_t piece_size, part_sink& sink, part_rows& rows,
                         half_split* split, half_state& state, std::string& error) {
    text_batch batches[2];
    std::uint64_t second_first = no_offset;
    for (std::uint64_t k = 0;; ++k) {
        text_batch& batch = batches[k % 2];
        fill_batch(reader, piece_size, k == 0 ? nullptr : &batches[(k + 1) % 2], batch);
        if (batch.failed) {
            error = batch.error;
            return false;
        }
        const half_state was = state;
        state = add_batch(sink, batch, split, state, second_first);
        if (was == half_state::open && state == half_state::read_on) split->unwanted = true;
        if (k == 0 && !batch.last && !split) reserve_rows(rows, reader.file_size, batch.text_base + batch.stop);
        if (state == half_state::joined) return true;
        if (batch.last) {
            // The text ended before the second half's first record: that half read
            // text past its end (after a Ctrl-Z), or nothing.
            if (state == half_state::open) {
                state = half_state::read_on;
                split->unwanted = true;
            }
            return true;
        }
    }
}

// Gives every warning its line: the file read again from its start, through a reader of
// its own, up to the last warning's place. Where no reader can be had, the lines stay 0.
static void number_warning_lines(const std::string& name, const dos_text_reader& reader, load_warnings& warnings) {
    if (warnings.empty()) return;
    open_text_file again;
    std::string error;
    if (!dos_open_text_again(reader, 0, again.reader) && !dos_open_text(name, again.reader, error)) return;
    std::vector<char> piece(load_piece_size);
    line_numbering numbering;
    while (numbering.next < warnings.size()) {
        long got = dos_read_text(again.reader, piece.data(), piece.size());
        if (got <= 0) break;
        number_lines(warnings, numbering, std::string_view(piece.data(), std::size_t(got)));
    }
    number_last_lines(warnings, numbering);
}

bool load_parts_file(const std::string& name, const load_settings& settings, parts_job& job,
                     load_warnings& warnings, std::string& error, bool* halves_joined) {
    if (halves_joined) *halves_joined = false;
    open_text_file file;
    if (!dos_open_text(name, file.reader, error)) return false;
    return load_opened_parts(name, file.reader, settings, job, warnings, error, halves_joined);
}

bool load_opened_parts(const std::string& name, dos_text_reader& reader, const load_settings& settings,
                       parts_job& job, load_warnings& warnings, std::string& error, bool* halves_joined) {
    if (halves_joined) *halves_joined = false;
    open_text_file second_file;
    const std::size_t piece_size = settings.piece_size;
    part_sink first;
    part_rows first_more;
    first.texts = job.field_texts;
    first.more = &job.parts;
    first.warnings = &warnings;
    half_split split;
    second_half half;
    std::thread second;
    half_state state = half_state::none;
    // A second thread only pays where the file is more than one piece.
    half_plan plan;
    if (settings.two_threads && reader.file_size > piece_size)
        plan = plan_halves(reader, settings.split_from == no_split ? reader.file_size / 2 : settings.split_from);
    if (plan.second_from != no_offset && dos_open_text_again(reader, plan.second_from, second_file.reader)) {
        // The table gets its length now, and each half a stretch of it.
        split.second_from = plan.second_from;
        const std::size_t first_room = rows_for(plan, plan.second_from);
        const std::size_t second_room = rows_for(plan, reader.file_size - plan.second_from);
        reserve_rows_in(job.parts, first_room + second_room);
        job.parts.resize(first_room + second_room);
        first.rows = job.parts.data();
        first.room = first_room;
        first.more = &first_more;
        half.sink.rows = job.parts.data() + first_room;
        half.sink.room = second_room;
        half.sink.more = &half.more;
        half.sink.texts = half.texts;
        half.sink.warnings = &half.warnings;
        second = std::thread(read_second_half, std::ref(second_file.reader), piece_size, std::ref(split),
                             std::ref(half));
        state = half_state::open;
    }
    // The second half is stopped and waited for on every way out, also when the first
    // throws (out of memory).
    struct stopper {
        half_split& split;
        std::thread& second;
        ~stopper() {
            if (!second.joinable()) return;
            split.unwanted = true;
            second.join();
        }
    } stop_on_return{split, second};
    bool read = load_batches(reader, piece_size, first, job.parts, state == half_state::none ? nullptr : &split,
                             state, error);
    if (second.joinable()) {
        if (state != half_state::joined) split.unwanted = true;
        second.join();
        if (read && state == half_state::joined) {
            if (half.fault) std::rethrow_exception(half.fault);
            join_halves(job, first, half);
            if (halves_joined) *halves_joined = true;
            if (half.failed) {
                read = false;
                error = half.error;
            }
        } else if (read) {
            // The first half read the whole file: its own rows, then those past its stretch.
            job.parts.resize(first.count);
            job.parts.insert(job.parts.end(), first_more.begin(), first_more.end());
        }
    }
    job.shop_seen = first.shop_seen;
    job.field_seen = first.field_seen;
    number_warning_lines(name, reader, warnings);
    return read;
}

bool load_parts(parts_job& job, load_warnings& warnings, std::string& error) {
    load_settings settings;
    settings.two_threads = two_processors();
    return load_parts_file("parts.txt", settings, job, warnings, error);
}
