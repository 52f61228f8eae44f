// The floor under matlist's time: the least that any program making the two lists
// from parts.txt has to do. It reads parts.txt of the current directory whole, splits
// it into pieces at the vertical bars and the line ends (CR LF or LF), and writes as
// many bytes as it is told to quant.in and mark.in, taken from the file's text, each
// file as matlist writes it: under a temporary name beside it, forced onto the
// disk when it replaces a file, then renamed into place.
//   bench_matlist_floor QUANT_BYTES MARK_BYTES
// Plain POSIX calls throughout, so that nothing of matlist's own is measured.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

constexpr std::size_t write_piece = 1 << 16;

static void die(const char* what) {
    std::fprintf(stderr, "bench_matlist_floor: %s: %s\n", what, std::strerror(errno));
    std::exit(2);
}

// The whole file in memory that is not cleared first.
static char* read_whole(const char* name, std::size_t& size) {
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) die(name);
    struct stat st {};
    if (fstat(fd, &st) != 0) die(name);
    size = std::size_t(st.st_size);
    char* data = static_cast<char*>(std::malloc(size + 1));
    if (!data) die("out of memory");
    std::size_t got = 0;
    while (got < size) {
        ssize_t r = read(fd, data + got, size - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) die(name);
        if (r == 0) break;
        got += std::size_t(r);
    }
    size = got;
    close(fd);
    return data;
}

// Splits the text into pieces at the bars and the line ends (the CR of a CR LF belongs
// to no piece); returns the number of pieces and adds up their lengths into total, so
// that nothing of the split can be left out by the compiler.
static std::size_t split(const char* data, std::size_t size, std::size_t& total) {
    std::size_t pieces = 0, start = 0;
    total = 0;
    for (std::size_t i = 0; i < size; ++i) {
        char c = data[i];
        if (c == '|' || c == '\n') {
            std::size_t end = c == '\n' && i > start && data[i - 1] == '\r' ? i - 1 : i;
            total += end - start;
            ++pieces;
            start = i + 1;
        }
    }
    if (start < size) total += size - start, ++pieces;
    return pieces;
}

// Writes `bytes` bytes of the file's text, from `next` on (round again at its end), to
// `name` in pieces of 64 KB, as matlist replaces a file. The file is left closed under
// its temporary name; `temp` tells it.
static void write_bytes(const char* name, std::size_t bytes, const char* data, std::size_t size, std::size_t& next,
                        std::string& temp) {
    std::string tmpl = std::string(".floor-") + name + "-XXXXXX";
    std::vector<char> path(tmpl.begin(), tmpl.end());
    path.push_back('\0');
    int fd = mkstemp(path.data());
    if (fd < 0) die(name);
    temp = path.data();
    std::vector<char> buffer(write_piece, 'x');
    for (std::size_t left = bytes; left > 0;) {
        std::size_t n = std::min(left, write_piece);
        for (std::size_t at = 0; at < n && size > 0;) {
            std::size_t k = std::min(n - at, size - next);
            std::memcpy(buffer.data() + at, data + next, k);
            at += k;
            next = next + k == size ? 0 : next + k;
        }
        for (std::size_t at = 0; at < n;) {
            ssize_t w = write(fd, buffer.data() + at, n - at);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) die(name);
            at += std::size_t(w);
        }
        left -= n;
    }
    // As matlist does: forced onto the disk only when it replaces a file.
    struct stat st {};
    if (lstat(name, &st) == 0 && fsync(fd) != 0) die(name);
    if (close(fd) != 0) die(name);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_matlist_floor QUANT_BYTES MARK_BYTES\n");
        return 1;
    }
    const std::size_t quant_bytes = std::strtoull(argv[1], nullptr, 10), mark_bytes = std::strtoull(argv[2], nullptr, 10);
    std::size_t size = 0;
    char* data = read_whole("parts.txt", size);
    std::size_t total = 0;
    const std::size_t pieces = split(data, size, total);
    std::size_t next = 0;
    std::string quant_temp, mark_temp;
    // Both written before either is renamed, as matlist does.
    write_bytes("quant.in", quant_bytes, data, size, next, quant_temp);
    write_bytes("mark.in", mark_bytes, data, size, next, mark_temp);
    if (std::rename(quant_temp.c_str(), "quant.in") != 0) die("quant.in");
    if (std::rename(mark_temp.c_str(), "mark.in") != 0) die("mark.in");
    std::free(data);
    // Standard output is the benchmark's bin: the split's count keeps the split alive.
    std::printf("%zu pieces, %zu bytes\n", pieces, total);
    return 0;
}
