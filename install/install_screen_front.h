// The front of the menu's run: every question is a prompt or a dialog on the screen.
#pragma once

#include "install_front.h"
#include "install_progress.h"

class screen_front : public install_front {
  public:
    std::string destination_drive(install_state& state) override;
    std::string destination_directory(const install_state& state, int row) override;
    void disk_request(const install_state& state, const type_disk& wanted) override;
    dialog_answer guard_destination(const install_state& state, full_destination when_full,
                                    const std::string& dest_path) override;
    dialog_answer failed(const install_state& state, const install_failure& failure) override;
    void status_window(window_step step, const install_state& state, const std::string& in_file,
                       const std::string& out_file) override;
    int interrupted() override;
    bool holds_files(const std::string& directory) override;
    void make_destination(const std::string& directory) override;
    dialog_answer copy(install_state& state, const std::string& source_file, const std::string& dest_path,
                       const dos_find_block& found) override;

  private:
    progress_window progress;  // the progress window of the row being copied
};

// The whole screen but its last column and row, which the mode change left alone,
// cleared in the attribute.
void clear_screen(int attribute);
