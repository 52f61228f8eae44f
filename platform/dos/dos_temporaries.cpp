// Temporary files: named, locked, noted in fixed slots a signal handler can read, and
// removed when the run that wrote them is gone.
#include "dos_temporaries.h"
#include "dosfs.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <random>
#include <utility>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

/* ---- Names ---- */

// Temporary names begin with a dot, so that no search for ordinary files sees them.
static const char* const temp_prefix = ".talvex-";
constexpr std::size_t temp_prefix_length = 8;
constexpr std::size_t temp_suffix_length = 6;
// Names tried before giving up when each is taken (or is taken away while being locked).
constexpr int temp_attempts = 100;

static bool temporary_form(const char* name) {
    if (std::strncmp(name, temp_prefix, temp_prefix_length) != 0) return false;
    const char* suffix = name + temp_prefix_length;
    if (std::strlen(suffix) != temp_suffix_length) return false;
    return std::all_of(suffix, suffix + temp_suffix_length, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

static std::string in_dir(const std::string& dir, const std::string& name) {
    return (dir == "/" ? "/" : dir + "/") + name;
}

// A fresh name of the temporary form in dir (not yet made).
static std::string random_name(const std::string& dir) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 pick{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, sizeof letters - 2);
    std::string name = temp_prefix;
    for (std::size_t i = 0; i < temp_suffix_length; ++i) name += letters[letter(pick)];
    return in_dir(dir, name);
}

/* ---- Stale temporaries ---- */

// The folders whose stale temporaries this run has removed; one look per folder is
// enough, since a killed run leaves its temporaries behind only when this one starts.
// Each is known by its device and inode: a folder written through a descriptor held
// open is named by the descriptor's number, which another folder may have later.
static std::vector<std::pair<dev_t, ino_t>> swept_dirs;

// Removes the stale temporaries of the folder open (for reading) as dfd, and closes it.
static void remove_stale_in(int dfd) {
    DIR* d = fdopendir(dfd);
    if (!d) {
        close(dfd);
        return;
    }
    std::vector<std::string> candidates;
    while (const dirent* e = readdir(d))
        if (temporary_form(e->d_name)) candidates.emplace_back(e->d_name);
    for (const std::string& name : candidates) {
        // A live run holds its lock: only a temporary whose lock is free is stale. The
        // lock is held while the name is checked and removed, so no run can take it up
        // in between.
        int fd = openat(dfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat by_fd {}, by_name {};
        if (fstat(fd, &by_fd) == 0 && S_ISREG(by_fd.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dfd, name.c_str(), &by_name, AT_SYMLINK_NOFOLLOW) == 0 && by_name.st_dev == by_fd.st_dev &&
            by_name.st_ino == by_fd.st_ino)
            unlinkat(dfd, name.c_str(), 0);
        close(fd);
    }
    closedir(d);
}

void dos_remove_stale_temporaries(const std::string& dir) {
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    remove_stale_in(dfd);
}

// The host folders (by their names as resolved from a drive, not through a descriptor)
// swept by sweep_named: a writer that opens each folder afresh for every file then
// looks once at each. A folder put in another's place under the same name meanwhile is
// left to the next run.
static std::vector<std::string> swept_names;

// Sweeps the folder open as dir_fd, known by its host name `named`, once in the run.
static void sweep_named(int dir_fd, const std::string& named) {
    if (std::find(swept_names.begin(), swept_names.end(), named) != swept_names.end()) return;
    struct stat st {};
    if (fstat(dir_fd, &st) != 0) return;
    swept_names.push_back(named);
    const std::pair<dev_t, ino_t> folder{st.st_dev, st.st_ino};
    if (std::find(swept_dirs.begin(), swept_dirs.end(), folder) != swept_dirs.end()) return;
    swept_dirs.push_back(folder);
    // Read through a descriptor of its own, opened from the one held.
    const int listed = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0) return;
    remove_stale_in(listed);
}

static void sweep_once(const std::string& dir) {
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) return;
    const std::pair<dev_t, ino_t> folder{st.st_dev, st.st_ino};
    if (std::find(swept_dirs.begin(), swept_dirs.end(), folder) != swept_dirs.end()) return;
    swept_dirs.push_back(folder);
    dos_remove_stale_temporaries(dir);
}

/* ---- Making ---- */

// Makes, notes and locks a temporary of a new random name in dir, opened relative to
// dir_fd (AT_FDCWD: by its whole path) without following a link; made_st is what it
// is. False with errno set (EEXIST when every name tried was taken).
static bool make_locked(int dir_fd, const std::string& dir, std::string& path, int& fd, struct stat& made_st,
                        mode_t mode) {
    for (int attempt = 0; attempt < temp_attempts; ++attempt) {
        // Noted before it is made, so that a signal that comes at any moment after finds it.
        path = random_name(dir);
        const char* name =
            dir_fd == AT_FDCWD ? path.c_str() : path.c_str() + path.size() - temp_prefix_length - temp_suffix_length;
        dos_note_temporary(path.c_str());
        int made = openat(dir_fd, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (made < 0) {
            int saved = errno;
            dos_forget_temporary(path.c_str());
            if (saved == EEXIST) continue;
            errno = saved;
            return false;
        }
        struct stat by_name {};
        if (flock(made, LOCK_EX | LOCK_NB) == 0 && fstatat(dir_fd, name, &by_name, AT_SYMLINK_NOFOLLOW) == 0 &&
            fstat(made, &made_st) == 0 && by_name.st_dev == made_st.st_dev && by_name.st_ino == made_st.st_ino) {
            fd = made;
            return true;
        }
        // Taken away, or being looked at by a run that removes stale ones: another name.
        close(made);
        dos_forget_temporary(path.c_str());
    }
    errno = EEXIST;
    return false;
}

bool dos_make_temporary(const std::string& dir, std::string& path, int& fd, int& lock_fd, mode_t mode,
                        bool lock_apart) {
    sweep_once(dir);
    fd = lock_fd = -1;
    struct stat made_st {};
    if (!make_locked(AT_FDCWD, dir, path, fd, made_st, mode)) return false;
    if (!lock_apart) return true;
    lock_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lock_fd >= 0) return true;
    int saved = errno;
    close(fd);
    fd = -1;
    unlink(path.c_str());
    dos_forget_temporary(path.c_str());
    errno = saved;
    return false;
}

bool dos_make_temporary_at(int dir_fd, const std::string& named, const std::string& dir, std::string& path, int& fd,
                           struct stat& made_st, mode_t mode) {
    sweep_named(dir_fd, named);
    fd = -1;
    return make_locked(dir_fd, dir, path, fd, made_st, mode);
}

bool dos_link_temporary(const std::string& from, const std::string& dir, std::string& path, int& lock_fd) {
    sweep_once(dir);
    lock_fd = -1;
    // The lock is taken on the file before it gets its temporary name, so that the name
    // is never seen unlocked. A file that cannot be opened for reading goes unlocked.
    int held = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (held >= 0 && flock(held, LOCK_EX | LOCK_NB) != 0) {
        close(held);
        held = -1;
    }
    for (int attempt = 0; attempt < temp_attempts; ++attempt) {
        path = random_name(dir);
        dos_note_temporary(path.c_str());
        if (link(from.c_str(), path.c_str()) == 0) {
            lock_fd = held;
            return true;
        }
        int saved = errno;
        dos_forget_temporary(path.c_str());
        if (saved != EEXIST) {
            if (held >= 0) close(held);
            errno = saved;
            return false;
        }
    }
    if (held >= 0) close(held);
    errno = EEXIST;
    return false;
}

/* ---- Files without a name ---- */

// Set once the system has refused an unnamed file its name for want of the means (no
// /proc, a file system that cannot link it): later files are named from the start.
static bool unnamed_off = false;
// Set once a link by the descriptor alone (AT_EMPTY_PATH) has been refused: it needs a
// privilege that not every process has, and /proc/self/fd serves as well.
static bool empty_path_off = false;

int dos_open_unnamed(const std::string& dir, mode_t mode) {
#ifdef O_TMPFILE
    if (unnamed_off) return -1;
    sweep_once(dir);
    return open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
#else
    (void)dir;
    (void)mode;
    return -1;
#endif
}

int dos_open_unnamed_at(int dir_fd, const std::string& named, mode_t mode) {
#ifdef O_TMPFILE
    if (unnamed_off) return -1;
    sweep_named(dir_fd, named);
    return openat(dir_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
#else
    (void)dir_fd;
    (void)named;
    (void)mode;
    return -1;
#endif
}

bool dos_link_unnamed_at(int fd, int dir_fd, const char* name) {
    if (!empty_path_off) {
        if (linkat(fd, "", dir_fd, name, AT_EMPTY_PATH) == 0) return true;
        if (errno != EPERM && errno != EINVAL && errno != ENOENT) return false;
        if (errno != ENOENT) empty_path_off = true;
    }
    char by_fd[48];
    std::snprintf(by_fd, sizeof by_fd, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, by_fd, dir_fd, name, AT_SYMLINK_FOLLOW) == 0;
}

bool dos_link_unnamed(int fd, const std::string& path) { return dos_link_unnamed_at(fd, AT_FDCWD, path.c_str()); }

void dos_unnamed_refused() { unnamed_off = true; }

#ifdef TALVEX_TEST_SEAMS
void dos_temporaries_reset() {
    swept_dirs.clear();
    swept_names.clear();
    unnamed_off = false;
    empty_path_off = false;
}
#endif

bool dos_name_unnamed(int fd, const std::string& dir, std::string& path, int& lock_fd) {
    lock_fd = -1;
    // The lock is taken before the file has a name, so that the name is never seen
    // unlocked; nobody else can hold a file without a name.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    const int held = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (held < 0) return false;
    for (int attempt = 0; attempt < temp_attempts; ++attempt) {
        path = random_name(dir);
        dos_note_temporary(path.c_str());
        if (dos_link_unnamed(fd, path)) {
            lock_fd = held;
            return true;
        }
        int saved = errno;
        dos_forget_temporary(path.c_str());
        if (saved != EEXIST) {
            close(held);
            errno = saved;
            return false;
        }
    }
    close(held);
    errno = EEXIST;
    return false;
}

/* ---- The run's temporaries ---- */

// A program has few files being replaced at once (matlist its two outputs and a kept
// old list, catpad one save and two backup links), or two batches of them (the installer
// over an old install: one being put in place while the next is written); the slots
// leave room for more.
constexpr int temporary_slots = 2 * static_cast<int>(dos_replace_batch_most) + 8;
constexpr std::size_t temporary_path_room = 4096;

// A slot is free, being filled by the thread that took it, or holds a noted path. Two
// threads may note and forget at once (one writing files while another puts a batch in
// place), and a signal handler reads the slots: each slot's state is a lock-free atomic.
enum : int { slot_free = 0, slot_filling = 1, slot_noted = 2 };
struct temporary_slot {
    std::atomic<int> state;
    std::uint32_t hash;
    char path[temporary_path_room];
};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slots");
static temporary_slot slots[temporary_slots];

// Where the search for a path's slot starts: a path is found at once, or a step or two
// further, however many are noted.
static std::uint32_t path_hash(const char* path, std::size_t length) {
    std::uint32_t h = 2166136261u;
    for (std::size_t k = 0; k < length; ++k) h = (h ^ static_cast<unsigned char>(path[k])) * 16777619u;
    return h;
}

void dos_note_temporary(const char* host_path) {
    const std::size_t length = std::strlen(host_path);
    if (length >= temporary_path_room) return;
    const std::uint32_t hash = path_hash(host_path, length);
    for (int step = 0; step < temporary_slots; ++step) {
        temporary_slot& slot = slots[(hash + std::uint32_t(step)) % temporary_slots];
        int free = slot_free;
        if (!slot.state.compare_exchange_strong(free, slot_filling, std::memory_order_acquire)) continue;
        std::memcpy(slot.path, host_path, length + 1);
        slot.hash = hash;
        slot.state.store(slot_noted, std::memory_order_release);
        return;
    }
}

void dos_forget_temporary(const char* host_path) {
    const std::size_t length = std::strlen(host_path);
    if (length == 0 || length >= temporary_path_room) return;
    const std::uint32_t hash = path_hash(host_path, length);
    for (int step = 0; step < temporary_slots; ++step) {
        temporary_slot& slot = slots[(hash + std::uint32_t(step)) % temporary_slots];
        if (slot.state.load(std::memory_order_acquire) != slot_noted || slot.hash != hash ||
            std::strcmp(slot.path, host_path) != 0)
            continue;
        slot.state.store(slot_free, std::memory_order_release);
        return;
    }
}

void dos_discard_temporaries() {
    for (temporary_slot& slot : slots) {
        if (slot.state.load(std::memory_order_acquire) != slot_noted) continue;
        unlink(slot.path);
        slot.state.store(slot_free, std::memory_order_release);
    }
}

/* ---- Signals of a program without a console ---- */

// Set while two renames that belong together are being made: a signal that comes to
// another thread then is kept for the thread making them, which acts on it after the
// second rename.
static volatile std::sig_atomic_t renames_held = 0;
static volatile std::sig_atomic_t held_signal = 0;

static void discard_and_die(int sig) {
    if (renames_held) {
        held_signal = sig;
        return;
    }
    dos_discard_temporaries();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void dos_discard_temporaries_on_signals() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = discard_and_die;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(sig, &action, nullptr);
    }
}

/* ---- Two renames as one ---- */

static sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    return set;
}

void dos_hold_ending_signals(sigset_t& saved) {
    const sigset_t set = ending_signals();
    pthread_sigmask(SIG_BLOCK, &set, &saved);
    renames_held = 1;
}

void dos_release_ending_signals(const sigset_t& saved) {
    renames_held = 0;
    // A signal that came to this thread meanwhile is acted on as the mask is put back.
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (const int sig = held_signal) {
        held_signal = 0;
        std::raise(sig);
    }
}
