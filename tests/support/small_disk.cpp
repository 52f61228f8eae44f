/*
 * Mounts small file systems for tests that need a full or failing disk or one short of inodes, and
 * fills them to a chosen level. A constructor makes a mount point and then mounts on it; a failed
 * mount leaves path empty or mounted false, which a test must look at before use. The failing disk
 * stacks a loop-mounted ext4 image on a tmpfs, so the upper one has to be unmounted first.
 */
#include "small_disk.h"

#include "scratch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

small_disk::small_disk(const std::string& size, int inodes, disk_kind kind) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "talvex-disk-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        ADD_FAILURE() << "cannot make a mount point";
        return;
    }
    if (kind == disk_kind::ext4) {
        // The image lies beside the mount point, since anything inside would be hidden by the
        // mount.
        image = std::string(buf.data()) + ".img";
        std::string out;
        std::string made = "truncate -s " + size + " " + shell_quote(image) + " && PATH=$PATH:/usr/sbin:/sbin mkfs.ext4 -q -O ^has_journal " +
                           (inodes > 0 ? "-N " + std::to_string(inodes) + " " : "") + shell_quote(image) + " && mount -o loop " +
                           shell_quote(image) + " " + shell_quote(buf.data()) + " 2>&1";
        if (run_command(made, "/", &out) != 0) {
            ADD_FAILURE() << "cannot make and mount an ext4 image (the tests run as root): " << out;
            // path is still empty here, so the destructor will do nothing: the folder and image
            // must be removed now.
            rmdir(buf.data());
            std::remove(image.c_str());
            return;
        }
        path = buf.data();
        return;
    }
    std::string options = "size=" + size + ",mode=0755";
    if (inodes > 0) options += ",nr_inodes=" + std::to_string(inodes);
    if (mount("tmpfs", buf.data(), "tmpfs", 0, options.c_str()) != 0) {
        ADD_FAILURE() << "cannot mount a tmpfs (the tests run as root): " << std::strerror(errno);
        rmdir(buf.data());
        return;
    }
    path = buf.data();
}

small_disk::~small_disk() {
    if (path.empty()) return;
    // Attributes set by a test would keep its files; chattr -i on everything first.
    run_command("chattr -R -ia . 2>/dev/null", path);
    // A lazy unmount works even while a file on the disk is open; rmdir needs the mount gone from
    // the folder.
    umount2(path.c_str(), MNT_DETACH);
    rmdir(path.c_str());
    if (!image.empty()) std::remove(image.c_str());
}

std::string small_disk::at(const std::string& relative) const { return path + "/" + relative; }

failing_disk::failing_disk() {
    if (backing.path.empty()) return;
    std::string tmpl = (std::filesystem::temp_directory_path() / "talvex-failing-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    mount_point = tmpl;
    const std::string image = backing.at("disk.img");
    // truncate makes a sparse file, so a 64 MB image fits on the 6 MB tmpfs until enough of its
    // blocks are really written.
    mounted = run_command("truncate -s 64M " + shell_quote(image) +
                              " && PATH=$PATH:/usr/sbin:/sbin mkfs.ext4 -q -F -O ^has_journal " + shell_quote(image) +
                              " && mount -o loop,errors=continue " + shell_quote(image) + " " + shell_quote(mount_point),
                          "/") == 0;
}

failing_disk::~failing_disk() {
    if (mount_point.empty()) return;
    // This body runs before the member backing is destroyed, so the ext4 disk goes before the
    // tmpfs that holds its image.
    umount2(mount_point.c_str(), MNT_DETACH);
    rmdir(mount_point.c_str());
}

bool use_up_inodes(const small_disk& disk, int keep) {
    struct statvfs vfs {};
    // The folder takes an inode itself, so it is made before the free ones are counted. With 20
    // free and keep 3, the loop then makes 17 files.
    std::filesystem::create_directory(disk.at("fill"));
    if (statvfs(disk.path.c_str(), &vfs) != 0) return false;
    long free_inodes = static_cast<long>(vfs.f_favail);
    for (long i = 0; i < free_inodes - keep; ++i) {
        int fd = open(disk.at("fill/" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) {
            ADD_FAILURE() << "cannot fill the disk's inodes: " << std::strerror(errno);
            return false;
        }
        close(fd);
    }
    // Counted again because a file system need not use exactly one inode per file; a result other
    // than keep is a failure.
    if (statvfs(disk.path.c_str(), &vfs) != 0 || static_cast<long>(vfs.f_favail) != keep) {
        ADD_FAILURE() << "free inodes left: " << vfs.f_favail << " of " << free_inodes;
        return false;
    }
    return true;
}

bool use_up_space(const small_disk& disk, long keep) {
    struct statvfs vfs {};
    if (statvfs(disk.path.c_str(), &vfs) != 0) return false;
    long free_bytes = static_cast<long>(vfs.f_bavail * vfs.f_frsize);
    // Already at or below keep counts as done. Otherwise 65536 bytes free and keep 4096 give a
    // file of 61440 bytes.
    if (free_bytes <= keep) return true;
    write_file(disk.at("fill.bin"), std::string(static_cast<std::size_t>(free_bytes - keep), 'f'));
    return true;
}
