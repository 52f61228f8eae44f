// Reading files: binary reads through the reader's own buffer (or from an image file's
// contents), and whole DOS text files (CR LF one line end, Ctrl-Z the end of the file).
#include "dos_internal.h"
#include "fat_image.h"

#include <algorithm>
#include <cerrno>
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
    while (in < end) {
        const char* next = static_cast<const char*>(std::memchr(in, '\r', static_cast<std::size_t>(end - in)));
        if (!next) next = end;
        std::size_t run = static_cast<std::size_t>(next - in);
        if (out != in) std::memmove(out, in, run);
        out += run;
        in = next;
        if (in < end) {  // at a CR: drop it when a LF follows
            if (in + 1 < end && in[1] == '\n') {
                ++in;
            } else {
                *out++ = '\r';
                ++in;
            }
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

// Opens a host file for reading; only a regular file opens. The open itself never waits
// (a named pipe with no writer would hold the program for ever); false with the reason.
static std::FILE* open_regular(const std::string& host, std::string& error) {
    int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    int reason = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? EINVAL : 0;
    std::FILE* f = nullptr;
    if (reason == 0) {
        // A regular file's reads never wait, so O_NONBLOCK may stay: it changes nothing.
        f = fdopen(fd, "rb");
        if (!f) reason = errno;
    }
    if (!f) {
        close(fd);
        error = std::strerror(reason);
    }
    return f;
}

bool dos_open_read(const std::string& name, dos_reader& reader, std::string& error) {
    dos_close_read(reader);
    dos_location where;
    if (!dos_locate(name, where, error)) return false;
    if (dos_fault_strikes(dos_fault::open_read)) {
        error = std::strerror(EIO);
        return false;
    }
    if (where.on_image) {
        if (!fat_read_file(where.image, where.parts, reader.image_data, error)) return false;
        reader.from_image = true;
        reader.image_pos = 0;
        reader.open = true;
        return true;
    }
    std::FILE* f = open_regular(where.host, error);
    if (!f) return false;
    // Reads are buffered here, not by the stream: a 256-byte copy loop then costs one
    // copy out of the buffer a call, without the stream's locking and layers.
    reader.stream_buffer = new char[read_buffer_size];
    reader.file = f;
    reader.open = true;
    return true;
}

long dos_read(dos_reader& reader, void* buffer, std::size_t size) {
    dos_poll_break();
    if (!reader.open) return -1;
    if (dos_fault_strikes(dos_fault::read)) return -1;
    if (reader.from_image) {
        std::size_t left = reader.image_data.size() - reader.image_pos;
        std::size_t n = size < left ? size : left;
        std::memcpy(buffer, reader.image_data.data() + reader.image_pos, n);
        reader.image_pos += n;
        return static_cast<long>(n);
    }
    // After a read error every later read fails too, rather than look like the end.
    if (reader.read_error) return -1;
    if (reader.at_end) return 0;
    char* out = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < size) {
        if (reader.buffer_pos == reader.buffer_len) {
            ssize_t r;
            do r = ::read(fileno(reader.file), reader.stream_buffer, read_buffer_size);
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
    if (reader.file) std::fclose(reader.file);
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
    bytes.resize(capacity);
    std::size_t used = 0;
    for (;;) {
        dos_poll_break();
        if (used == capacity) {
            capacity = capacity * 2;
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

bool dos_read_text_file(const std::string& name, std::string& text, std::string& error) {
    dos_location where;
    if (!dos_locate(name, where, error)) return false;
    if (dos_fault_strikes(dos_fault::open_read)) {
        error = std::strerror(EIO);
        return false;
    }
    std::string bytes;
    if (where.on_image) {
        if (!fat_read_file(where.image, where.parts, bytes, error)) return false;
        dos_poll_break();
        if (dos_fault_strikes(dos_fault::read)) {
            error = std::strerror(EIO);
            return false;
        }
    } else {
        // Closed on every way out, also when a break handler ends the program from
        // inside the read (the tests' console ends it by an exception).
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(open_regular(where.host, error), std::fclose);
        if (!f) return false;
        // Large reads straight into the text: the stream's own buffer would only add a copy.
        std::setvbuf(f.get(), nullptr, _IONBF, 0);
        if (!read_all(f.get(), bytes, error)) return false;
    }
    bytes.resize(translate_in_place(bytes.data(), bytes.size()));
    text = std::move(bytes);
    return true;
}
