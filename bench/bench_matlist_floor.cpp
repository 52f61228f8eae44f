// The floor under matlist's time: the least that any program making the two lists
// from parts.txt has to do. It reads parts.txt of the current directory whole, splits
// it into pieces at the vertical bars and the line ends (CR LF or LF), and writes as
// many bytes as it is told to quant.in and mark.in, taken from the file's text, the
// two files replaced as matlist replaces them: each under a locked temporary name
// beside it, both forced onto the disk, both final names checked (immutable and
// append-only flags), a second name linked to the old quant.in, both renamed into
// place, the second name removed and the folder forced onto the disk.
//   bench_matlist_floor QUANT_BYTES MARK_BYTES
// Plain POSIX calls throughout, so that nothing of matlist's own is measured.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

constexpr std::size_t write_piece = 1 << 16;
constexpr std::size_t writeback_piece = 4 << 20;

static void die(const char* what) {
    std::fprintf(stderr, "bench_matlist_floor: %s: %s\n", what, std::strerror(errno));
    std::exit(2);
}

// The whole file in memory that is not cleared first, read whole.
static char* read_whole(const char* name, std::size_t& size) {
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) die(name);
    struct stat st {};
    if (fstat(fd, &st) != 0) die(name);
    size = std::size_t(st.st_size);
    // On a page boundary: the system copies a read to an address that is not aligned
    // several times slower.
    char* data = static_cast<char*>(std::aligned_alloc(4096, (size + 4096) / 4096 * 4096));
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
// a new locked temporary beside `name` in pieces of 64 KB, forced onto the disk. The
// file is left closed under its temporary name (`temp`), its lock held (`lock`).
static void write_bytes(const char* name, std::size_t bytes, const char* data, std::size_t size, std::size_t& next,
                        std::string& temp, int& lock) {
    std::string tmpl = std::string(".floor-") + name + "-XXXXXX";
    std::vector<char> path(tmpl.begin(), tmpl.end());
    path.push_back('\0');
    int fd = mkstemp(path.data());
    if (fd < 0) die(name);
    temp = path.data();
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) die(name);
    lock = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lock < 0) die(name);
    struct stat old {};
    if (lstat(name, &old) == 0) fchmod(fd, old.st_mode & 07777);
    std::vector<char> buffer(write_piece, 'x');
    std::size_t written = 0, written_back = 0;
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
        // As matlist does: the disk gets each 4 MB as soon as they are written.
        written += n;
        if (written - written_back >= writeback_piece) {
            sync_file_range(fd, off_t(written_back), off_t(written - written_back), SYNC_FILE_RANGE_WRITE);
            written_back = written;
        }
    }
    if (fsync(fd) != 0) die(name);
    if (close(fd) != 0) die(name);
}

// Whether the immutable or append-only flag stands on the file or folder at path.
static bool flags_refuse(const char* path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool refuse = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
    close(fd);
    return refuse;
}

// Whether the entry at name can be renamed over.
static void check_replaceable(const char* name) {
    struct stat st {}, dir {};
    if (lstat(name, &st) != 0) return;
    if (S_ISDIR(st.st_mode) || stat(".", &dir) != 0) die(name);
    if ((S_ISREG(st.st_mode) && flags_refuse(name)) || flags_refuse(".")) die(name);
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
    int quant_lock = -1, mark_lock = -1;
    // Both written and forced to disk before either is renamed, as matlist does.
    write_bytes("quant.in", quant_bytes, data, size, next, quant_temp, quant_lock);
    write_bytes("mark.in", mark_bytes, data, size, next, mark_temp, mark_lock);
    check_replaceable("quant.in");
    check_replaceable("mark.in");
    // A second name of the old quant.in, locked, so that it could be put back were the
    // second rename to fail.
    std::string kept;
    int kept_lock = open("quant.in", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (kept_lock >= 0) {
        if (flock(kept_lock, LOCK_EX | LOCK_NB) != 0) die("quant.in");
        kept = ".floor-quant.in-old";
        unlink(kept.c_str());
        if (link("quant.in", kept.c_str()) != 0) die("quant.in");
    }
    if (std::rename(quant_temp.c_str(), "quant.in") != 0) die("quant.in");
    close(quant_lock);
    if (std::rename(mark_temp.c_str(), "mark.in") != 0) die("mark.in");
    close(mark_lock);
    if (!kept.empty()) unlink(kept.c_str());
    if (kept_lock >= 0) close(kept_lock);
    int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0) die(".");
    close(dir);
    std::free(data);
    // Standard output is the benchmark's bin: the split's count keeps the split alive.
    std::printf("%zu pieces, %zu bytes\n", pieces, total);
    return 0;
}
