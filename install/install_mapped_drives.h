// Which drive letters TALVEX_DRIVES maps. The file services give an unmapped C: the
// home directory, which suits a person at the menu; a script must name every drive it
// uses, so the unattended run asks here first.
#pragma once

// True when TALVEX_DRIVES holds an entry "L=path" for the letter (either case) whose path
// is not empty. Entries are ';'-separated, blanks around letters and paths ignored.
bool drive_mapped(char letter);
