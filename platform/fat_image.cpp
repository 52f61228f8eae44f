// FAT12 and FAT16 image reading. First cut: no image can be read yet.
#include "fat_image.h"

// Sets the message and gives the false that the callers pass straight on, so the five entry points
// fail alike. error is the one argument written; the other outputs keep what the caller had in
// them.
static bool not_yet(std::string& error) {
    error = "disk images cannot be read";
    return false;
}

bool fat_volume_label(const std::string&, std::string&, std::string& error) { return not_yet(error); }
bool fat_list_dir(const std::string&, const std::vector<std::string>&, std::vector<fat_entry>&, std::string& error) {
    return not_yet(error);
}
bool fat_stat(const std::string&, const std::vector<std::string>&, fat_entry&, std::string& error) { return not_yet(error); }
bool fat_read_file(const std::string&, const std::vector<std::string>&, std::string&, std::string& error) {
    return not_yet(error);
}
bool fat_free_space(const std::string&, std::uint64_t&, std::string& error) { return not_yet(error); }
