// The drive map: which host directory or disk image each drive letter stands for.
//
// TALVEX_DRIVES holds entries "L=disks" separated by ';' (letters in either case, blanks
// around entries and paths ignored, paths relative to the current directory):
//   A=/media/floppy            one disk: a directory, or a FAT image (a regular file)
//   A=d/TVXDISK1,d/disk2.img   a set of disks, in the order given
//   A=examples/disks/*         a set: the folder's disk directories and .img files, in
//                              name order (names beginning with a dot left out)
// Members of a set may be written either way and mixed. A drive holds one disk of its set
// at a time, the first at the start; dos_drive_insert and dos_next_disk change it. A
// drive whose path is a symbolic link that points nowhere is a drive with no disk in it.
// Unmapped C: is the user's home directory; any other unmapped letter is no drive.
//
// The map is read afresh at every access (never cached), so pointing a drive's link at
// another directory, or changing the variable, changes the disk at once. An entry that
// changes puts its first disk back in the drive.
#pragma once

#include <string>

// Checks the whole map: every entry of the form "L=disks" (an empty path maps nothing,
// an empty entry is passed over), no letter mapped twice, every named disk present (a
// dangling symbolic link excepted) and every "/*" folder holding at least one disk.
// False on the first fault, with error naming the entry, for example
// "TALVEX_DRIVES: C=/nonexistent: no such directory".
bool dos_check_drives(std::string& error);

// The number of disks of drive letter's set ('A' to 'Z', either case): 1 for a drive of
// one disk, 0 for a letter that is no drive.
int dos_drive_disks(char letter);
// The number (from 0) of the set's disk now in the drive; 0 for a letter that is no drive.
int dos_drive_current(char letter);
// Puts disk number `index` (from 0) of the set in the drive; false when there is no such.
bool dos_drive_insert(char letter, int index);

// "A: TVXDISK2 (2 of 6)": the drive, the disk in it (its volume label, else the name of
// its directory or image) and its place in the set. Pre: letter is a drive.
std::string dos_drive_title(char letter);

// Puts the next disk of the set in the first drive (in letter order) whose set holds
// more than one disk, round the set, and gives that drive's title. False when no drive
// holds such a set (nothing changes).
bool dos_next_disk(std::string& title);
