// Loading the parts of many drawings, each folder's parts.txt, into one table: the
// table that matlist would read from all of them joined into one parts.txt.
#pragma once

#include "parts_table.h"

#include <cstdint>
#include <string>
#include <vector>

// The parts of a project: drawing after drawing, each drawing's rows in its file's order.
struct project_parts {
    parts_job job;  // all the parts; by load_project
    // By drawing, in the order given: the table row its parts start at, and one more
    // entry, the table's size.
    std::vector<std::uint32_t> drawing_start;
    // By stretch of row_bucket_size rows of the table: the drawing its first row is in,
    // so that a row's drawing is found by a step or two from there.
    std::vector<std::uint32_t> drawing_at_bucket;
};
constexpr unsigned row_bucket_bits = 7;

// The file a name stands for: a folder's parts.txt, or the name itself when it is no folder.
std::string parts_file_of(const std::string& name);
// A drawing folder's parts.txt.
std::string drawing_parts_file(const std::string& folder);

// Which file a name stands for, as the file services resolve it: so that an output is
// never written over an input under another spelling of its name.
struct file_id {
    std::uint64_t device = 0, inode = 0;
    bool operator==(const file_id&) const = default;
};
// False where no file opens under the name.
bool file_id_of(const std::string& name, file_id& id);

// Reads the parts.txt of every folder, in their order, with two threads where there are
// two processors (the table is the same either way). The loader's warnings are written
// to the standard error stream, each naming its file, in the folders' order. False, with
// one line naming the first folder that cannot be read and why, when any cannot be.
// Pre: project is new.
bool load_project(const std::vector<std::string>& folders, project_parts& project, std::string& error);
// The same with the threads chosen.
bool load_project(const std::vector<std::string>& folders, bool two_threads, project_parts& project,
                  std::string& error);

// Reads one file into job, as matlist reads parts.txt; its warnings go to the standard
// error stream under the file's name. Pre: job is new.
bool load_one_parts_file(const std::string& file, parts_job& job, std::string& error);

// The drawing whose parts hold table row row. Pre: the project is loaded.
inline std::size_t drawing_of_row(const project_parts& project, std::uint32_t row) {
    std::size_t d = project.drawing_at_bucket[row >> row_bucket_bits];
    while (project.drawing_start[d + 1] <= row) ++d;
    return d;
}
