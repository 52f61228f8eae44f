// The install tables as constant data, and the installer state.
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
// it and copy without a check, the directory having been checked by the first.
const proc procedure[procedure_rows] = {
    {1, 1, 0, 2, "\\LISP", "\\TALVEX"},
    {1, 1, 0, 1, "\\MISC", "\\TALVEX"},
    {1, 1, 0, 1, "\\SCRIPTS", "\\TALVEX"},
    {1, 1, 0, 1, "\\SUPPORT", "\\TALVEX"},
    {1, 2, 0, 1, "\\KORVID", "\\TALVEX"},
    {1, 2, 0, 1, "\\SLIDELIB", "\\TALVEX"},
    {1, 2, 0, 1, "\\SLIDES", "\\TALVEX"},
    {1, 3, 0, 1, "\\MENU", "\\TALVEX"},
    {1, 3, 0, 1, "\\XLISP", "\\TALVEX"},
    {1, 4, 1, 2, "\\NIMBRA", "\\NIMBRA"},
    {2, 4, 0, 2, "\\SPECS", "\\SPECS"},
    {3, 5, 0, 2, "\\FLANGES", "\\CATALOG"},
    {3, 5, 0, 1, "\\VALVES", "\\CATALOG"},
    {3, 6, 0, 1, "\\FITTINGS", "\\CATALOG"},
    {3, 6, 0, 1, "\\CNT-VALV", "\\CATALOG"},
    {4, 4, 0, 2, "\\300", "\\300"},
    {5, 4, 0, 2, "\\600", "\\600"},
    {6, 2, 0, 1, "\\TABLET", "\\TALVEX"},
    {0, 0, 0, 0, nullptr, nullptr},
};

char current_option = ' ';
std::string source_drive;
std::string dest_drive;
std::int16_t dest_no = 0;
std::string save_path;

void reset_installer_state() {
    current_option = ' ';
    source_drive.clear();
    dest_drive.clear();
    dest_no = 0;
    save_path.clear();
}
