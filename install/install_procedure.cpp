// The install procedure: the rows of one option, each one directory copied.
#include "install_procedure.h"

#include "console.h"
#include "dos_case.h"
#include "dosfs.h"
#include "install_copy.h"
#include "install_disks.h"
#include "install_tables.h"
#include "install_unattended.h"
#include "install_windows.h"


/* ---- Comparisons ---- */

namespace {

bool same_letter(char a, char b) {
    return dos_upper(a) == dos_upper(b);
}

// Labels are compared over their first 8 characters, the length of the disk table's
// names (a volume label may hold 11).
constexpr std::size_t label_length = 8;

}  // namespace

bool same_start(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t k = 0; k < prefix.size(); ++k)
        if (!same_letter(text[k], prefix[k])) return false;
    return true;
}

bool label_matches(const std::string& label, const std::string& disc_vol) {
    const std::string a = label.substr(0, label_length);
    const std::string b = disc_vol.substr(0, label_length);
    return a.size() == b.size() && same_start(a, b);
}

/* ---- The checks of one row ---- */

namespace {

// True when the source drive holds the row's disk, by its volume label.
bool right_disk(const proc& row) {
    dos_find_block found;
    if (dos_find_first(source_drive + "\\*.*", attr_volume, found) != 0) return false;
    return label_matches(found.name, disk[row.disc - 1].disc_vol);
}

// Links count: a copy replaces a link standing under a file's name.
bool holds_files(const std::string& directory) { return dos_holds_files(directory); }

// The row's destination: the previous row's when this one continues it, else asked
// for or fixed by the row, and then remembered in save_path.
std::string settle_destination(int i) {
    const proc& row = procedure[i];
    if (i != 0 && same_start(procedure[i - 1].dest_path, row.dest_path)) return save_path;
    std::string path = row.dest_path;
    if (row.force == 0) path = unattended() ? unattended_destination(i) : get_dest(i);
    save_path = dest_drive + path;
    return save_path;
}

// The disk is asked for at row 0 and whenever the row's disk is not the previous row's.
bool new_disk(int i) {
    if (i == 0) return true;
    const std::string lab = disk[procedure[i].disc - 1].disc_lab;
    return !same_start(disk[procedure[i - 1].disc - 1].disc_lab, lab);
}

enum class row_end { done, retry, cancel };

// The progress window, shown only when someone is there to see it.
void progress(int function, const std::string& in_file, const std::string& out_file, std::int16_t drive) {
    if (!unattended()) status_window(function, in_file, out_file, drive);
}

// Copies every ordinary file of the source directory. Pre: found holds the first file.
row_end copy_row(const std::string& source_path, const std::string& dest_path,
                 dos_find_block& found) {
    std::string source_file = source_path + found.name;
    progress(1, source_file, dest_path, dest_no);
    dos_mkdir(dest_path);  // may exist already; a real failure shows at the first copy
    for (;;) {
        const std::string dest_file = dest_path + "\\" + found.name;
        unattended_step(source_file + " -> " + dest_file);
        const char answer = copy_file(source_file, dest_path, found.name);
        if (answer == ' ' && unattended()) unattended_copied(source_file, dest_file, found.size);
        if (answer == 'C' || answer == 'R') {
            progress(3, "", "", 0);
            return answer == 'C' ? row_end::cancel : row_end::retry;
        }
        const bool more = dos_find_next(found) == 0;
        if (more) source_file = source_path + found.name;
        progress(2, source_file, dest_path, dest_no);
        if (!more) break;
    }
    progress(3, "", "", 0);
    return row_end::done;
}

// Runs row i; false when the option ends here.
bool run_row(int i) {
    const proc& row = procedure[i];
    const std::string source_path = source_drive + row.source_path + "\\";
    const std::string dest_path = settle_destination(i);

    // Unattended, the disk request is answered from the drive's set by the disk check.
    if (new_disk(i) && !unattended())
        instruction_window(std::string("Place ") + disk[row.disc - 1].disc_lab + " in Drive " +
                           source_drive);

    for (;;) {
        // A drive holding a set of disks is looked through before the user is asked.
        const type_disk& wanted = disk[row.disc - 1];
        if (!right_disk(row) && !insert_disk_from_set(source_drive, wanted.disc_vol)) {
            if (unattended()) unattended_missing_disk(source_drive, wanted.disc_vol, wanted.disc_lab);
            if (error_dialog("Incorrect Disk Inserted", "Press R - Retry, C - Cancel") == 'C')
                return false;
            continue;
        }
        if ((row.overwrit == 0 || row.overwrit == 2) && holds_files(dest_path) &&
            guard_destination(row.overwrit, dest_path) == guard_answer::end_option)
            return false;

        dos_find_block found;
        unattended_step(source_path);
        if (dos_find_first(source_path + "*.*", 0, found) != 0) {
            if (error_dialog("Invalid Source Path Name", "Press R - Retry, C - Cancel") == 'C')
                return false;
            continue;
        }
        switch (copy_row(source_path, dest_path, found)) {
        case row_end::done: return true;
        case row_end::cancel: return false;
        case row_end::retry: break;
        }
    }
}

}  // namespace

guard_answer guard_destination(int overwrit, const std::string& dest_path) {
    if (unattended()) return unattended_guard(overwrit, dest_path);
    if (overwrit == 0) {
        // " already exits" (sic) is the installer's own screen text for a refused
        // destination, kept letter for letter as its users have always seen it; the
        // question of overwrit 2 below has always said "exists".
        error_dialog(dest_path + " already exits", "Press any key to continue...");
        return guard_answer::end_option;
    }
    if (overwrit == 2) {
        // Only O overwrites and only C cancels: any other key gives the bell and the
        // question stays, its echo blanked (the dialog centres the line of n characters
        // from column 30 - n/2, so the echo stands right after it).
        const std::string question = "Press C - Cancel  O - Overwrite";
        const int echo_col = 30 - static_cast<int>(question.size()) / 2 + static_cast<int>(question.size());
        error_window(1, dest_path + " already exists");
        char key = error_window(2, question);
        while (key != 'C' && key != 'O') {
            con_bell();
            con_goto(echo_col, 4);
            con_put_char(' ');
            key = error_window(2, question);
        }
        error_window(3, "");
        if (key == 'C') return guard_answer::end_option;
    }
    return guard_answer::go_on;
}

/* ---- One option ---- */

void selection(int option_letter) {
    const int option_number = option_letter - 'A' + 1;
    dest_drive = unattended() ? unattended_dest_drive() : get_drive(2);
    for (int i = 0; procedure[i].opt != 0; ++i) {
        if (procedure[i].opt != option_number) continue;
        if (!run_row(i)) return;
    }
}
