// Loading parts.txt into a job's parts table.
#pragma once

#include "load_warnings.h"
#include "parts_table.h"

#include <cstddef>
#include <cstdint>
#include <string>

// parts.txt is read this much at a time: the piece and the records found in it stay in
// the processor's cache while they are read, and the file is never held whole.
constexpr std::size_t load_piece_size = 1 << 18;
constexpr std::uint64_t no_split = UINT64_MAX;

// How a file is read.
struct load_settings {
    std::size_t piece_size = load_piece_size;  // bytes read at a time (at least 4)
    // A second thread reads the second half of the file, from the first line after
    // split_from (no_split: the middle), while this one reads the first; the table and
    // the warnings are the same either way.
    bool two_threads = false;
    std::uint64_t split_from = no_split;
};

// Reads "parts.txt" of the current directory into job, with two threads where there
// are two processors. Text longer than a field's capacity is cut to it, and a record
// that stops part of the way keeps what it read; each is a warning, numbered with its
// line. False, with the system's reason, when the file cannot be read. Pre: job is new.
bool load_parts(parts_job& job, load_warnings& warnings, std::string& error);

// The same for any file; *halves_joined (when given) tells whether a second thread's
// reading was used.
bool load_parts_file(const std::string& name, const load_settings& settings, parts_job& job,
                     load_warnings& warnings, std::string& error, bool* halves_joined = nullptr);

// The same for the file that reader has open (and leaves open), named name: for a
// caller that opens its files in one thread at a time, since the file services are
// for one thread at a time, and reads them in several.
struct dos_text_reader;
bool load_opened_parts(const std::string& name, dos_text_reader& reader, const load_settings& settings,
                       parts_job& job, load_warnings& warnings, std::string& error, bool* halves_joined = nullptr);
