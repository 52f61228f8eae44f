// Replacing a file by rename: the new contents go to a temporary file beside the final
// name (a new file's to a file without a name, where the system has them) and only take
// the final name when they are complete (and, where they replace a
// file, on the disk), so that a failure or a break never leaves a half-written file in
// place of a good one.
#include "dos_internal.h"
#include "dos_temporaries.h"

#include <cerrno>
#include <cstdio>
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

// A new file without a name in host directory dir (O_TMPFILE), made with the permissions
// of any created file; -1 where the file system or the system cannot make one, or where
// /proc/self/fd, through which it is linked to its name, is missing.
static int open_unnamed(const std::string& dir) {
#ifdef O_TMPFILE
    static const bool proc_fd = access("/proc/self/fd", X_OK) == 0;
    if (!proc_fd) return -1;
    return open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
    (void)dir;
    return -1;
#endif
}

// Gives the unnamed file its final name, or with to_temporary a temporary name beside it
// (which temp_path then holds). A link never replaces: when a file has been put under
// the final name meanwhile, the file is linked under a temporary name instead, to be
// renamed over it as any replacement is. False with errno set.
static bool link_unnamed(dos_replace& out, bool to_temporary) {
    char proc_path[64];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fileno(out.file));
    if (dos_fault_strikes(dos_fault::rename)) {
        errno = EIO;
        return false;
    }
    if (!to_temporary) {
        if (linkat(AT_FDCWD, proc_path, AT_FDCWD, out.final_path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            out.unnamed = false;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    // It is to replace a file: its contents go onto the disk first, as for any replacement.
    if (!to_temporary && fsync(fileno(out.file)) != 0) return false;
    const std::string dir = dos_host_parent(out.final_path);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string tmpl = (dir == "/" ? "/" : dir + "/") + temp_template;
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        // mkstemp's name, made and taken away again, is only a free name to link to.
        int fd = mkstemp(name.data());
        if (fd < 0) return false;
        close(fd);
        unlink(name.data());
        if (linkat(AT_FDCWD, proc_path, AT_FDCWD, name.data(), AT_SYMLINK_FOLLOW) == 0) {
            out.temp_path = name.data();
            dos_note_temporary(out.temp_path.c_str());
            out.unnamed = false;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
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
    int fd = exists ? -1 : open_unnamed(dos_host_parent(out.final_path));
    out.unnamed = fd >= 0;
    if (!out.unnamed && !make_temp(dos_host_parent(out.final_path), out.temp_path, fd)) {
        error = std::strerror(errno);
        return false;
    }
    // The replaced file's permissions carry over; a new file gets those of any created
    // file, not mkstemp's 0600.
    if (exists) {
        fchmod(fd, st.st_mode & 07777);
    } else if (!out.unnamed) {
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
        if (!out.unnamed) {
            unlink(out.temp_path.c_str());
            forget_temp(out.temp_path);
        }
        out.unnamed = false;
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
// An unnamed new file gets its name here, before it is closed: its final one, or with
// to_temporary a temporary one (a commit that keeps a backup renames it itself).
static bool replace_finish(dos_replace& out, std::string& error, bool to_temporary = false) {
    if (!out.file) {
        error = out.failed ? out.error : "file not open";
        dos_replace_abandon(out);
        return false;
    }
    // An unnamed file's link to its final name tells by itself whether a file stands
    // there (and then forces the contents onto the disk).
    struct stat st {};
    bool replaces = (!out.unnamed || to_temporary) && lstat(out.final_path.c_str(), &st) == 0;
    errno = 0;
    bool ok = !out.failed && std::fflush(out.file) == 0 && (!replaces || fsync(fileno(out.file)) == 0);
    if (ok && out.unnamed) ok = link_unnamed(out, to_temporary);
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
    if (!replace_finish(out, error)) return false;
    // An unnamed file linked to its final name is in place already.
    return out.temp_path.empty() || rename_into_place(out, error);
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
    if (!replace_finish(out, error, true)) return false;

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
        std::fclose(out.file);  // an unnamed file goes with its last descriptor
        out.file = nullptr;
    }
    out.unnamed = false;
    delete[] out.stream_buffer;
    out.stream_buffer = nullptr;
    if (!out.temp_path.empty()) {
        unlink(out.temp_path.c_str());
        forget_temp(out.temp_path);
    }
}
