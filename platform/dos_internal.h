// Pieces of the DOS file services shared between their source files (not for programs).
#pragma once

#include "dosfs.h"

#include <string>

// Resolves a DOS name to a host path (drive map, separators, letter case); false when
// the name's drive does not exist. The last component need not exist.
bool dos_host_path(const std::string& name, std::string& host);

// True when an injected fault of this kind strikes now; `amount` is the number of bytes
// for read and write faults and 1 for the others.
bool dos_fault_strikes(dos_fault kind, std::size_t amount = 1);
