// The distribution disks in the source drive: the label check, the key that changes the
// disk, and the search of the drive's set for the disk that a row asks for.
#pragma once

#include <string>

// True when the volume label names the disk: both equal over at most 8 characters,
// letter case ignored.
bool label_matches(const std::string& label, const std::string& volume_label);

// True when the disk in the drive ("A:") carries the volume label, by label_matches.
// Where failure is given it is set to the errno that kept the label from being read
// (ENOMEM when memory ran short), 0 when it was read or there is none.
bool drive_holds(const std::string& drive, const char* volume_label, int* failure = nullptr);

// The console's key filter for the installer: F12 puts the next disk of the set in the
// drive (round the set) and names it in the terminal's title; the program never sees the
// key. Every other key passes.
int disk_change_key(int key);

// When the drive ("A:") holds a set of disks, puts in the set's disk whose volume label
// is volume_label (compared as the disk check compares) and returns true. When no disk
// of the set carries it, or the drive holds no set, the disk in the drive stays and the
// result is false.
bool insert_disk_from_set(const std::string& drive, const char* volume_label);
