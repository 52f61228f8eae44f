// Reading files: binary reads through the reader's own buffer (or from an image file's
// contents), and whole DOS text files (CR LF one line end, Ctrl-Z the end of the file).
#include "dos_internal.h"
#include "fat_image.h"

#include <algorithm>
#include <cerrno>
#include <bit>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

constexpr char ctrl_z = 26;
// A binary reader's buffer: small reads (a 256-byte copy loop) come from it; 32 KB
// measured fastest (larger ones fall out of the processor's cache).
constexpr std::size_t read_buffer_size = 1 << 15;
// A text file is read in pieces of this size, so that a break is noticed between them.
constexpr std::size_t text_read_piece = 8 << 20;

/* ---- Text translation ---- */

// Translates the bytes of s[0, size) in place and returns the new size: the text ends at
// the first Ctrl-Z, and every CR that a LF follows goes (a lone CR is kept).
static std::size_t translate_in_place(char* s, std::size_t size) {
    if (const void* z = std::memchr(s, ctrl_z, size)) size = static_cast<std::size_t>(static_cast<const char*>(z) - s);
    char* cr = static_cast<char*>(std::memchr(s, '\r', size));
    if (!cr) return size;
    char* out = cr;
    const char* in = cr;
    const char* end = s + size;
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull, crs = ones * '\r';
    while (in < end) {
        // Eight bytes at a time while no CR is among them: lines are short, and a search
        // and a move for each line would cost more than the copy. The word is loaded
        // before it is stored, and out never passes in, so no byte is lost. The bytes
        // before a CR go on from the word already loaded.
        while (end - in >= 8) {
            std::uint64_t w;
            std::memcpy(&w, in, 8);
            const std::uint64_t x = w ^ crs;  // a zero byte where a CR stands
            const std::uint64_t found = (x - ones) & ~x & highs;
            if (found) {
                // The lowest flagged byte is a CR (flags above it may be false ones);
                // where the lowest byte comes first in memory, the bytes before it are
                // those below it.
                if constexpr (std::endian::native == std::endian::little) {
                    const int before = std::countr_zero(found) / 8;
                    for (int k = 0; k < before; ++k, w >>= 8) *out++ = char(w & 0xFF);
                    in += before;
                }
                break;
            }
            std::memcpy(out, &w, 8);
            in += 8;
            out += 8;
        }
        if (in == end) break;
        if (*in != '\r') {
            *out++ = *in++;
        } else if (in + 1 < end && in[1] == '\n') {  // a CR that a LF follows goes
            ++in;
        } else {
            *out++ = *in++;
        }
    }
    return static_cast<std::size_t>(out - s);
}

std::string dos_text_from_bytes(std::string_view bytes) {
    std::string text(bytes);
    text.resize(translate_in_place(text.data(), text.size()));
    return text;
}

/* ---- Binary reads ---- */

// fd when it is open on a regular file; else -1 with the reason, fd closed.
static int regular_fd(int fd, std::string& error) {
    struct stat st {};
    int reason = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? EINVAL : 0;
    if (reason != 0) {
        close(fd);
        error = std::strerror(reason);
        return -1;
    }
    return fd;
}

// Opens a host file for reading and gives its descriptor; only a regular file opens.
// The open itself never waits (a named pipe with no writer would hold the program for
// ever); -1 with the reason. A regular file's reads never wait, so O_NONBLOCK may stay:
// it changes nothing.
// A name of a drive (root set) is opened beneath the drive's root, through no link that
// leads out of the disk.
static int open_regular_fd(const std::string& host, const std::string& root, const std::string& rel,
                           std::string& error) {
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    int fd = root.empty() ? open(host.c_str(), flags) : dos_open_beneath(root, rel, flags, 0, dos_links::inside);
    if (fd < 0) {
        error = errno == EXDEV && !root.empty() ? dos_link_out_reason : std::strerror(errno);
        return -1;
    }
    return regular_fd(fd, error);
}

// The same, as a stream; nullptr with the reason.
static std::FILE* open_regular(const dos_location& where, std::string& error) {
    int fd = open_regular_fd(where.host, where.root, where.rel, error);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        error = std::strerror(errno);
        close(fd);
    }
    return f;
}

static bool open_read(const std::string& name, dos_reader& reader, std::string& error) {
    dos_close_read(reader);
    // The buffer first, so that nothing is open when there is no memory for it.
    dos_memory_point();
    std::unique_ptr<char[]> buffer(new char[read_buffer_size]);
    // A name that opens as it is given needs no resolution (the usual case: a file found
    // by a search, under the name the search gave); else it is resolved, letter case and all.
    std::string exact, exact_root, exact_rel;
    const bool direct = dos_exact_host(name, exact, &exact_root, &exact_rel);
    dos_location where;
    if (!direct && !dos_locate_to_read(name, where, error)) return false;
    if (dos_fault_strikes(dos_fault::open_read)) {
        error = std::strerror(EIO);
        return false;
    }
    int fd = -1;
    // A drive found to hold an image at the last open is resolved first: a direct open
    // beneath an image's path could only fail. The hint is only a hint: resolution tells.
    thread_local std::string image_drive;
    const bool image_likely = direct && !exact_root.empty() && exact_root == image_drive;
    if (direct && !image_likely) {
        // A link out of the disk is refused as it stands; any other failure (another
        // letter case) is the resolution's to tell.
        std::string reason;
        fd = open_regular_fd(exact, exact_root, exact_rel, reason);
        if (fd < 0 && reason == dos_link_out_reason) {
            error = reason;
            return false;
        }
    }
    if (fd < 0) {
        if (direct && !dos_locate_to_read(name, where, error)) return false;
        if (where.on_image) {
            image_drive = where.image;
            dos_memory_point();
            // Resolution has just looked at the image: that look tells whether the disk
            // kept is still the one there.
            reader.image_file = fat_open_file(where.image, where.parts, error, where.root_known ? &where.root_stat : nullptr);
            if (!reader.image_file) return false;
            reader.from_image = true;
            reader.open = true;
            return true;
        }
        if (image_likely) image_drive.clear();
        fd = open_regular_fd(where.host, where.root, where.rel, error);
        if (fd < 0) return false;
    }
    // Reads are buffered here, with no stream: a 256-byte copy loop then costs one copy
    // out of the buffer a call, without a stream's locking and layers.
    reader.stream_buffer = buffer.release();
    reader.fd = fd;
    reader.open = true;
    return true;
}

bool dos_open_read(const std::string& name, dos_reader& reader, std::string& error) {
    try {
        return open_read(name, reader, error);
    } catch (const std::bad_alloc&) {
        dos_close_read(reader);
        return dos_out_of_memory(error);
    }
}

long dos_read(dos_reader& reader, void* buffer, std::size_t size) {
    dos_poll_break();
    if (!reader.open) return -1;
    if (dos_fault_strikes(dos_fault::read)) return -1;
    if (reader.from_image) {
        // Straight from the image's clusters into the caller's buffer.
        if (reader.read_error) return -1;
        std::string ignored;
        const long got = fat_read_piece(*reader.image_file, buffer, size, ignored);
        if (got < 0) reader.read_error = true;
        return got;
    }
    // After a read error every later read fails too, rather than look like the end.
    if (reader.read_error) return -1;
    if (reader.at_end) return 0;
    char* out = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < size) {
        if (reader.buffer_pos == reader.buffer_len && size - got >= read_buffer_size) {
            // A large read goes straight to the caller: the buffer would only add a copy.
            ssize_t r;
            do r = ::read(reader.fd, out + got, size - got);
            while (r < 0 && errno == EINTR);
            if (r < 0) {
                reader.read_error = true;
                return got > 0 ? static_cast<long>(got) : -1;
            }
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
            continue;
        }
        if (reader.buffer_pos == reader.buffer_len) {
            ssize_t r;
            do r = ::read(reader.fd, reader.stream_buffer, read_buffer_size);
            while (r < 0 && errno == EINTR);
            if (r < 0) {
                reader.read_error = true;
                return got > 0 ? static_cast<long>(got) : -1;
            }
            if (r == 0) {  // the end of the file: later reads give 0 without asking again
                reader.at_end = true;
                break;
            }
            reader.buffer_pos = 0;
            reader.buffer_len = static_cast<std::size_t>(r);
        }
        std::size_t n = std::min(reader.buffer_len - reader.buffer_pos, size - got);
        std::memcpy(out + got, reader.stream_buffer + reader.buffer_pos, n);
        reader.buffer_pos += n;
        got += n;
    }
    return static_cast<long>(got);
}

void dos_close_read(dos_reader& reader) {
    if (reader.fd >= 0) close(reader.fd);
    delete[] reader.stream_buffer;
    reader = dos_reader{};
}

/* ---- Whole text files ---- */

// Reads every byte of a host file into bytes, a piece at a time with a break check
// before each; false with the reason on a read error.
static bool read_all(std::FILE* f, std::string& bytes, std::string& error) {
    struct stat st {};
    std::size_t expected = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
    bytes.clear();
    // Room for the whole file and one byte more, so its end is seen without growing.
    std::size_t capacity = expected + 1;
    dos_memory_point();
    bytes.resize(capacity);
    std::size_t used = 0;
    for (;;) {
        dos_poll_break();
        if (used == capacity) {
            capacity = capacity * 2;
            dos_memory_point();
            bytes.resize(capacity);
        }
        std::size_t want = std::min(capacity - used, text_read_piece);
        if (dos_fault_strikes(dos_fault::read)) {
            error = std::strerror(EIO);
            return false;
        }
        std::size_t n = std::fread(bytes.data() + used, 1, want, f);
        used += n;
        if (n < want) {
            if (std::ferror(f)) {
                error = std::strerror(errno ? errno : EIO);
                return false;
            }
            break;
        }
    }
    bytes.resize(used);
    return true;
}

static bool read_text_file(const std::string& name, std::string& text, std::string& error) {
    dos_location where;
    if (!dos_locate_to_read(name, where, error)) return false;
    if (dos_fault_strikes(dos_fault::open_read)) {
        error = std::strerror(EIO);
        return false;
    }
    std::string bytes;
    if (where.on_image) {
        dos_memory_point();
        if (!fat_read_file(where.image, where.parts, bytes, error)) return false;
        dos_poll_break();
        if (dos_fault_strikes(dos_fault::read)) {
            error = std::strerror(EIO);
            return false;
        }
    } else {
        // Closed on every way out, also when a break handler ends the program from
        // inside the read (the tests' console ends it by an exception).
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(open_regular(where, error), std::fclose);
        if (!f) return false;
        // Large reads straight into the text: the stream's own buffer would only add a copy.
        std::setvbuf(f.get(), nullptr, _IONBF, 0);
        if (!read_all(f.get(), bytes, error)) return false;
    }
    bytes.resize(translate_in_place(bytes.data(), bytes.size()));
    text = std::move(bytes);
    return true;
}

bool dos_read_text_file(const std::string& name, std::string& text, std::string& error) {
    try {
        return read_text_file(name, text, error);
    } catch (const std::bad_alloc&) {
        return dos_out_of_memory(error);
    }
}

/* ---- Text files a piece at a time ---- */

bool dos_open_text_again(const dos_text_reader& open_reader, std::uint64_t offset, dos_text_reader& again) {
    dos_close_text(again);
    const dos_reader& from = open_reader.reader;
    if (!from.open || from.from_image || from.fd < 0) return false;
    // Opened through the descriptor, not the name, so that it is the same file even if
    // another has taken its name since; its own place in the file, not the first one's.
    const std::string path = "/proc/self/fd/" + std::to_string(from.fd);
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat a {}, b {};
    if (fstat(fd, &a) != 0 || fstat(from.fd, &b) != 0 || a.st_dev != b.st_dev || a.st_ino != b.st_ino ||
        lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        close(fd);
        return false;
    }
    again.reader.stream_buffer = new (std::nothrow) char[read_buffer_size];
    if (!again.reader.stream_buffer) {
        close(fd);
        return false;
    }
    again.reader.fd = fd;
    again.reader.open = true;
    again.file_size = open_reader.file_size;
    again.text_pos = offset;
    return true;
}

bool dos_open_text(const std::string& name, dos_text_reader& reader, std::string& error) {
    dos_close_text(reader);
    if (!dos_open_read(name, reader.reader, error)) return false;
    struct stat st {};
    if (reader.reader.from_image)
        reader.file_size = fat_file_size(*reader.reader.image_file);
    else if (fstat(reader.reader.fd, &st) == 0)
        reader.file_size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

long dos_read_text(dos_text_reader& reader, char* buffer, std::size_t size) {
    if (size == 0 || !reader.reader.open) return -1;
    if (reader.ended) return 0;
    long got = dos_read(reader.reader, buffer, size);
    if (got < 0) return -1;
    if (got == 0) reader.ended = true;
    if (const void* z = std::memchr(buffer, ctrl_z, static_cast<std::size_t>(got))) {
        got = static_cast<const char*>(z) - buffer;
        reader.ended = true;
    }
    reader.text_pos += static_cast<std::uint64_t>(got);
    return got;
}

void dos_close_text(dos_text_reader& reader) {
    dos_close_read(reader.reader);
    reader = dos_text_reader{};
}
