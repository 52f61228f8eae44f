// Copying a file's bytes from a reader into a replacement: between two host files by the
// system's own copy, else through the caller's buffer.
#include "dos_internal.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

static dos_copy_result write_failed(dos_replace& to, int err) {
    if (!to.failed) {
        to.failed = true;
        to.error = std::strerror(err);
    }
    return dos_copy_result::write_failed;
}

// Copies by the system's own copy for as long as it takes it; done when the end of the
// source was reached, else the buffer copies the rest. Whatever the system's copy
// refuses (two file systems it cannot copy between, files it cannot copy, or a failing
// disk) is left to the buffer, whose reads and writes tell which side failed.
static dos_copy_result system_copy(dos_reader& from, dos_replace& to, std::size_t piece, bool& done) {
    done = false;
    // Bytes the reader has read ahead go first, and whatever the stream holds is written
    // before the system writes beside it.
    if (from.buffer_pos < from.buffer_len) {
        if (!dos_replace_write(to, from.stream_buffer + from.buffer_pos, from.buffer_len - from.buffer_pos))
            return dos_copy_result::write_failed;
        from.buffer_pos = from.buffer_len;
    }
    if (std::fflush(to.file) != 0) return write_failed(to, errno ? errno : EIO);
    const int out_fd = fileno(to.file);
    // What is left of the file as it stands now, so that a piece is asked for no more
    // than it holds (and the write fault of the tests counts the bytes truly written).
    struct stat st {};
    const off_t at = lseek(from.fd, 0, SEEK_CUR);
    std::uint64_t left = fstat(from.fd, &st) == 0 && at >= 0 && st.st_size > at ? std::uint64_t(st.st_size - at) : 0;
    for (;;) {
        dos_poll_break();
        const std::size_t want = left > 0 && left < piece ? static_cast<std::size_t>(left) : piece;
        if (dos_fault_strikes(dos_fault::read)) {
            from.read_error = true;
            return dos_copy_result::read_failed;
        }
        if (left > 0 && dos_fault_strikes(dos_fault::write, want)) return write_failed(to, ENOSPC);
        const ssize_t n = copy_file_range(from.fd, nullptr, out_fd, nullptr, want, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return dos_copy_result::copied;
        if (n == 0) {
            from.at_end = true;
            done = true;
            return dos_copy_result::copied;
        }
        to.written += static_cast<std::uint64_t>(n);
        left = static_cast<std::uint64_t>(n) < left ? left - static_cast<std::uint64_t>(n) : 0;
    }
}

dos_copy_result dos_copy_rest(dos_reader& from, dos_replace& to, void* buffer, std::size_t buffer_size) {
    if (!from.open) return dos_copy_result::read_failed;
    if (to.failed || !to.file) return dos_copy_result::write_failed;
    if (!from.from_image && from.fd >= 0 && !from.read_error && !from.at_end) {
        bool done = false;
        // As much at a time as the buffer holds, so that a break is noticed between pieces.
        const dos_copy_result result = system_copy(from, to, buffer_size, done);
        if (result != dos_copy_result::copied || done) return result;
    }
    for (;;) {
        const long got = dos_read(from, buffer, buffer_size);
        if (got == 0) return dos_copy_result::copied;
        if (got < 0) return dos_copy_result::read_failed;
        if (!dos_replace_write(to, buffer, static_cast<std::size_t>(got))) return dos_copy_result::write_failed;
    }
}
