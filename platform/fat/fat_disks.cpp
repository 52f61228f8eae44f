// The disks the image reader keeps: each image's volume opened once and kept while the
// same file, unwritten, stands under its path (an image written just before it was
// opened is read afresh at each call until it has settled).
#include "fat_disks.h"

#include <algorithm>
#include <ctime>
#include <sys/stat.h>

namespace {

// The kept disks, the one used last first. Shared by every call of the reader.
std::mutex disks_lock;
std::vector<std::shared_ptr<fat_disk>> kept;

fat_identity identity_of(const struct stat& st) {
    fat_identity id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    id.changed = st.st_ctim;
    return id;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

long long nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

// True when the image had settled before it was opened: a write after the open then
// changes its times.
bool settled(const fat_disk& disk) {
    return nanoseconds(disk.opened) - nanoseconds(disk.identity.changed) > fat_settle_ns;
}

bool same_identity(const fat_identity& a, const fat_identity& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size && same_time(a.modified, b.modified) &&
           same_time(a.changed, b.changed);
}

}  // namespace

std::unique_lock<std::mutex> fat_lock_disks() { return std::unique_lock<std::mutex>(disks_lock); }

std::shared_ptr<fat_disk> fat_disk_at(const std::string& image_path, std::string& error,
                                      const struct stat* looked_now) {
    // One look at the path tells whether the kept disk is still the one there: the path
    // is followed (a drive's link may have been pointed elsewhere) and the file's times
    // change with every write to it.
    struct stat now {};
    const bool looked = looked_now ? (now = *looked_now, true) : stat(image_path.c_str(), &now) == 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i]->path != image_path) continue;
        if (looked && settled(*kept[i]) && same_identity(kept[i]->identity, identity_of(now))) {
            std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                        kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return kept.front();
        }
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    auto disk = std::make_shared<fat_disk>();
    clock_gettime(CLOCK_REALTIME_COARSE, &disk->opened);
    if (!fat_open_volume(image_path, disk->vol, error)) return nullptr;
    // The identity of the file opened (not of the one looked at before: the path may have
    // changed in between), so that a change after the open is seen at the next call.
    struct stat opened {};
    if (fstat(disk->vol.fd, &opened) != 0) {
        error = "the disk image cannot be read";
        return nullptr;
    }
    disk->path = image_path;
    disk->identity = identity_of(opened);
    if (kept.size() == fat_kept_disks) kept.pop_back();
    kept.insert(kept.begin(), disk);
    return disk;
}

void fat_forget_disks() {
    auto lock = fat_lock_disks();
    kept.clear();
}
