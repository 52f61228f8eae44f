// The disks of the source drive's set: the key that changes the disk.
#pragma once

// The console's key filter for the installer: F12 puts the next disk of the set in the
// drive (round the set) and names it in the terminal's title; the program never sees the
// key. Every other key passes.
int disk_change_key(int key);

