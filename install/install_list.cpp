// The options' list, read from the install tables.
#include "install_list.h"

#include "install_procedure.h"
#include "install_tables.h"

#include <string>
#include <vector>

namespace {

// Label and path columns are as wide as the longest the tables hold.
constexpr int label_width = 8;
constexpr int folder_width = 8;

// Reads the procedure table twice, up to the row whose option_number is 0, so that the disks stand
// before the folders. Numbers count from 1, the option texts from 0.
void write_option(std::FILE* out, int number) {
    const char letter = letter_of_option(number);
    std::fprintf(out, "%c  %s\n", letter, option[number - 1]);
    std::vector<const type_disk*> disks;
    for (int row = 0; procedure[row].option_number != 0; ++row) {
        if (procedure[row].option_number != number) continue;
        const type_disk* wanted = &disk_of(procedure[row]);
        bool listed = false;
        // Compares addresses, not labels: rows that share one disk entry give a single line, at
        // the place of its first use.
        for (const type_disk* each : disks) listed |= each == wanted;
        if (!listed) disks.push_back(wanted);
    }
    for (const type_disk* each : disks)
        std::fprintf(out, "   disk    %-*s  %s\n", label_width, each->volume_label, each->disk_name);
    for (int row = 0; procedure[row].option_number != 0; ++row) {
        const proc& step = procedure[row];
        // A row continuing the previous destination adds no line, since it settles no folder of
        // its own.
        if (step.option_number != number || continues_destination(row)) continue;
        if (step.fixed_destination)
            std::fprintf(out, "   folder  %-*s  fixed\n", folder_width, step.dest_path);
        else
            std::fprintf(out, "   folder  %-*s  asked (--dir %c=PATH sets it)\n", folder_width, step.dest_path, letter);
    }
}

}  // namespace

void write_option_list(std::FILE* out) {
    for (int number = 1; number <= option_count; ++number) {
        // Written before each block but the first, so the list neither begins nor ends with an
        // empty line.
        if (number > 1) std::fputc('\n', out);
        write_option(out, number);
    }
}
