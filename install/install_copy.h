// Copying one file into the destination directory, and making that directory.
#pragma once

#include "dosfs.h"
#include "install_front.h"
#include "install_state.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The copy buffer, where the system cannot copy a file itself (from an image, or between
// two kinds of file system): files go through it this many bytes at a time, enough to
// keep a disk busy.
constexpr std::size_t copy_buffer_size = std::size_t{256} << 10;

// The two files of one copy: the source open for reading and the destination written
// under a temporary name beside its final name (a new file under no name at all).
// However the copy ends, the destructor closes the source and removes the temporary
// unless it was put in place; while the copy lives, state.copy_under_way names it, so
// that a break abandons it too.
class copy_files {
  public:
    explicit copy_files(install_state& state);
    ~copy_files();
    copy_files(const copy_files&) = delete;
    copy_files& operator=(const copy_files&) = delete;

    // Closes the source and removes the temporary copy. Safe twice and from the break
    // handler.
    void abandon();

    dos_reader source;  // the file copied from
    dos_replace dest;   // the copy, until it is put in place

  private:
    install_state& run;  // the run whose copy_under_way names this copy
};

// The copies of one option, from its first row to its end: the replacements of old
// files written whole and waiting to be forced to the disk together and renamed into
// place (a batch of at most batch_room files or dos_replace_batch_bytes, handed over to be
// put in place by a thread of its own when full, while the next is written, and put in
// place at the end of each row), and the file systems of the option's destinations,
// forced to the disk before the option is done. selection makes one for each option;
// while it lives, state.copies names it, so that a break abandons its waiting files too.
class option_copies {
  public:
    explicit option_copies(install_state& state);
    ~option_copies();
    option_copies(const option_copies&) = delete;
    option_copies& operator=(const option_copies&) = delete;

    // Waits for the batch handed over and removes the waiting files. Safe twice and from
    // the break handler.
    void abandon();

    const std::size_t batch_room;            // the files a batch holds in this run
    std::vector<dos_replace> waiting;        // replacements written whole, not yet in place
    std::vector<std::string> waiting_where;  // for each, "A:\LISP\X.LSP -> C:\TALVEX\X.LSP"
    std::uint64_t waiting_bytes = 0;         // written to the waiting files
    dos_replace_handover handover;           // the batch being put in place meanwhile
    std::vector<std::string> handed_where;   // for each of its files, as waiting_where
    dos_disk_set disks;                      // the file systems written to
    std::string last_destination;            // the destination directory whose file system was added last

  private:
    install_state& run;  // the run whose copies names this
};

// Copies source_file into dest_path + "\" + file_name. The source is opened first and
// the destination is touched only when it opened; the copy is put in place only when
// whole, so a failure leaves whatever stood there before. go_on when copied; after a
// failure (every file closed first) the answer the front gives to it: give_up, cancel
// or retry. Within an option (state.copies), a copy that replaces a file waits with the
// others of its batch, and a full batch is put in place, whose failure is answered so.
dialog_answer copy_file(install_state& state, install_front& front, const std::string& source_file,
                        const std::string& dest_path, const std::string& file_name);

// Waits for the batch handed over to be put in place, then puts the waiting copies in
// place (forced to the disk first): go_on, else the answer to the failure of the first
// that could not be, in either (it and those after it in its batch are given up).
dialog_answer put_copies_in_place(install_state& state, install_front& front);

// Forces everything the option wrote onto the disk, once for each file system: go_on,
// else the answer to the failure (the disk did not take what was written).
dialog_answer force_copies(install_state& state, install_front& front);

// Tells the front of each link in the source folder (source_path ends in a backslash)
// that leads out of its disk: a search finds no link, so none is copied, and these are
// named as skipped.
void name_links_off_disk(install_state& state, install_front& front, const std::string& source_path);

// The break handler's: removes the file being copied and the waiting ones.
void abandon_copies(install_state& state);

// Makes the directory and every missing directory above it on its drive. Failures are
// not told: a directory that cannot be made shows at the first copy into it.
void make_destination_folders(const std::string& directory);
