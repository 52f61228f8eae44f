// What the installer installs, as constant tables, and the installer's shared state.
//
// The menu texts (`option`), the distribution disks (`disk`) and the install steps
// (`procedure`) are the whole of what is installed: changing what goes where means
// changing these tables only.
#pragma once

#include <cstdint>
#include <string>

/* ---- Menu options ---- */

// Letters A to F select option numbers 1 to 6; the text of letter L is option[L - 'A'].
constexpr int option_count = 6;
extern const char* const option[option_count];

/* ---- Distribution disks ---- */

struct type_disk {
    const char* disc_vol;  // volume label that identifies the disk (at most 8 characters compared)
    const char* disc_lab;  // the disk's name as the user sees it in the disk request
};

// Disk number n (1 to 6) is disk[n - 1].
constexpr int disk_count = 6;
extern const type_disk disk[disk_count];

/* ---- Install steps ---- */

struct proc {
    std::int16_t opt;         // option number running this row; 0 only in the end row
    std::int16_t disc;        // disk number that must be in the source drive
    std::int16_t force;       // 0 = ask for the destination suggesting dest_path; else take it
    std::int16_t overwrit;    // 0 = refuse a destination holding files, 2 = ask, other = no check
    const char* source_path;  // directory on the disk from its root ("\LISP"); null in the end row
    const char* dest_path;    // directory on the destination drive ("\TALVEX"); null in the end row
};

// 18 install steps in the order they run, then the end row (all zero, null texts).
constexpr int procedure_rows = 19;
extern const proc procedure[procedure_rows];

/* ---- Installer state, shared by the menu, the procedure, the copy and the dialogs ---- */

extern char current_option;      // letter last accepted at the menu; a blank at start
extern std::string source_drive; // source drive, letter and colon; empty until known
extern std::string dest_drive;   // destination drive, letter and colon; empty until known
extern std::int16_t dest_no;     // number of the drive in dest_drive, A = 0; set by get_drive
extern std::string save_path;    // destination directory (drive and path) last chosen

// Puts the installer state back to its start values (a new run of the program).
void reset_installer_state();
