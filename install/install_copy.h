// Copying one file into the destination directory, and making that directory.
#pragma once

#include "dosfs.h"
#include "install_front.h"
#include "install_state.h"

#include <cstddef>
#include <string>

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

// Copies source_file into dest_path + "\" + file_name. The source is opened first and
// the destination is touched only when it opened; the copy is put in place only when
// whole, so a failure leaves whatever stood there before. go_on when copied; after a
// failure (every file closed first) the answer the front gives to it: give_up, cancel
// or retry.
dialog_answer copy_file(install_state& state, install_front& front, const std::string& source_file,
                        const std::string& dest_path, const std::string& file_name);

// Makes the directory and every missing directory above it on its drive. Failures are
// not told: a directory that cannot be made shows at the first copy into it.
void make_destination_folders(const std::string& directory);
