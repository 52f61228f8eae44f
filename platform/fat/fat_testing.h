// Entry points of the image reader for the tests and fuzzers alone: no program includes
// this.
#pragma once

#include <string>

// True when the file holds a readable FAT12 or FAT16 file system (its boot sector, its
// geometry and its table check out); a disk that cannot be read otherwise.
bool fat_check_image(const std::string& image_path, std::string& error);
