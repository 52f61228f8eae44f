// The catalog files of a folder tree, for `catpad --check FOLDER`: a library of any
// number of catalogs is named by its folder, with no shell glob and so no limit on the
// length of a command line.
#pragma once

#include <functional>
#include <string>

// Calls `catalog` with the path of every catalog file beneath `folder` (a name that ends
// in ".CAT" in any letter case), named as `folder` followed by the path below it; in
// name order (by bytes), the entries of each folder in turn, a subfolder's files where
// its name stands among them. Names that begin with "." are passed over, as the shell's
// "*" passes them over. A symbolic link is taken for the file it points at; a link to a
// folder is not followed, so that no link can lead the walk round in a loop or out of the
// tree. A folder that cannot be read is given to `unreadable` with the system's reason,
// and the walk goes on with the rest.
void walk_catalog_folder(const std::string& folder, const std::function<void(const std::string&)>& catalog,
                         const std::function<void(const std::string&, const std::string&)>& unreadable);

// True when `name` is a folder of the host (a link to one counts), to be walked.
bool is_catalog_folder(const std::string& name);
