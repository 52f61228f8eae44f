// Loading parts.txt into the parts table.
#include "parts_loader.h"

#include "dosfs.h"
#include "messages.h"
#include "parts_table.h"
#include "processors.h"
#include "record_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// A complete record takes at least this many characters, so no more rows than the
// file's length over it are reserved on the strength of its first records.
constexpr std::size_t shortest_record = 12;
// parts.txt is read this much at a time: the piece and the records found in it stay in
// the processor's cache while they are read, and the file is never held whole.
constexpr std::size_t load_piece_size = 1 << 18;
constexpr std::size_t smallest_piece = 4;
// Room kept before a piece read ahead for the text that the batch before leaves over
// (at least twice what the last one left): usually less than a record.
constexpr std::size_t piece_gap = 4096;
// The record reader looks at most this many characters past the place where a record
// ends (the "e+" of a number that proves to have no exponent), so a record that ends
// this far before the end of the text in memory reads the same whatever follows.
constexpr std::size_t reader_lookahead = 4;

// Where the text in memory stands in the file: text[0] is text offset text_base, and the
// carriage returns dropped from CR LF pairs are counted: dropped_before of them before
// the text in memory, and at the text offsets in *dropped (ascending) from there on.
struct text_place {
    std::uint64_t text_base = 0;
    std::uint64_t dropped_before = 0;
    const std::vector<std::uint64_t>* dropped = nullptr;
};

// The file offset of text[at]: its text offset plus the carriage returns dropped before it.
static std::uint64_t file_offset(const text_place& place, std::size_t at) {
    const std::uint64_t t = place.text_base + at;
    std::uint64_t before = place.dropped_before;
    if (place.dropped)
        before += std::uint64_t(std::lower_bound(place.dropped->begin(), place.dropped->end(), t) - place.dropped->begin());
    return t + before;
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

// The row's text for a field: up to a NUL (the end of a text as the drafting side
// keeps it; has_nul tells whether the file holds any), and no longer than the field's
// capacity.
static std::string_view field_text(std::string_view text, const raw_field& raw, int field, std::size_t part_number,
                                   bool has_nul) {
    std::size_t length = raw.length;
    if (has_nul)
        if (const void* nul = std::memchr(text.data() + raw.offset, '\0', length))
            length = std::size_t(static_cast<const char*>(nul) - (text.data() + raw.offset));
    std::size_t capacity = text_fields[field].capacity;
    if (length > capacity) {
        warn("matlist: part " + std::to_string(part_number) + ": " + text_fields[field].name + " longer than " +
             std::to_string(capacity) + " characters, cut");
        length = capacity;
    }
    return std::string_view(text.data() + raw.offset, length);
}

// Adds the record to the table, with its warnings.
static void add_part(std::string_view text, const raw_record& rec, bool has_nul, const text_place& place) {
    if (parts.size() >= UINT32_MAX) throw std::length_error("too many parts");
    std::size_t part_number = parts.size() + 1;
    part_row row{};
    for (int f = 0; f < text_field_count; ++f) {
        const raw_field& raw = rec.text[f];
        row.text[f] = intern_text(text_field(f), field_text(text, raw, f, part_number, has_nul));
    }
    row.mark_value_1 = rec.mark_value_1;
    row.mark_value_2 = rec.mark_value_2;
    row.category = rec.category;
    if (rec.status == read_status::mismatch || rec.status == read_status::cut_short)
        warn("matlist: part " + std::to_string(part_number) +
             (rec.status == read_status::mismatch ? " stops matching at byte " : " stops at the end of the file, byte ") +
             std::to_string(file_offset(place, rec.stop_offset)));
    parts.push_back(row);
}

/* ---- Batches of records ---- */

// A window of text and the records read from it. One side reads the file into it and
// finds its records; the other adds them to the table. With two threads the two sides
// work on two batches in turn, a batch's text staying in place until its records are in.
struct alignas(64) text_batch {  // alone in its cache lines: each side writes its own batch
    std::unique_ptr<char[]> data;  // not cleared: only bytes that a read put there are looked at
    std::size_t capacity = 0;
    std::size_t start = 0;         // where the text begins in data
    std::size_t end = 0;           // bytes of text from there
    std::size_t stop = 0;          // where the reading of records stopped; the rest goes to the next batch
    std::vector<raw_record> records;
    bool has_nul = false;          // the text holds a NUL
    std::uint64_t text_base = 0;   // text offset of data[start]
    std::uint64_t dropped_before = 0;
    std::vector<std::uint64_t> dropped;  // text offsets of the CRs dropped from text_base on
    bool last = false;             // nothing follows: the end of the file, or the reading failed
    bool failed = false;           // a read failed; error tells why
    std::string error;
    std::exception_ptr fault;      // what the reading side threw, to be thrown again by the other
};

// Finds the records of text from pos on; returns where it stopped. Unless at_end (text
// holds the end of the file), a record that comes too near the end of text to be sure
// of is left for a later call with more text.
static std::size_t read_records(std::string_view text, std::size_t pos, bool at_end, std::vector<raw_record>& records) {
    for (;;) {
        // Read in place at the end of the list, and taken back when it does not count.
        raw_record& rec = records.emplace_back();
        read_record_into(text, pos, rec);
        const read_status status = rec.status;
        const std::size_t next = rec.next;
        // Only blanks are left; the next record's lead token would pass over them.
        if (status == read_status::end_of_input || (!at_end && next + reader_lookahead > text.size())) {
            records.pop_back();
            return status == read_status::end_of_input ? next : pos;
        }
        pos = next;
    }
}

// A piece of the file read ahead, as stored: the reading side makes text of it, in
// place. It is read to data[gap], so that what the last batch leaves over can go before
// it and the buffer become the next batch's without the piece being copied.
struct text_piece {
    std::unique_ptr<char[]> data;
    std::size_t capacity = 0;
    std::size_t gap = 0;
    std::size_t size = 0;
    std::vector<std::uint64_t> dropped;
    bool last = false;    // the end of the file: size is 0
    bool failed = false;  // the read failed; error tells why
    std::string error;
};

// Reads the next piece of the file's text, of up to size bytes, into piece after a gap
// of gap bytes.
static void read_piece(dos_text_reader& reader, std::size_t gap, std::size_t size, text_piece& piece) {
    if (size > max_record_text || gap > max_record_text - size) throw std::length_error("record too long");
    if (piece.capacity < gap + size) {
        piece.data.reset(new char[gap + size]);
        piece.capacity = gap + size;
    }
    piece.gap = gap;
    errno = 0;
    long got = dos_read_text_bytes(reader, piece.data.get() + gap - 1, size);
    piece.failed = got < 0;
    piece.error = piece.failed ? std::strerror(errno ? errno : EIO) : "";
    piece.size = got < 0 ? 0 : std::size_t(got);
    piece.last = got <= 0;
}

// Starts batch next where previous (null for the first) stopped: no records yet, and the
// place in the file of the text that previous left unread; returns how much that is.
static std::size_t start_after(const text_batch* previous, text_batch& next) {
    next.records.clear();
    next.dropped.clear();
    next.text_base = next.dropped_before = 0;
    if (!previous) return 0;
    next.text_base = previous->text_base + previous->stop;
    auto kept = std::lower_bound(previous->dropped.begin(), previous->dropped.end(), next.text_base);
    next.dropped_before = previous->dropped_before + std::uint64_t(kept - previous->dropped.begin());
    next.dropped.assign(kept, previous->dropped.end());
    return previous->end - previous->stop;
}

// The text that previous left unread.
static const char* unread_text(const text_batch& previous) {
    return previous.data.get() + previous.start + previous.stop;
}

// Starts batch next with the text that previous (null for the first) left unread, with
// room for at least room more bytes after it; returns the bytes carried over.
static std::size_t carry_into(std::size_t piece_size, const text_batch* previous, text_batch& next, std::size_t room) {
    const std::size_t carried = start_after(previous, next);
    // A record that fills half the window gets a window twice as large.
    std::size_t capacity = std::max({piece_size, smallest_piece, next.capacity});
    while (carried > capacity / 2 || carried + room > capacity) capacity *= 2;
    if (capacity > max_record_text) throw std::length_error("record too long");
    if (capacity > next.capacity) {
        next.data.reset(new char[capacity]);
        next.capacity = capacity;
    }
    if (carried > 0) std::memcpy(next.data.get(), unread_text(*previous), carried);
    next.start = 0;
    next.end = carried;
    return carried;
}

// Finds the records of the batch's text, now whole.
static void read_batch_records(text_batch& next) {
    std::string_view text(next.data.get() + next.start, next.end);
    next.has_nul = std::memchr(text.data(), '\0', text.size()) != nullptr;
    next.stop = read_records(text, 0, next.last, next.records);
}

// Fills batch next with the text that previous (null for the first) left unread and
// the next piece of the file, and finds its records.
static void fill_batch(dos_text_reader& reader, std::size_t piece_size, const text_batch* previous, text_batch& next) {
    const std::size_t carried = carry_into(piece_size, previous, next, smallest_piece);
    errno = 0;
    long got = dos_read_text(reader, next.data.get() + carried, next.capacity - carried, next.dropped);
    if (got < 0) {
        next.failed = next.last = true;
        next.error = std::strerror(errno ? errno : EIO);
        return;
    }
    next.end += std::size_t(got);
    next.last = got == 0;
    read_batch_records(next);
}

// The same with a piece already read, whose buffer the batch takes (giving piece its own)
// where the text left over fits in the gap before it.
static void fill_batch_from(dos_text_reader& reader, text_piece& piece, std::size_t piece_size,
                            const text_batch* previous, text_batch& next) {
    if (piece.failed) {
        next.failed = next.last = true;
        next.error = piece.error;
        return;
    }
    piece.dropped.clear();
    char* text = nullptr;
    const std::size_t length =
        dos_text_of_bytes(reader, piece.data.get() + piece.gap - 1, long(piece.size), piece.dropped, text);
    const std::size_t at = std::size_t(text - piece.data.get());
    const std::size_t left = previous ? previous->end - previous->stop : 0;
    if (left <= at) {
        start_after(previous, next);
        std::swap(next.data, piece.data);
        std::swap(next.capacity, piece.capacity);
        next.start = at - left;
        if (left > 0) std::memcpy(next.data.get() + next.start, unread_text(*previous), left);
        next.end = left;
    } else {
        const std::size_t carried = carry_into(piece_size, previous, next, length);
        if (length > 0) std::memcpy(next.data.get() + carried, piece.data.get() + at, length);
    }
    next.end += length;
    next.dropped.insert(next.dropped.end(), piece.dropped.begin(), piece.dropped.end());
    next.last = reader.ended;
    read_batch_records(next);
}

static void add_batch(const text_batch& batch) {
    text_place place;
    place.text_base = batch.text_base;
    place.dropped_before = batch.dropped_before;
    place.dropped = &batch.dropped;
    std::string_view text(batch.data.get() + batch.start, batch.end);
    for (const raw_record& rec : batch.records) add_part(text, rec, batch.has_nul, place);
}

void load_parts_from_text(std::string_view text) {
    clear_parts();
    if (text.size() > max_record_text) throw std::length_error("text too long");
    reserve_rows_in(parts, expected_rows(text));
    const bool has_nul = text.find('\0') != std::string_view::npos;
    std::vector<raw_record> records;
    read_records(text, 0, true, records);
    for (const raw_record& rec : records) add_part(text, rec, has_nul, text_place{});
    flush_warnings();
}

// Room for the rows of the whole file, judged from the text its first rows took.
static void reserve_rows(std::uint64_t file_size, std::uint64_t text_read) {
    if (parts.empty() || text_read == 0) return;
    std::uint64_t rows = file_size / text_read * parts.size() + file_size % text_read * parts.size() / text_read;
    rows += rows / 32 + 64;
    reserve_rows_in(parts, std::size_t(std::min<std::uint64_t>(rows, file_size / shortest_record + 1)));
}

/* ---- Reading the file ---- */

// With two threads the work is shared out so that neither side waits for the other:
// the reading side finds the records of batch after batch, the loading side adds them
// to the table and, meanwhile, reads the file's next piece of text for the reading side.

// The two batches, the piece read ahead and the count of each side's work, shared
// between the threads.
struct batch_pair {
    text_batch batch[2];
    text_piece piece;          // the loading side's while not piece_ready
    alignas(64) std::mutex lock;
    std::condition_variable changed;
    std::uint64_t filled = 0;  // batches filled by the reading side
    std::uint64_t added = 0;   // batches added to the table
    bool piece_ready = false;  // piece holds the next piece of text, for the reading side
    std::size_t carried = 0;   // the text the last batch filled left for the next one: a
                               // piece is at least as long, so that a long record is read
                               // in pieces that grow with it
    bool reading_done = false; // the reading side has stopped and takes no more pieces
    bool quit = false;         // the loading side has stopped: the reading side stops too
};

// The reading side in a thread of its own: batch k goes into place k % 2 once batch
// k - 2, which held it, has been added, with the piece the loading side read ahead.
static void read_batches(dos_text_reader& reader, std::size_t piece_size, batch_pair& pair) {
    text_piece taken;
    for (std::uint64_t k = 0;; ++k) {
        {
            std::unique_lock<std::mutex> hold(pair.lock);
            pair.changed.wait(hold, [&] { return pair.quit || (pair.added + 1 >= k && pair.piece_ready); });
            if (pair.quit) break;
            std::swap(taken, pair.piece);
            pair.piece_ready = false;
        }
        pair.changed.notify_all();
        text_batch& next = pair.batch[k % 2];
        try {
            fill_batch_from(reader, taken, piece_size, k == 0 ? nullptr : &pair.batch[(k + 1) % 2], next);
        } catch (...) {
            next.fault = std::current_exception();
            next.failed = next.last = true;
        }
        bool last = next.last;
        {
            std::lock_guard<std::mutex> hold(pair.lock);
            pair.filled = k + 1;
            pair.carried = next.failed ? 0 : next.end - next.stop;
        }
        pair.changed.notify_all();
        if (last) break;
    }
    {
        std::lock_guard<std::mutex> hold(pair.lock);
        pair.reading_done = true;
    }
    pair.changed.notify_all();
}

// The loading side's reading ahead: once the reading side has taken the last piece,
// the next one; nothing after the end of the text or once the reading side has stopped.
static void read_ahead(dos_text_reader& reader, std::size_t piece_size, batch_pair& pair, bool& text_ended) {
    if (text_ended) return;
    std::size_t size, gap;
    {
        std::unique_lock<std::mutex> hold(pair.lock);
        pair.changed.wait(hold, [&] { return !pair.piece_ready || pair.reading_done; });
        if (pair.reading_done) return;
        size = std::max(piece_size, pair.carried);
        gap = std::max(piece_gap, 2 * pair.carried + 1);
    }
    // The piece is this side's until it is marked ready.
    read_piece(reader, gap, size, pair.piece);
    text_ended = pair.piece.last;
    {
        std::lock_guard<std::mutex> hold(pair.lock);
        pair.piece_ready = true;
    }
    pair.changed.notify_all();
}

// Adds batch after batch as the reading side fills them; false (with the reason) when
// a read failed.
static bool load_batches(dos_text_reader& reader, std::size_t piece_size, bool two_threads, std::string& error) {
    batch_pair pair;
    std::thread reading;
    // The reading thread is stopped and joined on every way out, also when adding a
    // batch throws (out of memory).
    struct stopper {
        batch_pair& pair;
        std::thread& reading;
        ~stopper() {
            if (!reading.joinable()) return;
            {
                std::lock_guard<std::mutex> hold(pair.lock);
                pair.quit = true;
            }
            pair.changed.notify_all();
            reading.join();
        }
    } stop_on_return{pair, reading};
    bool text_ended = false;
    if (two_threads) {
        read_ahead(reader, piece_size, pair, text_ended);
        reading = std::thread(read_batches, std::ref(reader), piece_size, std::ref(pair));
    }
    for (std::uint64_t k = 0;; ++k) {
        text_batch& batch = pair.batch[k % 2];
        if (two_threads) {
            // The piece after the one being looked at now is read while it is.
            read_ahead(reader, piece_size, pair, text_ended);
            std::unique_lock<std::mutex> hold(pair.lock);
            pair.changed.wait(hold, [&] { return pair.filled > k; });
        } else {
            fill_batch(reader, piece_size, k == 0 ? nullptr : &pair.batch[(k + 1) % 2], batch);
        }
        if (batch.fault) std::rethrow_exception(batch.fault);
        if (batch.failed) {
            error = batch.error;
            return false;
        }
        add_batch(batch);
        if (k == 0 && !batch.last) reserve_rows(reader.file_size, batch.text_base + batch.stop);
        if (batch.last) return true;
        if (two_threads) {
            {
                std::lock_guard<std::mutex> hold(pair.lock);
                pair.added = k + 1;
            }
            pair.changed.notify_all();
        }
    }
}

bool load_parts_file(const std::string& name, std::size_t piece_size, bool two_threads, std::string& error) {
    clear_parts();
    dos_text_reader reader;
    if (!dos_open_text(name, reader, error)) return false;
    // Closed on every way out, also when a break ends the program from inside a read.
    struct closer {
        dos_text_reader& reader;
        ~closer() { dos_close_text(reader); }
    } close_on_return{reader};
    // A second thread only pays where the file is more than one piece.
    if (!load_batches(reader, piece_size, two_threads && reader.file_size > piece_size, error)) {
        clear_parts();
        return false;
    }
    flush_warnings();
    return true;
}

bool load_parts(std::string& error) { return load_parts_file("parts.txt", load_piece_size, two_processors(), error); }
