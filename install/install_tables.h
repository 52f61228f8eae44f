// What the installer installs, as constant tables.
//
// The menu texts (`option`), the distribution disks (`disk`) and the install steps
// (`procedure`) are the whole of what is installed: changing what goes where means
// changing these tables only.
#pragma once

#include <cstdint>

/* ---- Menu options ---- */

// Letters A to F select option numbers 1 to 6; the text of letter L is option[L - 'A'].
constexpr int option_count = 6;
extern const char* const option[option_count];

// The letter of an option number (1 = 'A'), and the number of a letter ("A" to "F").
constexpr char letter_of_option(int number) { return static_cast<char>('A' + number - 1); }
constexpr int option_of_letter(char letter) { return letter - 'A' + 1; }

/* ---- Distribution disks ---- */

struct type_disk {
    const char* volume_label;  // the label that identifies the disk (at most 8 characters compared)
    const char* disk_name;     // the disk's name as the user sees it in the disk request
};

// Disk number n (1 to 6) is disk[n - 1].
constexpr int disk_count = 6;
extern const type_disk disk[disk_count];

/* ---- Install steps ---- */

// How a row meets a destination that already holds files.
enum class full_destination : std::int16_t {
    refuse = 0,     // report it and end the option
    copy_over = 1,  // no check: copy over whatever is there
    ask = 2,        // ask the user, who may cancel the option or overwrite
};

struct proc {
    std::int16_t option_number;  // option running this row; 0 only in the end row
    std::int16_t disk_number;    // disk that must be in the source drive (1 to 6)
    bool fixed_destination;      // take dest_path as it stands; else ask, suggesting it
    full_destination when_full;  // what a destination holding files means for the row
    const char* source_path;     // directory on the disk from its root ("\LISP"); null in the end row
    const char* dest_path;       // directory on the destination drive ("\TALVEX"); null in the end row
};

// 18 install steps in the order they run, then the end row (all zero, null texts).
constexpr int procedure_rows = 19;
extern const proc procedure[procedure_rows];

// The disk that row of the procedure needs. Pre: the row is not the end row.
inline const type_disk& disk_of(const proc& row) { return disk[row.disk_number - 1]; }
