// Splitting names into drive, directory, name and extension, and merging them.
#include <gtest/gtest.h>

#include "dosfs.h"

// Tests the name functions on strings alone, with no disk or fixture. dos_split leaves separators
// with the directory and the dot with the extension, so dos_merge can rebuild the exact input; the
// backup test relies on this when it replaces only the extension. dos_drive_of turns a leading
// letter and colon into 1 to 26, and anything else into 0.
TEST(DosNames, SplitAndMergeBack) {
    struct row {
        const char* name;
        const char* drive;
        const char* dir;
        const char* file;
        const char* ext;
    };
    // The last dot after the last separator starts the extension, unless it leads the name.
    // "NAME." keeps "." as its extension, so the dot survives the merge, and "1:" stays in the
    // directory part so that nothing is lost.
    const row rows[] = {
        {"C:\\TALVEX\\PIPE.CAT", "C:", "\\TALVEX\\", "PIPE", ".CAT"},
        {"PIPE.CAT", "", "", "PIPE", ".CAT"},
        {"PIPE", "", "", "PIPE", ""},                                  // no extension
        {"A:PIPE", "A:", "", "PIPE", ""},
        {"a:\\x", "a:", "\\", "x", ""},
        {"ARCHIVE.TAR.GZ", "", "", "ARCHIVE.TAR", ".GZ"},              // several dots: the last one
        {"DIR.D\\FILE", "", "DIR.D\\", "FILE", ""},                    // dots of a directory count not
        {"sub/dir/name.txt", "", "sub/dir/", "name", ".txt"},          // forward slashes too
        {"mixed\\dir/x.y", "", "mixed\\dir/", "x", ".y"},
        {"LONGFILENAME.EXTENSION", "", "", "LONGFILENAME", ".EXTENSION"},  // no 8.3 cut
        {"NAME.", "", "", "NAME", "."},
        {".profile", "", "", ".profile", ""},                          // a leading dot starts no extension
        {"dir\\.cfg.old", "", "dir\\", ".cfg", ".old"},
        {"..", "", "", "..", ""},
        {"C:\\", "C:", "\\", "", ""},
        {"", "", "", "", ""},
        {"1:\\X", "", "1:\\", "X", ""},                                // not a drive letter
    };
    for (const row& r : rows) {
        dos_name_parts p = dos_split(r.name);
        EXPECT_EQ(p.drive, r.drive) << r.name;
        EXPECT_EQ(p.dir, r.dir) << r.name;
        EXPECT_EQ(p.file, r.file) << r.name;
        EXPECT_EQ(p.ext, r.ext) << r.name;
        EXPECT_EQ(dos_merge(p), r.name) << r.name;
    }
}

TEST(DosNames, BackupNamesOfLongNamesStayApart) {
    // Two names that share their first eight characters get two backups.
    auto backup = [](const std::string& name) {
        dos_name_parts p = dos_split(name);
        p.ext = ".BAK";
        return dos_merge(p);
    };
    EXPECT_EQ(backup("C:\\CAT\\PIPESUPPORTS.CAT"), "C:\\CAT\\PIPESUPPORTS.BAK");
    EXPECT_EQ(backup("C:\\CAT\\PIPESUPPLIES.CAT"), "C:\\CAT\\PIPESUPPLIES.BAK");
    EXPECT_EQ(backup("NOEXT"), "NOEXT.BAK");
    // The leading dot belongs to the name, so .BAK is added after it; taken as an extension,
    // ".hidden" would have been replaced and left just ".BAK".
    EXPECT_EQ(backup(".hidden"), ".hidden.BAK");
}

TEST(DosNames, MergeAddsMissingSeparatorAndDot) {
    // Parts put together by hand may lack the separator and dot that dos_split keeps. Empty parts
    // add nothing: the next case gains neither a leading backslash nor a trailing dot.
    EXPECT_EQ(dos_merge({"C:", "\\TALVEX", "PIPE", "CAT"}), "C:\\TALVEX\\PIPE.CAT");
    EXPECT_EQ(dos_merge({"", "", "PIPE", ""}), "PIPE");
}

TEST(DosNames, DriveNumber) {
    struct row {
        const char* name;
        int drive;
    };
    // '@' and '[' are the ASCII neighbours of 'A' and 'Z', so they test both ends of the letter
    // range. The letter must come first and be followed by a colon.
    const row rows[] = {{"A:", 1}, {"a:\\x", 1}, {"C:FILE", 3}, {"z:", 26}, {"Z:\\", 26},
                        {"FILE", 0}, {"", 0}, {"A", 0}, {"1:", 0}, {"@:", 0}, {"[:", 0}, {"\\A:", 0}};
    for (const row& r : rows) EXPECT_EQ(dos_drive_of(r.name), r.drive) << r.name;
}
