// Replacing a file by rename: the new contents go to a temporary file beside the final
// name (a new file's to a file without any name, where the system has them) and only
// take the final name when they are complete (and, where they replace a file, on the
// disk), so that a failure or a break never leaves a half-written file in place of a
// good one.
#include "dos_internal.h"
#include "dos_temporaries.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The writer's stream buffer; 32 KB measured fastest for a 256-byte copy loop.
constexpr std::size_t write_buffer_size = 1 << 15;
// Text is turned into CR LF lines through a staging piece of this size.
constexpr std::size_t text_piece = 1 << 16;
// An old file is copied to its backup through a buffer of this size where it cannot be
// linked.
constexpr std::size_t copy_piece = 1 << 16;

static bool replace_fail(dos_replace& out, int err) {
    if (!out.failed) {
        out.failed = true;
        out.error = std::strerror(err);
    }
    return false;
}

// The temporary file at path is gone or has its final name: its lock is let go.
static void forget_temp(std::string& path, int& lock_fd) {
    dos_forget_temporary(path.c_str());
    path.clear();
    if (lock_fd >= 0) close(lock_fd);
    lock_fd = -1;
}

// A new file takes the owner, group and permissions of the file it replaces; each is
// set as far as the process may (only root gives a file to another owner, and a group
// is given only where the process belongs to it). The owner goes first, since a change
// of owner clears the set-user-ID and set-group-ID bits.
// made, when given, is the new file's status just taken (else it is taken here); the
// permissions are set unless the file was made with them.
static void keep_owner_and_mode(int fd, const struct stat& old, const struct stat* made = nullptr) {
    struct stat now {};
    const bool seen = made ? (now = *made, true) : fstat(fd, &now) == 0;
    const bool owner_differs = !seen || now.st_uid != old.st_uid || now.st_gid != old.st_gid;
    if (seen && owner_differs) {
        if (fchown(fd, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid) {
            int ignored = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
            (void)ignored;
        }
    }
    if (owner_differs || (now.st_mode & 07777) != (old.st_mode & 07777)) fchmod(fd, old.st_mode & 07777);
}

static int replace_refused(const std::string& path);

/* ---- Looking in a held folder ---- */

// What one look (statx) tells of an entry: its status, and the flags that refuse a
// rename over it or in it, where the file system tells them.
struct entry_seen {
    struct stat st {};
    bool flags_known = false;  // refusing tells the truth
    bool refusing = false;     // immutable or append-only
};

static bool look_at(int dir_fd, const char* name, int flags, entry_seen& seen) {
    struct statx sx {};
    if (statx(dir_fd, name, flags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &sx) != 0) return false;
    seen = entry_seen{};
    seen.st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    seen.st.st_ino = sx.stx_ino;
    seen.st.st_mode = sx.stx_mode;
    seen.st.st_nlink = sx.stx_nlink;
    seen.st.st_uid = sx.stx_uid;
    seen.st.st_gid = sx.stx_gid;
    seen.st.st_rdev = makedev(sx.stx_rdev_major, sx.stx_rdev_minor);
    seen.st.st_size = static_cast<off_t>(sx.stx_size);
    seen.st.st_mtim = timespec{sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
    seen.st.st_ctim = timespec{sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
    seen.st.st_atim = timespec{sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec};
    constexpr std::uint64_t refusing = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
    seen.flags_known = (sx.stx_attributes_mask & refusing) == refusing;
    seen.refusing = (sx.stx_attributes & refusing) != 0;
    return true;
}

// Whether the entry `name` of the folder held as dir_fd is immutable or append-only, as
// the entry itself tells when opened and asked (where a look could not tell).
static bool flags_refuse_at(int dir_fd, const char* name, int follow) {
    int fd = openat(dir_fd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | follow);
    if (fd < 0) return false;
    int flags = 0;
    bool refuse = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
    close(fd);
    return refuse;
}

// As replace_refused, for the entry `name` (seen in file) of the folder held as dir_fd;
// folder is what was seen of the folder (flags_known unset and st zero where it could
// not be looked at).
static int replace_refused_in(int dir_fd, const char* name, const entry_seen& file, entry_seen& folder) {
    if (S_ISDIR(file.st.st_mode)) return EISDIR;
    if (!look_at(dir_fd, "", AT_EMPTY_PATH, folder)) {
        folder = entry_seen{};
        return 0;
    }
    if ((folder.st.st_mode & S_ISVTX) && geteuid() != 0 && file.st.st_uid != geteuid() && folder.st.st_uid != geteuid())
        return EPERM;
    if (S_ISREG(file.st.st_mode) && (file.flags_known ? file.refusing : flags_refuse_at(dir_fd, name, O_NOFOLLOW)))
        return EPERM;
    if (folder.flags_known ? folder.refusing : flags_refuse_at(dir_fd, ".", O_DIRECTORY)) return EPERM;
    return 0;
}

// The folder held since begin is let go once the commit is done (or abandoned).
static void release_folder(dos_replace& out) {
    if (out.folder_fd >= 0) close(out.folder_fd);
    out.folder_fd = -1;
}

// The last component of a host path (the whole path where it has no '/').
static const char* leaf_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

/* ---- Writing ---- */

static bool replace_begin(const std::string& name, dos_replace& out, std::string& error, dos_link at_link) {
    out = dos_replace{};
    // The stream's buffer first, so that nothing is made when there is no memory for it.
    dos_memory_point();
    std::unique_ptr<char[]> buffer(new char[write_buffer_size]);
    dos_location where;
    if (!dos_locate_to_write(name, where, error)) return false;
    // The folder is held open beneath the drive's root from here to the commit: every
    // step writes through it.
    dos_anchor folder;
    if (!dos_anchor_folder(where, folder, error)) return false;
    out.folder_fd = folder.fd;
    out.final_path = where.host;
    out.write_path = dos_anchored(folder, where.host);
    // The lookup has just looked at the final name; where it could not tell (or the
    // folder is held, and what stands in it now counts), it is looked at here.
    struct stat lst = where.final_stat;
    const char* leaf = leaf_of(where.host);
    entry_seen seen;
    bool exists = folder.fd >= 0        ? look_at(folder.fd, leaf, 0, seen)
                  : where.final_known ? where.final_exists
                                      : lstat(out.write_path.c_str(), &lst) == 0;
    if (folder.fd >= 0 && exists) lst = seen.st;
    struct stat st = lst;
    if (exists && S_ISLNK(lst.st_mode)) {
        // Followed, a link to a file gives the file it names, and the link stays; else the
        // link is what the new file replaces, whatever it points at. On a drive, only a
        // link that stays on its disk is followed.
        struct stat target {};
        if (at_link == dos_link::follow && stat(out.write_path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
            if (!where.root.empty()) {
                const int beneath = dos_open_beneath(where.root, where.rel, O_PATH, 0, dos_links::inside);
                if (beneath < 0) {
                    error = errno == EXDEV ? dos_link_out_reason : std::strerror(errno);
                    dos_replace_abandon(out);
                    return false;
                }
                close(beneath);
            }
            if (char* real = realpath(out.write_path.c_str(), nullptr)) {
                out.final_path = real;
                out.write_path = real;
                out.through_link = true;
                std::free(real);
                st = target;
            }
        }
    }
    // Only a file or a link is replaced: a directory (or anything else) under the name stays.
    if (exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        error = std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return false;
    }
    if (dos_fault_strikes(dos_fault::open_write)) {
        error = std::strerror(EACCES);
        return false;
    }
    // A file that could not be renamed over (an append-only or immutable folder or file)
    // is refused now, before a temporary is written beside it that nobody could remove.
    const bool in_folder = out.folder_fd >= 0 && !out.through_link;  // every step by *at() calls
    entry_seen folder_seen;
    if (exists) {
        if (int refused = in_folder ? replace_refused_in(out.folder_fd, leaf, seen, folder_seen)
                                    : replace_refused(out.write_path)) {
            error = std::strerror(refused);
            return false;
        }
    }
    // The replaced file's owner and permissions carry over (its temporary stays private
    // until they are set); a new file (and one that replaces a link) is made with those
    // of any created file.
    const bool keeps_old = exists && S_ISREG(st.st_mode);
    const std::string dir = dos_host_parent(out.write_path);
    // A new file is written without a name and linked to its own at commit: no temporary
    // name to make and rename, and a run killed half way leaves nothing at all. Where
    // the system has no such files, it is written under a temporary name as any other.
    int fd = exists                ? -1
             : out.folder_fd >= 0 ? dos_open_unnamed_at(out.folder_fd, dos_host_parent(where.host), created_mode)
                                  : dos_open_unnamed(dir, created_mode);
    out.unnamed = fd >= 0;
    struct stat made {};
    bool made_seen = false;
    if (!out.unnamed && in_folder) {
        // Where the temporary is to have the old file's owner and group from the start, it
        // is made with its permissions too (the umask may take some, then they are set):
        // it is never open to more than the old file is.
        const bool folder_known = folder_seen.st.st_mode != 0;
        const bool same_owner = keeps_old && folder_known && st.st_uid == geteuid() &&
                                st.st_gid == ((folder_seen.st.st_mode & S_ISGID) ? folder_seen.st.st_gid : getegid());
        const mode_t mode = !keeps_old ? created_mode : same_owner ? (st.st_mode & 0777) : private_mode;
        if (!dos_make_temporary_at(out.folder_fd, dos_host_parent(where.host), dir, out.temp_path, fd, made, mode)) {
            error = std::strerror(errno);
            return false;
        }
        made_seen = true;
    } else if (!out.unnamed &&
               !dos_make_temporary(dir, out.temp_path, fd, out.lock_fd, keeps_old ? private_mode : created_mode,
                                   false)) {
        error = std::strerror(errno);
        return false;
    }
    if (keeps_old) keep_owner_and_mode(fd, st, made_seen ? &made : nullptr);
    out.file = fdopen(fd, "wb");
    if (!out.file) {
        error = std::strerror(errno);
        close(fd);
        out.unnamed = false;
        if (!out.temp_path.empty()) unlink(out.temp_path.c_str());
        forget_temp(out.temp_path, out.lock_fd);
        return false;
    }
    // The stream's buffer is our own: given none, the C library keeps its small default.
    out.stream_buffer = buffer.release();
    std::setvbuf(out.file, out.stream_buffer, _IOFBF, write_buffer_size);
    return true;
}

bool dos_replace_begin(const std::string& name, dos_replace& out, std::string& error, dos_link at_link) {
    try {
        if (replace_begin(name, out, error, at_link)) return true;
        release_folder(out);
        return false;
    } catch (const std::bad_alloc&) {
        dos_replace_abandon(out);
        return dos_out_of_memory(error);
    }
}

// With early writeback, every piece this large is handed to the disk once written.
constexpr std::uint64_t writeback_piece = 4 << 20;

// Starts the disk writing what has been written since the last piece went, once that is
// a piece; waits for nothing. A stream that cannot hand its bytes on keeps its error for
// the next write or the commit to tell.
static void start_writeback(dos_replace& out) {
    if (out.written - out.written_back < writeback_piece) return;
    if (std::fflush(out.file) != 0) return;
    sync_file_range(fileno(out.file), off_t(out.written_back), off_t(out.written - out.written_back),
                    SYNC_FILE_RANGE_WRITE);
    out.written_back = out.written;
}

bool dos_replace_write(dos_replace& out, const void* data, std::size_t size) {
    dos_poll_break();
    if (out.failed || !out.file) return false;
    if (size == 0) return true;
    if (dos_fault_strikes(dos_fault::write, size)) return replace_fail(out, ENOSPC);
    if (fwrite_unlocked(data, 1, size, out.file) != size) return replace_fail(out, errno ? errno : EIO);
    out.written += size;
    if (out.early_writeback) start_writeback(out);
    return true;
}

static bool write_text(dos_replace& out, std::string_view text) {
    std::string piece;
    dos_memory_point();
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

bool dos_replace_write_text(dos_replace& out, std::string_view text) {
    try {
        return write_text(out, text);
    } catch (const std::bad_alloc&) {
        return replace_fail(out, ENOMEM);
    }
}

/* ---- Steps of a commit ---- */

// A forcing to disk that the fault hook may make fail.
static bool checked_sync(int fd) {
    if (dos_fault_strikes(dos_fault::sync)) {
        errno = EIO;
        return false;
    }
    return fsync(fd) == 0;
}

// Flushes and closes the temporary file (its lock stays held); false (with the reason,
// and the temporary file removed) when any write failed. When a file stands under the
// final name (`replaces`, as the caller has just seen), the new contents are forced onto the disk
// first, so that not even a power cut between the rename and the disk's own flush can
// leave an empty or partial file in place of the good one. A file that replaces nothing
// needs no such wait: without it, copying many small new files (an install) is not held
// up by one disk flush per file.
static bool replace_finish(dos_replace& out, std::string& error, bool replaces) {
    if (!out.file) {
        error = out.failed ? out.error : "file not open";
        dos_replace_abandon(out);
        return false;
    }
    errno = 0;
    bool ok = !out.failed && std::fflush(out.file) == 0 && (!replaces || checked_sync(fileno(out.file)));
    // The temporary's lock, held by the file alone while it was written, outlives its close.
    if (ok && !out.temp_path.empty() && out.lock_fd < 0) {
        out.lock_fd = fcntl(fileno(out.file), F_DUPFD_CLOEXEC, 0);
        ok = out.lock_fd >= 0;
    }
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

// Renames from to to; errno tells why not. Where both names are links of one file (a
// second name of an old file renamed over a backup that another run has just made of
// the same file), the system does nothing and reports success: the name that was to go
// is then removed here, and the file stays under `to`.
static bool rename_name(const std::string& from, const std::string& to) {
    struct stat before {};
    const bool known = lstat(from.c_str(), &before) == 0;
    if (std::rename(from.c_str(), to.c_str()) != 0) return false;
    struct stat after {};
    if (known && lstat(from.c_str(), &after) == 0 && after.st_dev == before.st_dev && after.st_ino == before.st_ino)
        unlink(from.c_str());
    return true;
}

// A rename that the fault hook may make fail.
static bool checked_rename(const std::string& from, const std::string& to) {
    if (dos_fault_strikes(dos_fault::rename)) {
        errno = EIO;
        return false;
    }
    return rename_name(from, to);
}

static bool commit_fail(dos_replace& out, std::string& error, int err) {
    error = std::strerror(err ? err : EIO);
    dos_replace_abandon(out);
    return false;
}

// Forces a folder's entries (the renames just made in it) onto the disk.
static void sync_dir(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// 0 when the entry at path (if any) can be renamed over; else the reason the rename
// would give. Checked before anything is renamed where two renames belong together: an
// immutable or append-only file, an append-only folder, a folder with the sticky bit
// where neither the file nor the folder is the process's, and a directory.
static int replace_refused(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return 0;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    std::string dir = dos_host_parent(path);
    struct stat dst {};
    if (stat(dir.c_str(), &dst) != 0) return 0;
    if ((dst.st_mode & S_ISVTX) && geteuid() != 0 && st.st_uid != geteuid() && dst.st_uid != geteuid()) return EPERM;
    // The folder may be one held open, named through /proc (a link there): it is
    // followed; the file never is.
    auto flags_refuse = [](const std::string& at, int mask, int follow) {
        int fd = open(at.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | follow);
        if (fd < 0) return false;
        int flags = 0;
        bool refuse = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & mask) != 0;
        close(fd);
        return refuse;
    };
    if (S_ISREG(st.st_mode) && flags_refuse(path, FS_IMMUTABLE_FL | FS_APPEND_FL, O_NOFOLLOW)) return EPERM;
    if (flags_refuse(dir, FS_IMMUTABLE_FL | FS_APPEND_FL, O_DIRECTORY)) return EPERM;
    return 0;
}

// Pre: the temporary file is complete and closed; now is what the caller has just seen
// under the final name (nullptr: nothing). Renames the temporary to the final name; the
// fault hook is asked unless it has been asked already for this commit.
// A file that is not forced to the disk takes the old file's place by an exchange of the
// two names, and the old file then goes: a rename over the old file would have the file
// system write the new one out there and then (as it does for a file that replaces
// another without being forced), which is the wait the caller gave up. False where the
// system has no exchange; nothing has changed then.
static bool exchange_into_place(dos_replace& out) {
    if (out.folder_fd >= 0 && !out.through_link) {
        if (renameat2(out.folder_fd, leaf_of(out.temp_path), out.folder_fd, leaf_of(out.write_path),
                      RENAME_EXCHANGE) != 0)
            return false;
        unlinkat(out.folder_fd, leaf_of(out.temp_path), 0);  // the old file, now under the temporary name
        return true;
    }
    if (renameat2(AT_FDCWD, out.temp_path.c_str(), AT_FDCWD, out.write_path.c_str(), RENAME_EXCHANGE) != 0)
        return false;
    unlink(out.temp_path.c_str());  // the old file, now under the temporary name
    return true;
}

// Renames the temporary to the final name: within the folder held, where both are in it.
static bool rename_temporary(const dos_replace& out) {
    if (out.folder_fd >= 0 && !out.through_link)
        return renameat(out.folder_fd, leaf_of(out.temp_path), out.folder_fd, leaf_of(out.write_path)) == 0;
    return std::rename(out.temp_path.c_str(), out.write_path.c_str()) == 0;
}

static bool rename_into_place(dos_replace& out, std::string& error, const struct stat* now,
                              bool fault_asked = false) {
    // A directory put under the name since begin is not replaced (rename would refuse
    // anyway; the check gives the plain reason).
    if (now && S_ISDIR(now->st_mode)) return commit_fail(out, error, EISDIR);
    if (!fault_asked && dos_fault_strikes(dos_fault::rename)) return commit_fail(out, error, EIO);
    const bool exchange = !out.forced && now && (S_ISREG(now->st_mode) || S_ISLNK(now->st_mode));
    if (!(exchange && exchange_into_place(out)) && !rename_temporary(out)) return commit_fail(out, error, errno);
    forget_temp(out.temp_path, out.lock_fd);
    return true;
}

/* ---- Files without a name ---- */

// True when the system refused an unnamed file a name for want of the means (no
// /proc, a file system or a system that cannot link such a file), not for want of room.
static bool link_refused(int err) {
    return err == EPERM || err == EINVAL || err == ENOENT || err == EOPNOTSUPP || err == EXDEV || err == ENOSYS;
}

// Copies every byte of the file open as from to the file open as to (at its offset).
static bool copy_contents(int from, int to) {
    std::vector<char> piece(copy_piece);
    off_t at = 0;
    for (;;) {
        ssize_t got = pread(from, piece.data(), piece.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        at += got;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(to, piece.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                if (put == 0) errno = EIO;
                return false;
            }
            done += put;
        }
    }
}

// Gives the unnamed file of out a temporary name beside its final name, locked and noted
// as any temporary is, so that it can be renamed over a file. Where the system refuses it
// a name, its contents go to a new named temporary that takes its place in out (and no
// later file is made unnamed). False with errno set; out then still holds the unnamed file.
static bool name_temporary(dos_replace& out) {
    if (!out.unnamed) return true;
    const std::string dir = dos_host_parent(out.write_path);
    errno = 0;
    if (std::fflush(out.file) != 0) {
        if (errno == 0) errno = EIO;
        return false;
    }
    const int fd = fileno(out.file);
    if (dos_name_unnamed(fd, dir, out.temp_path, out.lock_fd)) {
        out.unnamed = false;
        return true;
    }
    out.temp_path.clear();
    if (!link_refused(errno)) return false;
    dos_unnamed_refused();
    int copy = -1;
    if (!dos_make_temporary(dir, out.temp_path, copy, out.lock_fd, created_mode)) return false;
    std::FILE* named = copy_contents(fd, copy) ? fdopen(copy, "wb") : nullptr;
    if (!named) {
        int saved = errno;
        close(copy);
        unlink(out.temp_path.c_str());
        forget_temp(out.temp_path, out.lock_fd);
        errno = saved;
        return false;
    }
    std::fclose(out.file);  // the unnamed file goes with its last descriptor
    out.file = named;
    std::setvbuf(out.file, out.stream_buffer, _IOFBF, write_buffer_size);
    out.unnamed = false;
    return true;
}

// Links a complete unnamed file to its final name: one step, which never replaces
// anything, in place of a temporary's rename (the fault hook's rename faults strike
// it). A new file needs no forcing to disk first, as for a named one. Where something
// has been put under the name since begin, the file replaces it as any file does (under
// a temporary name, forced to disk, renamed over it); a directory stays.
static bool commit_unnamed(dos_replace& out, std::string& error) {
    errno = 0;
    if (out.failed || std::fflush(out.file) != 0) {
        error = out.failed ? out.error : std::strerror(errno ? errno : EIO);
        dos_replace_abandon(out);
        return false;
    }
    if (dos_fault_strikes(dos_fault::rename)) return commit_fail(out, error, EIO);
    const bool linked = out.folder_fd >= 0 && !out.through_link
                            ? dos_link_unnamed_at(fileno(out.file), out.folder_fd, leaf_of(out.write_path))
                            : dos_link_unnamed(fileno(out.file), out.write_path);
    if (linked) {
        out.unnamed = false;
        const bool closed = std::fclose(out.file) == 0;
        const int saved = errno;
        out.file = nullptr;
        delete[] out.stream_buffer;
        out.stream_buffer = nullptr;
        if (closed) return true;
        // The file took its name but its last writes may be lost: the name goes again.
        unlink(out.write_path.c_str());
        error = std::strerror(saved ? saved : EIO);
        return false;
    }
    if (errno != EEXIST && !link_refused(errno)) return commit_fail(out, error, errno);
    if (!name_temporary(out)) return commit_fail(out, error, errno);
    struct stat now {};
    const bool stands = lstat(out.write_path.c_str(), &now) == 0;
    return replace_finish(out, error, stands && out.forced) &&
           rename_into_place(out, error, stands ? &now : nullptr, true);
}

/* ---- Second names of old files ---- */

// A second name, of the temporary form, for an old file that is to be kept: a hard
// link, or a copy where the file system has no links.
struct second_name {
    std::string path;  // empty: none
    int lock_fd = -1;
};

// The name has been renamed over its place: only the lock and the note go.
static void second_name_taken(second_name& name) { forget_temp(name.path, name.lock_fd); }

// The name is not wanted any more: it goes, the file it names stays under its first name.
static void second_name_drop(second_name& name) {
    if (name.path.empty()) return;
    unlink(name.path.c_str());
    forget_temp(name.path, name.lock_fd);
}

static bool link_second_name(const std::string& from, const std::string& dir, second_name& name) {
    if (dos_fault_strikes(dos_fault::link)) {
        errno = EPERM;
        return false;
    }
    return dos_link_temporary(from, dir, name.path, name.lock_fd);
}

// Copies the file at from to a new temporary in dir, with its owner and permissions,
// forced to disk.
static bool copy_second_name(const std::string& from, const std::string& dir, second_name& name) {
    int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    int fd = -1;
    if (fstat(in, &st) != 0 || !dos_make_temporary(dir, name.path, fd, name.lock_fd)) {
        int saved = errno;
        close(in);
        errno = saved;
        return false;
    }
    keep_owner_and_mode(fd, st);
    std::vector<char> piece(copy_piece);
    bool ok = true;
    int saved = 0;
    for (;;) {
        ssize_t got = read(in, piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            saved = errno;
            break;
        }
        std::size_t done = 0;
        if (dos_fault_strikes(dos_fault::write, static_cast<std::size_t>(got))) {
            ok = false;
            saved = ENOSPC;
            break;
        }
        while (ok && done < static_cast<std::size_t>(got)) {
            ssize_t put = write(fd, piece.data() + done, static_cast<std::size_t>(got) - done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                ok = false;
                saved = put < 0 ? errno : EIO;
            } else {
                done += static_cast<std::size_t>(put);
            }
        }
        if (!ok) break;
    }
    if (ok && !checked_sync(fd)) {
        ok = false;
        saved = errno;
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    close(in);
    if (!ok) {
        second_name_drop(name);
        errno = saved ? saved : EIO;
    }
    return ok;
}

void dos_replace_forget_old(const dos_replace& out) {
    if (out.write_path.empty()) return;
    int fd = open(out.write_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

bool dos_replace_sync(dos_replace& out) {
    if (out.failed || !out.file) return false;
    errno = 0;
    if (std::fflush(out.file) != 0) return replace_fail(out, errno ? errno : EIO);
    if (!checked_sync(fileno(out.file))) return replace_fail(out, errno ? errno : EIO);
    return true;
}

/* ---- Committing ---- */

static bool replace_commit(dos_replace& out, std::string& error) {
    if (out.unnamed && out.file) return commit_unnamed(out, error);
    // One look at the final name serves both steps: whether the new contents must reach
    // the disk first, and whether a directory now stands in the way.
    struct stat now {};
    const bool stands = out.file && lstat(out.write_path.c_str(), &now) == 0;
    return replace_finish(out, error, stands && out.forced) && rename_into_place(out, error, stands ? &now : nullptr);
}

// The backup's host path: backup_name, or beside the file a followed link names, under
// that file's own name with the backup's extension.
// A backup in the file's own folder is made through the folder held for the file; one
// elsewhere through its own folder, held in held.
static bool backup_path(const dos_replace& out, const std::string& backup_name, std::string& backup,
                        dos_anchor& held, std::string& error) {
    dos_location where;
    std::string name = backup_name;
    if (out.through_link) {
        std::string dir = dos_host_parent(out.write_path);
        dos_name_parts own = dos_split(out.write_path.substr(out.write_path.rfind('/') + 1));
        own.ext = dos_split(backup_name).ext;
        // A folder name that holds a backslash is taken as it stands, not split at it.
        if (dir.find('\\') != std::string::npos) {
            backup = dir + "/" + dos_merge(own);
            return true;
        }
        name = (dir == "/" ? "/" : dir + "/") + dos_merge(own);
    }
    if (!dos_locate_writable(name, where, error)) return false;
    if (!out.through_link && dos_host_parent(where.host) == dos_host_parent(out.final_path)) {
        dos_anchor same;
        same.path = dos_host_parent(out.write_path);
        backup = dos_anchored(same, where.host);
        return true;
    }
    if (!dos_anchor_folder(where, held, error)) return false;
    backup = dos_anchored(held, where.host);
    return true;
}

// The steps, each of which leaves a whole file under both names: the new file forced to
// disk; a second name kept of the old backup, to put it back should the last step fail;
// a second name (link or copy) of the old file renamed over the backup; the new file
// renamed over the old one. Only the kept second name of the old backup is let go at
// the end.
static bool commit_with_backup(dos_replace& out, const std::string& backup_name, std::string& error) {
    std::string backup;
    struct folder_held {
        dos_anchor anchor;
        ~folder_held() { dos_anchor_release(anchor); }
    } backup_folder;
    if (!backup_path(out, backup_name, backup, backup_folder.anchor, error)) {
        dos_replace_abandon(out);
        return false;
    }
    if (!out.failed && !name_temporary(out)) return commit_fail(out, error, errno);
    if (!replace_finish(out, error, true)) return false;

    struct stat fin {}, bak {};
    bool had_file = lstat(out.write_path.c_str(), &fin) == 0;
    if (had_file && S_ISDIR(fin.st_mode)) return commit_fail(out, error, EISDIR);
    bool had_backup = lstat(backup.c_str(), &bak) == 0;
    // A file that is its own backup (a name with the backup's extension) is replaced
    // and keeps no backup.
    bool same = backup == out.write_path || (had_file && had_backup && fin.st_dev == bak.st_dev && fin.st_ino == bak.st_ino);
    if (!had_file || same) return rename_into_place(out, error, had_file ? &fin : nullptr);
    if (had_backup && S_ISDIR(bak.st_mode)) return commit_fail(out, error, EISDIR);
    for (const std::string* path : {&out.write_path, &backup})
        if (int refused = replace_refused(*path)) return commit_fail(out, error, refused);

    const std::string backup_dir = dos_host_parent(backup);
    second_name kept;  // the old backup, until the new file is in place
    if (had_backup && !link_second_name(backup, backup_dir, kept)) kept = second_name{};
    second_name old_file;
    if (S_ISREG(fin.st_mode) && !link_second_name(out.write_path, backup_dir, old_file) &&
        !copy_second_name(out.write_path, backup_dir, old_file)) {
        int saved = errno;
        second_name_drop(kept);
        return commit_fail(out, error, saved);
    }
    if (old_file.path.empty() && !link_second_name(out.write_path, backup_dir, old_file)) {
        // Not a file (a link that the new file replaces): the link itself is the backup.
        int saved = errno;
        second_name_drop(kept);
        return commit_fail(out, error, saved);
    }
    if (!checked_rename(old_file.path, backup)) {
        int saved = errno;
        second_name_drop(old_file);
        second_name_drop(kept);
        return commit_fail(out, error, saved);
    }
    second_name_taken(old_file);
    if (!checked_rename(out.temp_path, out.write_path)) {
        int saved = errno;
        if (!kept.path.empty() && rename_name(kept.path, backup)) second_name_taken(kept);
        second_name_drop(kept);
        return commit_fail(out, error, saved);
    }
    forget_temp(out.temp_path, out.lock_fd);
    second_name_drop(kept);
    sync_dir(backup_dir);
    if (dos_host_parent(out.write_path) != backup_dir) sync_dir(dos_host_parent(out.write_path));
    return true;
}

static bool rename_pair(dos_replace& first, dos_replace& second, std::string& error, int& failed,
                        second_name& kept, bool had_first, const struct stat& made);

// The steps: both files forced to disk; both final names checked; a second name kept of
// the first old file; the first renamed into place, then the second; when the second
// rename fails, the first old file is put back (or the first new one removed where none
// stood before).
static bool commit_pair(dos_replace& first, dos_replace& second, std::string& error, int& failed) {
    dos_replace* files[] = {&first, &second};
    for (int i = 0; i < 2; ++i) {
        if (files[i]->file && !files[i]->failed && !name_temporary(*files[i])) {
            failed = i;
            error = std::strerror(errno ? errno : EIO);
            dos_replace_abandon(first);
            dos_replace_abandon(second);
            return false;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (!replace_finish(*files[i], error, true)) {
            failed = i;
            dos_replace_abandon(first);
            dos_replace_abandon(second);
            return false;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (int refused = replace_refused(files[i]->write_path)) {
            failed = i;
            error = std::strerror(refused);
            dos_replace_abandon(first);
            dos_replace_abandon(second);
            return false;
        }
    }
    struct stat old {};
    bool had_first = lstat(first.write_path.c_str(), &old) == 0;
    second_name kept;
    if (had_first && !link_second_name(first.write_path, dos_host_parent(first.write_path), kept)) kept = second_name{};
    struct stat made {};
    fstat(first.lock_fd, &made);
    // From the first rename to the second, no signal ends the program: it is acted on
    // once both names hold their new files (or the first its old one again).
    struct signals_held {
        sigset_t saved;
        signals_held() { dos_hold_ending_signals(saved); }
        ~signals_held() { dos_release_ending_signals(saved); }
    } held;
    return rename_pair(first, second, error, failed, kept, had_first, made);
}

// The renames of a pair, the first old file put back when the second fails.
static bool rename_pair(dos_replace& first, dos_replace& second, std::string& error, int& failed,
                        second_name& kept, bool had_first, const struct stat& made) {
    if (!checked_rename(first.temp_path, first.write_path)) {
        failed = 0;
        error = std::strerror(errno ? errno : EIO);
        second_name_drop(kept);
        dos_replace_abandon(first);
        dos_replace_abandon(second);
        return false;
    }
    forget_temp(first.temp_path, first.lock_fd);
    if (!checked_rename(second.temp_path, second.write_path)) {
        failed = 1;
        error = std::strerror(errno ? errno : EIO);
        if (!kept.path.empty()) {
            if (rename_name(kept.path, first.write_path)) second_name_taken(kept);
        } else if (!had_first) {
            struct stat now {};
            if (lstat(first.write_path.c_str(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino)
                unlink(first.write_path.c_str());
        }
        second_name_drop(kept);
        dos_replace_abandon(second);
        return false;
    }
    forget_temp(second.temp_path, second.lock_fd);
    second_name_drop(kept);
    sync_dir(dos_host_parent(first.write_path));
    if (dos_host_parent(second.write_path) != dos_host_parent(first.write_path))
        sync_dir(dos_host_parent(second.write_path));
    return true;
}

/* ---- Many files at once ---- */

// The file system a file is written on, and a host path of its folder.
struct folder_seen {
    std::uint64_t device = 0;
    std::string path;
};
static bool folder_of(const dos_replace& out, folder_seen& folder) {
    folder.path = dos_host_parent(out.write_path);
    struct stat st {};
    if ((out.folder_fd >= 0 ? fstat(out.folder_fd, &st) : stat(folder.path.c_str(), &st)) != 0) return false;
    folder.device = st.st_dev;
    return true;
}

// The file systems of the temporaries of files, each forced to the disk once. index is
// the first file whose file system failed.
static bool force_file_systems(const std::vector<dos_replace>& files, std::string& error, std::size_t& index) {
    std::vector<std::uint64_t> devices;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].temp_path.empty()) continue;  // a new file without a name: nothing to force
        folder_seen folder;
        bool ok = folder_of(files[i], folder);
        if (ok && std::find(devices.begin(), devices.end(), folder.device) == devices.end()) {
            devices.push_back(folder.device);
            const int fd = open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            errno = 0;
            ok = fd >= 0 && !dos_fault_strikes(dos_fault::sync) && syncfs(fd) == 0;
            const int saved = errno;
            if (fd >= 0) close(fd);
            errno = saved;
        }
        if (!ok) {
            error = std::strerror(errno ? errno : EIO);
            index = i;
            return false;
        }
    }
    return true;
}

static void abandon_from(std::vector<dos_replace>& files, std::size_t from) {
    for (std::size_t i = from; i < files.size(); ++i) dos_replace_abandon(files[i]);
}

struct dos_old_files;
static int hold_old_file(const dos_replace& out);
static void let_old_file_go(dos_old_files* old_files, int fd);

// The steps: every file that replaces one flushed and closed under its temporary name;
// their file systems forced to the disk; each renamed (a new one linked) into place.
// With old_files, each old file is held across its rename and let go there, so that the
// file system frees it on another thread.
static bool commit_all(std::vector<dos_replace>& files, std::string& error, std::size_t& failed,
                       dos_old_files* old_files = nullptr) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        dos_replace& out = files[i];
        if (out.unnamed && out.file && !out.failed) continue;
        if (!replace_finish(out, error, false)) {
            failed = i;
            abandon_from(files, 0);
            return false;
        }
    }
    std::size_t index = 0;
    if (!force_file_systems(files, error, index)) {
        failed = index;
        abandon_from(files, 0);
        return false;
    }
    // The renames are not forced to the disk here: each name holds its old file or its
    // new one, whole, at every moment, and the next batch's forcing (or the caller's own,
    // dos_disk_set_force, before it calls the files done) takes them to the disk.
    for (std::size_t i = 0; i < files.size(); ++i) {
        dos_replace& out = files[i];
        bool ok;
        if (out.unnamed) {
            // A new file needs no forcing; one put under its name since begin is replaced
            // as a single commit replaces it, forced first.
            out.forced = true;
            ok = commit_unnamed(out, error);
        } else {
            // On the disk already: a plain rename, with nothing more to wait for (and no
            // look first: a directory put under the name meanwhile refuses it itself).
            out.forced = true;
            const int old = old_files ? hold_old_file(out) : -1;
            ok = rename_into_place(out, error, nullptr);
            if (old >= 0) let_old_file_go(old_files, old);
        }
        if (!ok) {
            failed = i;
            abandon_from(files, i + 1);
            return false;
        }
    }
    return true;
}

/* ---- The calls, short memory made a failure ---- */

static bool folders_released(bool ok, dos_replace& out) {
    release_folder(out);
    return ok;
}

bool dos_replace_commit(dos_replace& out, std::string& error) {
    try {
        return folders_released(replace_commit(out, error), out);
    } catch (const std::bad_alloc&) {
        dos_replace_abandon(out);
        return dos_out_of_memory(error);
    }
}

bool dos_replace_commit_with_backup(dos_replace& out, const std::string& backup_name, std::string& error) {
    try {
        return folders_released(commit_with_backup(out, backup_name, error), out);
    } catch (const std::bad_alloc&) {
        dos_replace_abandon(out);
        return dos_out_of_memory(error);
    }
}

static bool commit_all_caught(std::vector<dos_replace>& files, std::string& error, std::size_t& failed,
                              dos_old_files* old_files) {
    try {
        const bool ok = commit_all(files, error, failed, old_files);
        for (dos_replace& out : files) release_folder(out);
        return ok;
    } catch (const std::bad_alloc&) {
        failed = 0;
        abandon_from(files, 0);
        return dos_out_of_memory(error);
    }
}

bool dos_replace_commit_all(std::vector<dos_replace>& files, std::string& error, std::size_t& failed) {
    return commit_all_caught(files, error, failed, nullptr);
}

bool dos_replace_commit_pair(dos_replace& first, dos_replace& second, std::string& error, int& failed) {
    try {
        const bool ok = commit_pair(first, second, error, failed);
        release_folder(first);
        return folders_released(ok, second);
    } catch (const std::bad_alloc&) {
        failed = 0;
        dos_replace_abandon(first);
        dos_replace_abandon(second);
        return dos_out_of_memory(error);
    }
}

/* ---- Batches put in place by a thread of their own ---- */

// Descriptors left for everything else a program has open beside its waiting files.
constexpr rlim_t descriptors_kept = 256;
// A batch holds at least this many files, however few descriptors there are.
constexpr std::size_t batch_least = 8;
// The helper thread's stack: the commit's calls need little.
constexpr std::size_t handover_stack = std::size_t(256) << 10;

std::size_t dos_replace_batch_room() {
    // Two batches at once, two descriptors for each waiting file (its folder and its lock),
    // and the old files waiting to be let go.
    const rlim_t wanted = descriptors_kept + (4 + 1) * dos_replace_batch_most;
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return batch_least;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(limit.rlim_max, wanted);
        if (raised.rlim_cur > limit.rlim_cur && setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted) return dos_replace_batch_most;
    const rlim_t spare = limit.rlim_cur > descriptors_kept ? limit.rlim_cur - descriptors_kept : 0;
    return std::clamp<std::size_t>(std::size_t(spare / (4 + 1)), batch_least, dos_replace_batch_most);
}

/* ---- Old files let go on threads of their own ---- */

// A replaced file is freed by the file system when its last reference goes: at its
// rename, unless it is held. Freeing takes the file system some work, and where it
// discards the freed blocks on the disk at once, a wait for the disk for each file; held
// across the rename and let go by a few threads of their own, the old files are freed
// side by side while the batches go on.
constexpr int old_file_closers = 8;
// Old files waiting to be let go at most; one more is let go where it is (bounding the
// descriptors and the room on the disk they hold).
constexpr std::size_t old_files_waiting_most = dos_replace_batch_most;
constexpr std::size_t closer_stack = std::size_t(64) << 10;
// A closer is woken for this many old files at a time (and for those left at the end of
// each batch), and takes as many: a wake for each file would cost more than freeing it
// where freeing is quick.
constexpr std::size_t old_files_chunk = 16;

struct dos_old_files {
    std::mutex lock;
    std::condition_variable ready;
    std::vector<int> waiting;  // descriptors of old files, each the file's last reference
    std::vector<pthread_t> closers;
    bool ending = false;
};

static void* close_old_files(void* arg) {
    dos_old_files& old_files = *static_cast<dos_old_files*>(arg);
    std::unique_lock<std::mutex> hold(old_files.lock);
    int taken[old_files_chunk];
    for (;;) {
        old_files.ready.wait(hold, [&] { return old_files.ending || !old_files.waiting.empty(); });
        if (old_files.waiting.empty()) return nullptr;
        std::size_t count = 0;
        while (count < old_files_chunk && !old_files.waiting.empty()) {
            taken[count++] = old_files.waiting.back();
            old_files.waiting.pop_back();
        }
        hold.unlock();
        for (std::size_t k = 0; k < count; ++k) close(taken[k]);
        hold.lock();
    }
}

// The old file under the final name of out, held (a descriptor that reads nothing), or -1.
static int hold_old_file(const dos_replace& out) {
    if (out.folder_fd < 0 || out.through_link) return -1;
    return openat(out.folder_fd, leaf_of(out.write_path), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

static void let_old_file_go(dos_old_files* old_files, int fd) {
    {
        std::lock_guard<std::mutex> hold(old_files->lock);
        if (!old_files->closers.empty() && old_files->waiting.size() < old_files_waiting_most) {
            old_files->waiting.push_back(fd);
            if (old_files->waiting.size() % old_files_chunk == 0) old_files->ready.notify_one();
            return;
        }
    }
    close(fd);
}

// Starts the closers, as many as the system gives (none: each old file is let go at its
// rename). Pre: every signal is blocked in the calling thread, so in theirs too.
static dos_old_files* start_closers() {
    auto* old_files = new (std::nothrow) dos_old_files;
    if (!old_files) return nullptr;
    try {
        old_files->closers.reserve(old_file_closers);
        old_files->waiting.reserve(old_files_waiting_most);
    } catch (const std::bad_alloc&) {
        delete old_files;
        return nullptr;
    }
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return old_files;
    pthread_attr_setstacksize(&attributes, closer_stack);
    for (int k = 0; k < old_file_closers; ++k) {
        pthread_t thread;
        if (pthread_create(&thread, &attributes, close_old_files, old_files) != 0) break;
        old_files->closers.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
    return old_files;
}

// Lets every waiting old file go and ends the closers.
static void end_closers(dos_old_files* old_files) {
    if (!old_files) return;
    {
        std::lock_guard<std::mutex> hold(old_files->lock);
        old_files->ending = true;
    }
    old_files->ready.notify_all();
    for (pthread_t thread : old_files->closers) pthread_join(thread, nullptr);
    for (int fd : old_files->waiting) close(fd);
    delete old_files;
}

/* ---- The handover ---- */

static void* put_handed_over(void* arg) {
    dos_replace_handover& handover = *static_cast<dos_replace_handover*>(arg);
    handover.placed = commit_all_caught(handover.files, handover.error, handover.failed, handover.old_files);
    if (handover.old_files) handover.old_files->ready.notify_all();  // the batch's last old files
    return nullptr;
}

void dos_replace_hand_over(dos_replace_handover& handover, std::vector<dos_replace>& files) {
    handover.files.swap(files);
    files.clear();
    handover.pending = true;
    handover.placed = true;
    handover.error.clear();
    handover.failed = 0;
    // The thread starts with every signal blocked (it inherits the mask in force here).
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &saved);
    if (!handover.old_files) handover.old_files = start_closers();
    pthread_attr_t attributes;
    bool started = false;
    if (pthread_attr_init(&attributes) == 0) {
        pthread_attr_setstacksize(&attributes, handover_stack);
        started = pthread_create(&handover.thread, &attributes, put_handed_over, &handover) == 0;
        pthread_attr_destroy(&attributes);
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    handover.running = started;
    if (!started) put_handed_over(&handover);
}

dos_replace_handover::~dos_replace_handover() {
    std::string ignored;
    std::size_t index = 0;
    dos_replace_handover_wait(*this, ignored, index);
    end_closers(old_files);
}

bool dos_replace_handover_wait(dos_replace_handover& handover, std::string& error, std::size_t& failed) {
    if (handover.running) {
        pthread_join(handover.thread, nullptr);
        handover.running = false;
    }
    if (!handover.pending) return true;
    handover.pending = false;
    handover.files.clear();
    if (handover.placed) return true;
    error = handover.error;
    failed = handover.failed;
    return false;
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
        forget_temp(out.temp_path, out.lock_fd);
    }
    if (out.lock_fd >= 0) {
        close(out.lock_fd);
        out.lock_fd = -1;
    }
    release_folder(out);
}
