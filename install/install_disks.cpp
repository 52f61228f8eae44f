// The disks of the source drive's set.
#include "install_disks.h"

#include "console.h"
#include "dos_drives.h"
#include "dosfs.h"
#include "install_procedure.h"

#include <string>

int disk_change_key(int key) {
    if (key != key_ext(scan_f12)) return key;
    std::string title;
    if (dos_next_disk(title)) con_set_title(title);
    return -1;
}

namespace {

bool drive_holds(const std::string& drive, const char* disc_vol) {
    dos_find_block found;
    return dos_find_first(drive + "\\*.*", attr_volume, found) == 0 && label_matches(found.name, disc_vol);
}

}  // namespace

bool insert_disk_from_set(const std::string& drive, const char* disc_vol) {
    const int number = dos_drive_of(drive);
    if (number == 0) return false;
    const char letter = static_cast<char>('A' + number - 1);
    const int disks = dos_drive_disks(letter);
    if (disks < 2) return false;
    const int was_in = dos_drive_current(letter);
    for (int k = 0; k < disks; ++k) {
        if (!dos_drive_insert(letter, k) || !drive_holds(drive, disc_vol)) continue;
        con_set_title(dos_drive_title(letter));
        return true;
    }
    dos_drive_insert(letter, was_in);
    return false;
}
