// The image reader's entry points for the tests and fuzzers (the seams build alone).
#include "fat_testing.h"
#include "fat_volume.h"

bool fat_check_image(const std::string& image_path, std::string& error) {
    fat_volume vol;
    return fat_open_volume(image_path, vol, error);
}
