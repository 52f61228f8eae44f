// Replacing a file by rename: the new contents go to a temporary file beside the final
// name and only take the final name when they are complete (and, where they replace a
// file, on the disk), so that a failure or a break never leaves a half-written file in
// place of a good one.
#include "dos_internal.h"
#include "dos_temporaries.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The writer's stream buffer; 32 KB measured fastest for a 256-byte copy loop.
constexpr std::size_t write_buffer_size = 1 << 15;
// Text is turned into CR LF lines through a staging piece of this size.
constexpr std::size_t text_piece = 1 << 16;
// Temporary names begin with a dot, so that no search for ordinary files sees them.
static const char* const temp_template = ".talvex-XXXXXX";

static bool replace_fail(dos_replace& out, int err) {
    if (!out.failed) {
        out.failed = true;
        out.error = std::strerror(err);
    }
    return false;
}

// A unique temporary name in host directory dir (created empty); fd is its descriptor.
static bool make_temp(const std::string& dir, std::string& path, int& fd) {
    std::string tmpl = (dir == "/" ? "/" : dir + "/") + temp_template;
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    fd = mkstemp(buf.data());
    if (fd < 0) return false;
    path = buf.data();
    dos_note_temporary(path.c_str());
    return true;
}

// The temporary file at path is gone or has its final name.
static void forget_temp(std::string& path) {
    dos_forget_temporary(path.c_str());
    path.clear();
}

/* ---- Writing ---- */

bool dos_replace_begin(const std::string& name, dos_replace& out, std::string& error) {
    out = dos_replace{};
    dos_location where;
    if (!dos_locate_writable(name, where, error)) return false;
    out.final_path = where.host;
    // A link to a file keeps being a link: the file it names is the one replaced.
    struct stat st {};
    bool exists = stat(out.final_path.c_str(), &st) == 0;
    struct stat lst {};
    if (exists && lstat(out.final_path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode) && S_ISREG(st.st_mode)) {
        if (char* real = realpath(out.final_path.c_str(), nullptr)) {
            out.final_path = real;
            std::free(real);
        }
    }
    // Only a file is replaced: a directory (or anything else) under the name stays.
    if (exists && !S_ISREG(st.st_mode)) {
        error = std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return false;
    }
    if (dos_fault_strikes(dos_fault::open_write)) {
        error = std::strerror(EACCES);
        return false;
    }
    int fd = -1;
    if (!make_temp(dos_host_parent(out.final_path), out.temp_path, fd)) {
        error = std::strerror(errno);
        return false;
    }
    // The replaced file's permissions carry over; a new file gets those of any created
    // file, not mkstemp's 0600.
    if (exists) {
        fchmod(fd, st.st_mode & 07777);
    } else {
        // The mask is read once: the program never changes it, and reading it is a
        // change (two system calls a file).
        static const mode_t mask = [] {
            const mode_t m = umask(0);
            umask(m);
            return m;
        }();
        fchmod(fd, 0666 & ~mask);
    }
    out.file = fdopen(fd, "wb");
    if (!out.file) {
        error = std::strerror(errno);
        close(fd);
        unlink(out.temp_path.c_str());
        forget_temp(out.temp_path);
        return false;
    }
    // The stream's buffer is our own: given none, the C library keeps its small default.
    out.stream_buffer = new char[write_buffer_size];
    std::setvbuf(out.file, out.stream_buffer, _IOFBF, write_buffer_size);
    return true;
}

bool dos_replace_write(dos_replace& out, const void* data, std::size_t size) {
    dos_poll_break();
    if (out.failed || !out.file) return false;
    if (size == 0) return true;
    if (dos_fault_strikes(dos_fault::write, size)) return replace_fail(out, ENOSPC);
    if (fwrite_unlocked(data, 1, size, out.file) != size) return replace_fail(out, errno ? errno : EIO);
    return true;
}

bool dos_replace_write_text(dos_replace& out, std::string_view text) {
    std::string piece;
    piece.reserve(text_piece + 2);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t lf = text.find('\n', at);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        piece.append(text.data() + at, end - at);
        if (lf != std::string_view::npos) piece += "\r\n";
        at = lf == std::string_view::npos ? text.size() : lf + 1;
        if (piece.size() >= text_piece) {
            if (!dos_replace_write(out, piece.data(), piece.size())) return false;
            piece.clear();
        }
    }
    return dos_replace_write(out, piece.data(), piece.size());
}

/* ---- Committing ---- */

// Flushes and closes the temporary file; false (with the reason, and the temporary file
// removed) when any write failed. When a file stands under the final name, the new
// contents are forced onto the disk first, so that not even a power cut between the
// rename and the disk's own flush can leave an empty or partial file in place of the
// good one. A file that replaces nothing needs no such wait: without it, copying many
// small new files (an install) is not held up by one disk flush per file.
static bool replace_finish(dos_replace& out, std::string& error) {
    if (!out.file) {
        error = out.failed ? out.error : "file not open";
        dos_replace_abandon(out);
        return false;
    }
    struct stat st {};
    bool replaces = lstat(out.final_path.c_str(), &st) == 0;
    errno = 0;
    bool ok = !out.failed && std::fflush(out.file) == 0 && (!replaces || fsync(fileno(out.file)) == 0);
    int saved = errno;
    if (std::fclose(out.file) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    out.file = nullptr;
    delete[] out.stream_buffer;
    out.stream_buffer = nullptr;
    if (!ok) {
        error = out.failed ? out.error : std::strerror(saved ? saved : EIO);
        dos_replace_abandon(out);
        return false;
    }
    return true;
}

// A rename that the fault hook may make fail; errno tells why.
static bool checked_rename(const std::string& from, const std::string& to) {
    if (dos_fault_strikes(dos_fault::rename)) {
        errno = EIO;
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

static bool commit_fail(dos_replace& out, std::string& error, int err) {
    error = std::strerror(err ? err : EIO);
    dos_replace_abandon(out);
    return false;
}

// Pre: the temporary file is complete and closed. Renames it to the final name.
static bool rename_into_place(dos_replace& out, std::string& error) {
    // A directory put under the name since begin is not replaced (rename would refuse
    // anyway; the check gives the plain reason).
    struct stat st {};
    if (stat(out.final_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return commit_fail(out, error, EISDIR);
    if (!checked_rename(out.temp_path, out.final_path)) return commit_fail(out, error, errno);
    forget_temp(out.temp_path);
    return true;
}

bool dos_replace_commit(dos_replace& out, std::string& error) {
    return replace_finish(out, error) && rename_into_place(out, error);
}

// The old file goes to the backup name and the new one into place. An existing backup
// is first moved aside under a temporary name, so that when a later step fails the old
// file and its backup are put back as they were; only after the new file is in place is
// the old backup deleted.
bool dos_replace_commit_with_backup(dos_replace& out, const std::string& backup_name, std::string& error) {
    std::string backup;
    dos_location where;
    if (!dos_locate_writable(backup_name, where, error)) {
        dos_replace_abandon(out);
        return false;
    }
    backup = where.host;
    if (!replace_finish(out, error)) return false;

    struct stat fin {}, bak {};
    bool had_file = lstat(out.final_path.c_str(), &fin) == 0;
    if (had_file && S_ISDIR(fin.st_mode)) return commit_fail(out, error, EISDIR);
    bool had_backup = lstat(backup.c_str(), &bak) == 0;
    // A file that is its own backup (a name with the backup's extension) is replaced
    // and keeps no backup.
    bool same = backup == out.final_path || (had_file && had_backup && fin.st_dev == bak.st_dev && fin.st_ino == bak.st_ino);
    if (!had_file || same) return rename_into_place(out, error);
    if (had_backup && S_ISDIR(bak.st_mode)) return commit_fail(out, error, EISDIR);

    std::string old_backup;  // where the previous backup waits until the new file is in
    if (had_backup) {
        int fd = -1;
        if (!make_temp(dos_host_parent(backup), old_backup, fd)) return commit_fail(out, error, errno);
        close(fd);
        // It is to hold the old backup: no temporary for a signal's way out to remove.
        dos_forget_temporary(old_backup.c_str());
        if (!checked_rename(backup, old_backup)) {
            int saved = errno;
            unlink(old_backup.c_str());
            return commit_fail(out, error, saved);
        }
    }
    if (!checked_rename(out.final_path, backup)) {
        int saved = errno;
        if (had_backup) std::rename(old_backup.c_str(), backup.c_str());
        return commit_fail(out, error, saved);
    }
    if (!checked_rename(out.temp_path, out.final_path)) {
        int saved = errno;
        std::rename(backup.c_str(), out.final_path.c_str());
        if (had_backup) std::rename(old_backup.c_str(), backup.c_str());
        return commit_fail(out, error, saved);
    }
    forget_temp(out.temp_path);
    if (had_backup) {
        unlink(old_backup.c_str());
    }
    return true;
}

void dos_replace_abandon(dos_replace& out) {
    if (out.file) {
        std::fclose(out.file);
        out.file = nullptr;
    }
    delete[] out.stream_buffer;
    out.stream_buffer = nullptr;
    if (!out.temp_path.empty()) {
        unlink(out.temp_path.c_str());
        forget_temp(out.temp_path);
    }
}
