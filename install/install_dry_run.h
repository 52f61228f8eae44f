// A dry run of an unattended install: the procedure runs as a real run would, the disks
// and the source directories checked and every destination guarded, but nothing is
// copied and no folder made. Each file that would be copied is told on standard output
// as a real run tells it, then a line with the files, their bytes and the destination
// drive's free space. A destination that an earlier option of the run would have filled
// counts as holding files, as it would in the real run, and a file standing where a
// destination folder goes stops the run as the real copy's failure to open would.
#pragma once

#include "install_unattended.h"

#include <set>
#include <string>

class dry_run_front : public unattended_front {
  public:
    explicit dry_run_front(const unattended_request& request);

    bool holds_files(const std::string& directory) override;
    void make_destination(const std::string& directory) override;
    dialog_answer copy(install_state& state, const std::string& source_file, const std::string& dest_path,
                       const dos_find_block& found) override;
    // Also ends the run as failed when the files would not fit the free space.
    int finish() override;

  protected:
    void summary() override;

  private:
    // Asks the system for the destination drive's free space; false when it cannot tell.
    bool free_space(std::uint64_t& bytes) const;

    std::set<std::string> filled;  // destinations the run would have copied into, upper-cased
    std::uint64_t room_taken = 0;  // the room the files told would take on the destination, each
                                   // rounded up to the file system's unit (their bytes where it is unknown)
    std::uint64_t space_unit = 0;  // that unit, asked at the first file (1 where it cannot be told)
    std::string folder_clear;      // the destination last found free of files in the way
};
