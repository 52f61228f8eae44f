// The disks of the source drive's set.
#include "install_disks.h"

#include "console.h"
#include "dos_drives.h"

#include <string>

int disk_change_key(int key) {
    if (key != key_ext(scan_f12)) return key;
    std::string title;
    if (dos_next_disk(title)) con_set_title(title);
    return -1;
}
