// The disks in the source drive and the drive's set.
#include "install_disks.h"

#include "console.h"
#include "dos_case.h"
#include "dos_drives.h"
#include "dosfs.h"

namespace {

// Labels are compared over their first 8 characters, the length of the disk table's
// names (a volume label may hold 11).
constexpr std::size_t label_length = 8;

}  // namespace

bool label_matches(const std::string& label, const std::string& volume_label) {
    return dos_same_letters(label.substr(0, label_length), volume_label.substr(0, label_length));
}

bool drive_holds(const std::string& drive, const char* volume_label, int* failure) {
    dos_find_block found;
    const bool holds = dos_find_first(drive + "\\*.*", attr_volume, found) == 0 && label_matches(found.name, volume_label);
    if (failure) *failure = holds ? 0 : found.failure;
    return holds;
}

int disk_change_key(int key) {
    if (key != key_ext(scan_f12)) return key;
    std::string title;
    if (dos_next_disk(title)) con_set_title(title);
    return -1;
}

bool insert_disk_from_set(const std::string& drive, const char* volume_label) {
    const int number = dos_drive_of(drive);
    if (number == 0) return false;
    const char letter = static_cast<char>('A' + number - 1);
    const int disks = dos_drive_disks(letter);
    if (disks < 2) return false;
    const int was_in = dos_drive_current(letter);
    for (int index = 0; index < disks; ++index) {
        if (!dos_drive_insert(letter, index) || !drive_holds(drive, volume_label)) continue;
        con_set_title(dos_drive_title(letter));
        return true;
    }
    dos_drive_insert(letter, was_in);
    return false;
}
