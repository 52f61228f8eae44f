// The listings of the host directories that names were last looked up in, so that a
// program writing many new files into one directory (an install) does not read the
// whole directory again for each new name's case-blind lookup.
//
// A listing holds a directory's entries by their upper-case form. It is read once and
// then kept up to date from the system's notices of the directory's changes (inotify):
// every entry created, deleted or renamed in it, by this program or by any other, is
// told to the listing before the next lookup answers. A listing is dropped when the
// notices cannot keep it true: the directory itself is deleted or moved, its path now
// names another directory (a drive pointed elsewhere), or notices were lost. Where the
// system gives no notices, each lookup reads the directory as it is.
//
// On a file system whose every change is noticed (not a network one), the listing also
// answers the lookups that need no case-blind match: a name it does not hold does not
// exist, and a directory found under a name stays the same directory until a notice
// names it, so that resolving the names of many files in one folder looks at the disk
// for none of the folders on the way.
#include "dos_internal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <list>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// Directories whose listings are kept: the few looked up in at the time (an install
// reads from one and writes into another, each below a drive's root).
constexpr std::size_t kept_listings = 8;
// The changes that alter a directory's entries, and the ends of the directory itself.
constexpr std::uint32_t watched_changes = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                          IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Room for many notices in one read.
constexpr std::size_t notice_buffer_size = 64 * 1024;

struct listing {
    std::string dir;  // host path of the directory, as the lookups give it
    dev_t dev = 0;
    ino_t ino = 0;
    int watch = -1;
    std::unordered_map<std::string, std::vector<std::string>> names;  // upper case -> entries
    // Entries last seen as directories (not links), by their exact names, with the status
    // then taken: until a notice names the entry again, it is the same directory.
    std::unordered_map<std::string, struct stat> directories;
    // The directory lies on a file system whose every change is noticed here: not one
    // that others change from elsewhere (a network or user-space file system), whose
    // changes come without notices. Only then may the listing answer for a name whose
    // exact entry has not been looked at.
    bool sees_all = false;
};

struct listing_state {
    int notices = -1;           // the inotify descriptor; -1 before the first use
    bool unavailable = false;   // the system gives no notices: nothing is kept
    std::list<listing> kept;    // the most recently used first
    // Set in a child process made by fork: the descriptor it inherited reads the
    // parent's notices too, so the child starts afresh with one of its own.
    volatile bool forked = false;
};

listing_state& state() {
    static listing_state s;
    return s;
}

void drop(std::list<listing>::iterator it) {
    listing_state& s = state();
    if (it->watch >= 0) inotify_rm_watch(s.notices, it->watch);
    s.kept.erase(it);
}

void drop_all() {
    listing_state& s = state();
    while (!s.kept.empty()) drop(s.kept.begin());
}

void after_fork_in_child() { state().forked = true; }

bool notices_ready() {
    listing_state& s = state();
    if (s.forked) {
        // The parent's listings and watches stay the parent's: none is removed here,
        // since the inherited descriptor shares them.
        s.forked = false;
        if (s.notices >= 0) close(s.notices);
        s.notices = -1;
        s.kept.clear();
    }
    if (s.notices >= 0) return true;
    if (s.unavailable) return false;
    static const bool registered = pthread_atfork(nullptr, nullptr, after_fork_in_child) == 0;
    (void)registered;
    s.notices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (s.notices < 0) s.unavailable = true;
    return s.notices >= 0;
}

void add_name(listing& l, const std::string& name) {
    std::vector<std::string>& same = l.names[dos_upper(name)];
    if (std::find(same.begin(), same.end(), name) == same.end()) same.push_back(name);
}

void remove_name(listing& l, const std::string& name) {
    const std::string upper = dos_upper(name);
    auto it = l.names.find(upper);
    if (it == l.names.end()) return;
    auto at = std::find(it->second.begin(), it->second.end(), name);
    if (at != it->second.end()) it->second.erase(at);
    if (it->second.empty()) l.names.erase(it);
}

// Applies every notice waiting to the listings it concerns.
void take_notices() {
    listing_state& s = state();
    alignas(inotify_event) static char buffer[notice_buffer_size];
    for (;;) {
        const ssize_t got = read(s.notices, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;  // none waiting (EAGAIN), or the descriptor failed
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                drop_all();
                continue;
            }
            auto it = std::find_if(s.kept.begin(), s.kept.end(),
                                   [&](const listing& l) { return l.watch == e->wd; });
            if (it == s.kept.end()) continue;
            if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                drop(it);
                continue;
            }
            if (e->len == 0) continue;
            const std::string name = e->name;  // the kernel pads it with NULs
            it->directories.erase(name);
            if (e->mask & (IN_CREATE | IN_MOVED_TO)) add_name(*it, name);
            if (e->mask & (IN_DELETE | IN_MOVED_FROM)) remove_name(*it, name);
        }
        // Room was left for a notice of the longest name: the queue is empty.
        if (static_cast<std::size_t>(got) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer) return;
    }
}

// True when every change to a directory on the file system of dir reaches this machine's
// notices: false for the network and user-space file systems, where other machines or a
// server make changes the kernel never sees.
bool notices_see_all(const std::string& dir) {
    struct statfs fs {};
    if (statfs(dir.c_str(), &fs) != 0) return false;
    static const unsigned long remote[] = {
        0x6969,      // NFS
        0x517B,      // SMB
        0xFF534D42,  // CIFS
        0xFE534D42,  // SMB2
        0x65735546,  // FUSE
        0x01021997,  // 9P
        0x00C36400,  // Ceph
        0x5346414F,  // AFS
        0x6B414653,  // kAFS
        0x73757245,  // Coda
        0x47504653,  // GPFS
        0x0BD00BD0,  // Lustre
        0x013111A8,  // IBRIX
    };
    const unsigned long type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFul;
    return std::find(std::begin(remote), std::end(remote), type) == std::end(remote);
}

// Reads dir's entries into l. The watch is set first, so that no change made while the
// entries are read is missed (one that is both read and noticed is harmless).
bool read_entries(const std::string& dir, listing& l) {
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") add_name(l, name);
    }
    closedir(d);
    return true;
}

// The kept listing of dir, or a new one; nullptr when none can be had. With refresh, the
// notices waiting are taken first, so that the listing is up to date; without, the
// caller has just taken them.
listing* listing_of(const std::string& dir, const struct stat& st, bool refresh = true) {
    listing_state& s = state();
    if (refresh) take_notices();
    auto it = std::find_if(s.kept.begin(), s.kept.end(), [&](const listing& l) { return l.dir == dir; });
    if (it != s.kept.end()) {
        if (it->dev == st.st_dev && it->ino == st.st_ino) {
            s.kept.splice(s.kept.begin(), s.kept, it);
            return &s.kept.front();
        }
        drop(it);  // the path names another directory now
    }
    listing fresh;
    fresh.dir = dir;
    fresh.dev = st.st_dev;
    fresh.ino = st.st_ino;
    fresh.watch = inotify_add_watch(s.notices, dir.c_str(), watched_changes);
    if (fresh.watch < 0) return nullptr;
    // Two paths of one directory share a watch: the older listing goes.
    auto twin = std::find_if(s.kept.begin(), s.kept.end(), [&](const listing& l) { return l.watch == fresh.watch; });
    if (twin != s.kept.end()) s.kept.erase(twin);
    if (!read_entries(dir, fresh)) {
        inotify_rm_watch(s.notices, fresh.watch);
        return nullptr;
    }
    fresh.sees_all = notices_see_all(dir);
    s.kept.push_front(std::move(fresh));
    if (s.kept.size() > kept_listings) drop(std::prev(s.kept.end()));
    return &s.kept.front();
}

bool all_upper(const std::string& name) {
    return std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Among the entries equal to a name with case ignored: the upper-case one, else the
// first in name order.
std::string best_match(std::vector<std::string> matches) {
    std::sort(matches.begin(), matches.end());
    auto upper = std::find_if(matches.begin(), matches.end(), all_upper);
    return upper != matches.end() ? *upper : matches.front();
}

}  // namespace

bool dos_listing_match(const std::string& dir, const std::string& given, std::string& found,
                       const struct stat* dir_st) {
    const std::string key = dir.empty() ? "." : dir;
    struct stat st {};
    if (dir_st) st = *dir_st;
    else if (stat(key.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return false;
    const listing* l = notices_ready() ? listing_of(key, st) : nullptr;
    if (l) {
        auto it = l->names.find(dos_upper(given));
        if (it == l->names.end()) return false;
        found = best_match(it->second);
        return true;
    }
    // No notices: the directory as it is now.
    listing once;
    if (!read_entries(key, once)) return false;
    auto it = once.names.find(dos_upper(given));
    if (it == once.names.end()) return false;
    found = best_match(it->second);
    return true;
}

listing_says dos_listing_lookup(const std::string& dir, const struct stat& dir_st, const std::string& given,
                                std::string& found, struct stat& child_st, bool& child_known, bool refresh) {
    child_known = false;
    if (!S_ISDIR(dir_st.st_mode) || !notices_ready()) return listing_says::unknown;
    listing* l = listing_of(dir.empty() ? "." : dir, dir_st, refresh);
    if (!l || !l->sees_all) return listing_says::unknown;
    auto it = l->names.find(dos_upper(given));
    if (it == l->names.end()) return listing_says::absent;
    // The exact name first, as a lookup on the disk finds it.
    found = std::find(it->second.begin(), it->second.end(), given) != it->second.end() ? given : best_match(it->second);
    auto seen = l->directories.find(found);
    if (seen != l->directories.end()) {
        child_st = seen->second;
        child_known = true;
    }
    return listing_says::present;
}

void dos_listing_note_directory(const std::string& dir, const std::string& name, const struct stat& st) {
    listing_state& s = state();
    const std::string key = dir.empty() ? "." : dir;
    auto it = std::find_if(s.kept.begin(), s.kept.end(), [&](const listing& l) { return l.dir == key; });
    if (it != s.kept.end() && S_ISDIR(st.st_mode)) it->directories[name] = st;
}

#ifdef TALVEX_TEST_SEAMS
void dos_listing_reset() {
    drop_all();
    listing_state& s = state();
    if (s.notices >= 0) close(s.notices);
    s.notices = -1;
    s.unavailable = false;
}
#endif
