// The install tables as constant data.
#include "install_tables.h"

const char* const option[option_count] = {
    "Install TALVEX Program Files",
    "Install VARNOCK Programs",
    "Install CATALOG",
    "Install 300lb Sample Specification",
    "Install 600lb Sample Specification",
    "Install TALVEX Template Drawings",
};

const type_disk disk[disk_count] = {
    {"TVXDISK1", "TALVEX DISK #1"},
    {"TVXDISK2", "TALVEX DISK #2"},
    {"TVXDISK3", "TALVEX DISK #3"},
    {"SPECS", "SPECS DISK"},
    {"CATALOG1", "CATALOG DISK #1"},
    {"CATALOG2", "CATALOG DISK #2"},
};

// The first row of each option names a destination different from the row before it,
// so each option chooses its destination afresh; later rows of one destination repeat
// it and copy over without a check, the directory having been checked by the first.
const proc procedure[procedure_rows] = {
    {1, 1, false, full_destination::ask, "\\LISP", "\\TALVEX"},
    {1, 1, false, full_destination::copy_over, "\\MISC", "\\TALVEX"},
    {1, 1, false, full_destination::copy_over, "\\SCRIPTS", "\\TALVEX"},
    {1, 1, false, full_destination::copy_over, "\\SUPPORT", "\\TALVEX"},
    {1, 2, false, full_destination::copy_over, "\\KORVID", "\\TALVEX"},
    {1, 2, false, full_destination::copy_over, "\\SLIDELIB", "\\TALVEX"},
    {1, 2, false, full_destination::copy_over, "\\SLIDES", "\\TALVEX"},
    {1, 3, false, full_destination::copy_over, "\\MENU", "\\TALVEX"},
    {1, 3, false, full_destination::copy_over, "\\XLISP", "\\TALVEX"},
    {1, 4, true, full_destination::ask, "\\NIMBRA", "\\NIMBRA"},
    {2, 4, false, full_destination::ask, "\\SPECS", "\\SPECS"},
    {3, 5, false, full_destination::ask, "\\FLANGES", "\\CATALOG"},
    {3, 5, false, full_destination::copy_over, "\\VALVES", "\\CATALOG"},
    {3, 6, false, full_destination::copy_over, "\\FITTINGS", "\\CATALOG"},
    {3, 6, false, full_destination::copy_over, "\\CNT-VALV", "\\CATALOG"},
    {4, 4, false, full_destination::ask, "\\300", "\\300"},
    {5, 4, false, full_destination::ask, "\\600", "\\600"},
    {6, 2, false, full_destination::copy_over, "\\TABLET", "\\TALVEX"},
    {0, 0, false, full_destination::refuse, nullptr, nullptr},
};
