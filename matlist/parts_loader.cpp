// Loading parts.txt into the parts table.
#include "parts_loader.h"

#include "dosfs.h"
#include "messages.h"
#include "parts_table.h"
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
// parts.txt is read this much at a time: the piece and the records found in it stay in
// the processor's cache while they are read, and the file is never held whole.
constexpr std::size_t load_piece_size = 1 << 18;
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

// The line feeds in text, counted eight bytes at a time: lines are short, and a call
// of memchr for each would cost more than the count.
static std::size_t line_feeds(std::string_view text) {
    constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7Full, feeds = 0x0101010101010101ull * '\n';
    const char* p = text.data();
    std::size_t n = text.size(), count = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        const std::uint64_t x = w ^ feeds;  // a zero byte where a line feed stands
        // The high bit of each zero byte of x and of no other byte, counted one by one:
        // line feeds are few among the bytes.
        for (std::uint64_t found = ~(((x & lows) + lows) | x | lows); found != 0; found &= found - 1) ++count;
    }
    for (; n > 0; ++p, --n) count += *p == '\n';
    return count;
}

// Room for the rows of a text in memory, from its line count.
static std::size_t expected_rows(std::string_view text) {
    return std::min(line_feeds(text) + 1, text.size() / shortest_record + 1);
}

/* ---- Adding parts ---- */

// A message about a part, held back until the part's number is known: the text after
// "matlist: part N".
struct held_warning {
    std::size_t part;  // the part's number among the parts of its stretch of the file
    std::string rest;
};

// Where the parts read from a stretch of the file go: rows and the distinct texts of
// each field, and the messages about them, told at once or, with held, kept there. The
// rows go into the room at rows while it lasts, then onto the end of more.
struct part_sink {
    part_row* rows = nullptr;
    std::size_t room = 0;
    std::size_t count = 0;  // rows put into the room
    part_rows* more = nullptr;
    text_table* texts = nullptr;  // text_field_count tables
    std::vector<held_warning>* held = nullptr;
    std::size_t parts() const { return count + more->size(); }
};

static void part_warning(const part_sink& sink, std::size_t part_number, std::string rest) {
    if (sink.held)
        sink.held->push_back(held_warning{part_number, std::move(rest)});
    else
        warn("matlist: part " + std::to_string(part_number) + rest);
}

// The row's text for a field, from the bytes the field took: up to a NUL (the end of a
// text as the drafting side keeps it; has_nul tells whether the file holds any), and no
// longer than the field's capacity.
[[gnu::always_inline]] static inline std::string_view field_text(const part_sink& sink, std::string_view bytes,
                                                                 int field, std::size_t part_number, bool has_nul) {
    std::size_t length = bytes.size();
    if (has_nul)
        if (const void* nul = std::memchr(bytes.data(), '\0', length))
            length = std::size_t(static_cast<const char*>(nul) - bytes.data());
    std::size_t capacity = text_fields[field].capacity;
    if (length > capacity) {
        part_warning(sink, part_number,
                     std::string(": ") + text_fields[field].name + " longer than " + std::to_string(capacity) +
                         " characters, cut");
        length = capacity;
    }
    return bytes.substr(0, length);
}

// The bytes of a field read from DOS text as text: a CR LF in them becomes a LF. Kept
// for the field until the next record of this thread's.
[[gnu::noinline]] static std::string_view dos_field_text(std::string_view bytes, int field) {
    if (bytes.find('\r') == std::string_view::npos) return bytes;
    static thread_local std::string made[text_field_count];
    made[field] = dos_text_from_bytes(bytes);
    return made[field];
}

// Adds the record to the sink's rows, with its warnings; text[0] is the byte at file
// offset text_base (the text is the file's bytes as they stand).
static void add_part(part_sink& sink, std::string_view text, const raw_record& rec, bool has_nul,
                     std::uint64_t text_base) {
    const std::size_t part_number = sink.parts() + 1;
    if (part_number > UINT32_MAX) throw std::length_error("too many parts");
    part_row row{};
    for (int f = 0; f < text_field_count; ++f) {
        std::string_view bytes(text.data() + rec.text[f].offset, rec.text[f].length);
        if (rec.crs) [[unlikely]]
            bytes = dos_field_text(bytes, f);
        row.text[f] = intern_text(sink.texts[f], field_text(sink, bytes, f, part_number, has_nul));
    }
    row.mark_value_1 = rec.mark_value_1;
    row.mark_value_2 = rec.mark_value_2;
    row.category = rec.category;
    if (rec.status == read_status::mismatch || rec.status == read_status::cut_short)
        part_warning(sink, part_number,
                     (rec.status == read_status::mismatch ? " stops matching at byte " : " stops at the end of the file, byte ") +
                         std::to_string(text_base + rec.stop_offset));
    if (sink.count < sink.room)
        sink.rows[sink.count++] = row;
    else
        sink.more->push_back(row);
}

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
    std::size_t pos = 0;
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

void load_parts_from_text(std::string_view text) {
    clear_parts();
    if (text.size() > max_record_text) throw std::length_error("text too long");
    reserve_rows_in(parts, expected_rows(text));
    const bool has_nul = text.find('\0') != std::string_view::npos;
    part_sink sink;
    sink.more = &parts;
    sink.texts = field_texts;
    for (std::size_t pos = 0;;) {
        raw_record rec;
        read_record_into(text, pos, rec);
        if (rec.status == read_status::end_of_input) break;
        add_part(sink, text, rec, has_nul, 0);
        pos = rec.next;
    }
    flush_warnings();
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
    std::vector<held_warning> warnings;
    bool failed = false;
    std::string error;
    std::exception_ptr fault;
};

// The second half in a thread of its own: the file from split.second_from to its end.
static void read_second_half(dos_text_reader& reader, std::size_t piece_size, half_split& split, second_half& half) {
    try {
        text_batch batch[2];
        for (std::uint64_t k = 0; !split.unwanted.load(std::memory_order_relaxed); ++k) {
            text_batch& next = batch[k % 2];
            fill_batch(reader, piece_size, k == 0 ? nullptr : &batch[(k + 1) % 2], next);
            if (next.failed) {
                half.failed = true;
                half.error = next.error;
                break;
            }
            const std::string_view text = batch_text(next);
            read_batch_records(next, [&](const raw_record& rec) {
                if (half.sink.parts() == 0) tell_first_record(split, next.text_base + rec.start);
                add_part(half.sink, text, rec, next.has_nul, next.text_base);
                return true;
            });
            if (next.last) break;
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
    dos_text_reader probe;
    if (!dos_open_text_again(reader, split_from, probe)) return plan;
    std::vector<char> bytes(half_line_search);
    long got = dos_read(probe.reader, bytes.data(), bytes.size());
    dos_close_text(probe);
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

// Makes the table the rows of the first half, then those of the second: the second
// half's texts added to the table's, its rows moved down behind the first half's with
// their ids changed to the table's, and its messages told with the numbers of its parts
// in the file.
static void join_halves(part_sink& first, second_half& half) {
    const std::size_t before = first.parts(), after = half.sink.parts();
    if (before + after > UINT32_MAX) throw std::length_error("too many parts");
    std::vector<std::uint32_t> ids[text_field_count];
    for (int f = 0; f < text_field_count; ++f) {
        const text_table& from = half.texts[f];
        ids[f].resize(from.spans.size());
        for (std::uint32_t id = 0; id < from.spans.size(); ++id)
            ids[f][id] = intern_hashed_text(field_texts[f], text_in(from, id), from.hashes[id]);
    }
    auto joined = [&](part_row row) {
        for (int f = 0; f < text_field_count; ++f) row.text[f] = ids[f][row.text[f]];
        return row;
    };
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
    for (const held_warning& w : half.warnings) warn("matlist: part " + std::to_string(before + w.part) + w.rest);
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
// comes to it.
static bool load_batches(dos_text_reader& reader, std::size_t piece_size, part_sink& sink, half_split* split,
                         half_state& state, std::string& error) {
    text_batch batch[2];
    std::uint64_t second_first = no_offset;
    for (std::uint64_t k = 0;; ++k) {
        text_batch& next = batch[k % 2];
        fill_batch(reader, piece_size, k == 0 ? nullptr : &batch[(k + 1) % 2], next);
        if (next.failed) {
            error = next.error;
            return false;
        }
        const half_state was = state;
        state = add_batch(sink, next, split, state, second_first);
        if (was == half_state::open && state == half_state::read_on) split->unwanted = true;
        if (k == 0 && !next.last && !split) reserve_rows(parts, reader.file_size, next.text_base + next.stop);
        if (state == half_state::joined) return true;
        if (next.last) {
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

bool load_parts_file(const std::string& name, std::size_t piece_size, bool two_threads, std::string& error) {
    return load_parts_file(name, piece_size, two_threads, no_offset, error);
}

bool load_parts_file(const std::string& name, std::size_t piece_size, bool two_threads, std::uint64_t split_from,
                     std::string& error, bool* joined) {
    clear_parts();
    if (joined) *joined = false;
    dos_text_reader reader, second_reader;
    if (!dos_open_text(name, reader, error)) return false;
    // Closed on every way out, also when a break ends the program from inside a read.
    struct closer {
        dos_text_reader& reader;
        ~closer() { dos_close_text(reader); }
    } close_on_return{reader}, close_second_on_return{second_reader};
    part_sink first;
    part_rows first_more;
    first.texts = field_texts;
    first.more = &parts;
    half_split split;
    second_half half;
    std::thread second;
    half_state state = half_state::none;
    // A second thread only pays where the file is more than one piece.
    half_plan plan;
    if (two_threads && reader.file_size > piece_size)
        plan = plan_halves(reader, split_from == no_offset ? reader.file_size / 2 : split_from);
    if (plan.second_from != no_offset && dos_open_text_again(reader, plan.second_from, second_reader)) {
        // The table gets its length now, and each half a stretch of it.
        split.second_from = plan.second_from;
        const std::size_t first_room = rows_for(plan, plan.second_from);
        const std::size_t second_room = rows_for(plan, reader.file_size - plan.second_from);
        reserve_rows_in(parts, first_room + second_room);
        parts.resize(first_room + second_room);
        first.rows = parts.data();
        first.room = first_room;
        first.more = &first_more;
        half.sink.rows = parts.data() + first_room;
        half.sink.room = second_room;
        half.sink.more = &half.more;
        half.sink.texts = half.texts;
        half.sink.held = &half.warnings;
        second = std::thread(read_second_half, std::ref(second_reader), piece_size, std::ref(split), std::ref(half));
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
    bool read = load_batches(reader, piece_size, first, state == half_state::none ? nullptr : &split, state, error);
    if (second.joinable()) {
        if (state != half_state::joined) split.unwanted = true;
        second.join();
        if (read && state == half_state::joined) {
            if (half.fault) std::rethrow_exception(half.fault);
            join_halves(first, half);
            if (joined) *joined = true;
            if (half.failed) {
                read = false;
                error = half.error;
            }
        } else if (read) {
            // The first half read the whole file: its own rows, then those past its stretch.
            parts.resize(first.count);
            parts.insert(parts.end(), first_more.begin(), first_more.end());
        }
    }
    if (!read) {
        flush_warnings();
        clear_parts();
        return false;
    }
    flush_warnings();
    return true;
}

bool load_parts(std::string& error) { return load_parts_file("parts.txt", load_piece_size, two_processors(), error); }
