// Resolution of DOS names: letter case, separators and the drive map.
#include "test_dos_fixture.h"

#include "dos_internal.h"

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

static std::string host_of(const std::string& name) {
    std::string host;
    if (!dos_host_path(name, host)) return "<no drive>";
    return host;
}

TEST_F(dos_test, CaseIsIgnoredComponentByComponent) {
    make_file("lisp/test.cat");
    make_file("lisp/Mixed.Txt");
    make_file("lisp/dup.txt");
    make_file("lisp/Dup.txt");
    make_file("lisp/DUP.TXT");
    // Created in opposite orders, so that the choice cannot come from the directory's order.
    make_file("lisp/two.txt");
    make_file("lisp/Two.txt");
    make_file("misc/Two.txt");
    make_file("misc/two.txt");
    make_dir("lisp/Sub");
    make_file("lisp/caf\xc3\xa9.txt");
    struct row {
        const char* name;
        const char* host;
    };
    const row rows[] = {
        {"LISP\\TEST.CAT", "lisp/test.cat"},         // typed in upper case, stored in lower
        {"lisp/test.cat", "lisp/test.cat"},          // exact
        {"LiSp\\mixed.TXT", "lisp/Mixed.Txt"},       // any mix of case
        {"lisp\\dup.txt", "lisp/dup.txt"},           // an exact match wins over the others
        {"lisp\\dUp.TxT", "lisp/DUP.TXT"},           // several: the upper-case one
        {"lisp\\TWO.TXT", "lisp/Two.txt"},           // several, none upper case: first in name order
        {"MISC\\TWO.TXT", "misc/Two.txt"},           // the same whatever the creation order
        {"lisp\\sub\\", "lisp/Sub"},                 // a trailing separator names the directory
        {"lisp\\NewFile.Cat", "lisp/NewFile.Cat"},   // a new name keeps its case
        {"NoDir\\Sub\\X.Y", "NoDir/Sub/X.Y"},        // so do all components after a missing one
        {"lisp\\..\\LISP\\.\\TEST.CAT", "lisp/../lisp/./test.cat"},
        {"lisp\\\\test.cat", "lisp/test.cat"},       // doubled separators are one
        {"LISP\\CAF\xc3\xa9.TXT", "lisp/caf\xc3\xa9.txt"},  // ASCII letters fold, other bytes match as they are
        {"LISP\\CAF\xc3\x89.TXT", "lisp/CAF\xc3\x89.TXT"},  // no folding beyond ASCII
    };
    for (const row& r : rows) EXPECT_EQ(host_of(r.name), r.host) << r.name;
    // The choice is stable: asked again, the same entry.
    EXPECT_EQ(host_of("lisp\\dUp.TxT"), "lisp/DUP.TXT");
    EXPECT_EQ(host_of("lisp\\TWO.TXT"), "lisp/Two.txt");
}

TEST_F(dos_test, AbsoluteHostNameWithBackslashesAndUpperCase) {
    make_file("Data/cat.txt", "hello");
    std::string name = scratch.path.string() + "\\DATA\\CAT.TXT";
    EXPECT_EQ(host_of(name), at("Data/cat.txt"));
    std::string text, error;
    ASSERT_TRUE(dos_read_text_file(name, text, error)) << error;
    EXPECT_EQ(text, "hello");
}

TEST_F(dos_test, DriveMap) {
    make_file("floppy/LISP/F.LSP");
    make_dir("home/TALVEX");
    make_dir("other");
    const std::string abs_floppy = at("floppy");
    struct row {
        std::string map, name, host;
    };
    const row rows[] = {
        {"A=floppy", "A:\\LISP\\F.LSP", "floppy/LISP/F.LSP"},
        {"a=floppy", "a:\\lisp\\f.lsp", "floppy/LISP/F.LSP"},          // letters in either case
        {"A=floppy", "A:LISP\\F.LSP", "floppy/LISP/F.LSP"},            // "X:NAME" from the root
        {"A=floppy", "A:", "floppy"},
        {"A=floppy", "A:\\", "floppy"},
        {"A=" + abs_floppy + "/", "A:\\LISP", abs_floppy + "/LISP"},  // absolute, trailing slash
        {" A = floppy ;", "A:\\LISP", "floppy/LISP"},                // blanks around entries
        {"junk;;A=floppy;=x", "A:\\LISP", "floppy/LISP"},            // malformed entries passed over
        {"A=other;A=floppy", "A:\\LISP", "floppy/LISP"},             // the later entry wins
        {"", "C:\\TALVEX", at("home") + "/TALVEX"},                   // C: is the home directory
        {"", "c:\\talvex", at("home") + "/TALVEX"},
        {"A=floppy", "C:\\TALVEX", at("home") + "/TALVEX"},
        {"C=other", "C:\\TALVEX", "other/TALVEX"},                    // unless mapped
        {"", "A:\\X", "<no drive>"},                                  // other letters do not exist
        {"A=floppy", "B:\\X", "<no drive>"},
        {"B=;A=floppy", "B:\\X", "<no drive>"},                       // an empty path maps nothing
    };
    for (const row& r : rows) {
        map_drives(r.map);
        EXPECT_EQ(host_of(r.name), r.host) << "map \"" << r.map << "\", name " << r.name;
    }
}

TEST_F(dos_test, HomeUnsetFallsBackToThePasswordEntry) {
    unsetenv("HOME");
    std::string root;
    ASSERT_TRUE(dos_drive_root('C', root));
    EXPECT_FALSE(root.empty());
}

TEST_F(dos_test, RelativeDrivePathFollowsTheCurrentDirectory) {
    make_file("floppy/F.LSP");
    make_file("other/floppy/G.LSP");
    map_drives("A=floppy");
    EXPECT_TRUE(dos_exists("A:\\F.LSP"));
    cwd_guard inner(at("other"));
    EXPECT_FALSE(dos_exists("A:\\F.LSP"));
    EXPECT_TRUE(dos_exists("A:\\G.LSP"));
}

TEST_F(dos_test, DriveIsLookedUpAtEveryAccess) {
    make_file("disk1/.volume-label", "DISK ONE\n");
    make_file("disk1/ONE.TXT");
    make_file("disk2/.volume-label", "DISK TWO\n");
    make_file("disk2/TWO.TXT");
    fs::create_directory_symlink(at("disk1"), at("drive_a"));
    map_drives("A=drive_a");
    std::string label;
    ASSERT_TRUE(dos_volume_label("A:", label));
    EXPECT_EQ(label, "DISK ONE");
    EXPECT_EQ(found_names("A:\\*.*", 0), "ONE.TXT");

    // The user changes the disk: the link now names the other directory.
    fs::remove(at("drive_a"));
    fs::create_directory_symlink(at("disk2"), at("drive_a"));
    ASSERT_TRUE(dos_volume_label("A:", label));
    EXPECT_EQ(label, "DISK TWO");
    EXPECT_EQ(found_names("A:\\*.*", 0), "TWO.TXT");
    EXPECT_FALSE(dos_exists("A:\\ONE.TXT"));

    // And the map itself is read afresh too.
    map_drives("A=disk1");
    EXPECT_EQ(found_names("A:\\*.*", 0), "ONE.TXT");
}

// As on DOS, ".." at a drive's root stays there: no name leaves the directory its drive
// letter maps to, however many it climbs, and whichever call resolves it.
TEST_F(dos_test, DotDotNeverLeavesADrive) {
    make_dir("home/TALVEX");
    make_dir("floppy/LISP");
    make_file("secret.txt", "outside every drive");
    map_drives("A=floppy");
    struct row {
        const char* name;
        std::string host;
    };
    const row rows[] = {
        {"C:\\..\\..\\etc", at("home") + "/etc"},
        {"C:..\\..\\etc", at("home") + "/etc"},
        {"C:/../../etc", at("home") + "/etc"},
        {"C:\\TALVEX\\..\\..\\..\\TALVEX\\X", at("home") + "/TALVEX/X"},
        {"C:\\TALVEX\\.\\..", at("home")},
        {"C:\\..", at("home")},
        {"A:\\LISP\\..\\..\\secret.txt", "floppy/secret.txt"},
        {"A:\\..\\..\\..\\..\\..\\..\\..\\..\\etc\\passwd", "floppy/etc/passwd"},
    };
    for (const row& r : rows) EXPECT_EQ(host_of(r.name), r.host) << r.name;
    EXPECT_FALSE(dos_exists("A:\\..\\secret.txt"));
    EXPECT_TRUE(dos_mkdir("C:\\..\\..\\OUT"));
    EXPECT_TRUE(host_exists("home/OUT"));
    EXPECT_FALSE(host_exists("OUT"));
    dos_replace out;
    std::string error;
    ASSERT_TRUE(dos_replace_begin("C:\\..\\NEW.TXT", out, error)) << error;
    ASSERT_TRUE(dos_replace_write_text(out, "x"));
    ASSERT_TRUE(dos_replace_commit(out, error)) << error;
    EXPECT_TRUE(host_exists("home/NEW.TXT"));
    EXPECT_FALSE(host_exists("NEW.TXT"));
    EXPECT_EQ(read_file(at("secret.txt")), "outside every drive");
    EXPECT_FALSE(dos_delete("A:\\..\\secret.txt"));
    EXPECT_TRUE(host_exists("secret.txt"));
}

// A directory's listing is kept between case-blind lookups: each change to it, by the
// file services or behind their back, is seen by the next lookup.
TEST_F(dos_test, CaseBlindLookupSeesEveryChangeToTheDirectory) {
    make_file("out/KEEP.DAT");
    EXPECT_EQ(host_of("OUT\\new.dat"), "out/new.dat");  // the listing is read: no match

    struct step {
        const char* what;
        std::function<void()> change;
        const char* name;
        const char* host;
    };
    const step steps[] = {
        {"created behind the back", [&] { make_file("out/new.dat"); }, "OUT\\NEW.DAT", "out/new.dat"},
        {"renamed behind the back", [&] { fs::rename(at("out/new.dat"), at("out/Moved.dat")); },
         "OUT\\MOVED.DAT", "out/Moved.dat"},
        {"the old name is gone", [] {}, "OUT\\NEW.DAT", "out/NEW.DAT"},
        {"deleted behind the back", [&] { fs::remove(at("out/Moved.dat")); }, "OUT\\MOVED.DAT",
         "out/MOVED.DAT"},
        {"an upper-case twin added", [&] { make_file("out/keep.dat"); }, "out\\Keep.Dat", "out/KEEP.DAT"},
        {"written by the file services", [&] {
             dos_replace r;
             std::string error;
             ASSERT_TRUE(dos_replace_begin("OUT\\Fresh.Dat", r, error)) << error;
             ASSERT_TRUE(dos_replace_commit(r, error)) << error;
         }, "OUT\\FRESH.DAT", "out/Fresh.Dat"},
        {"renamed by the file services", [&] { ASSERT_TRUE(dos_rename("OUT\\FRESH.DAT", "OUT\\later.dat")); },
         "OUT\\LATER.DAT", "out/later.dat"},
        {"the directory replaced by another", [&] {
             fs::rename(at("out"), at("old-out"));
             make_file("out/Other.dat");
         }, "OUT\\OTHER.DAT", "out/Other.dat"},
        {"the old one's entries gone with it", [] {}, "OUT\\LATER.DAT", "out/LATER.DAT"},
    };
    for (const step& s : steps) {
        s.change();
        EXPECT_EQ(host_of(s.name), s.host) << s.what;
    }
}

// The same through a drive whose link is pointed at another directory between lookups.
TEST_F(dos_test, CaseBlindLookupFollowsADriveChange) {
    make_file("disk1/one.txt");
    make_file("disk2/two.txt");
    fs::create_directory_symlink(at("disk1"), at("drive_a"));
    map_drives("A=drive_a");
    EXPECT_TRUE(dos_exists("A:\\ONE.TXT"));
    EXPECT_FALSE(dos_exists("A:\\TWO.TXT"));
    fs::remove(at("drive_a"));
    fs::create_directory_symlink(at("disk2"), at("drive_a"));
    EXPECT_FALSE(dos_exists("A:\\ONE.TXT"));
    EXPECT_TRUE(dos_exists("A:\\TWO.TXT"));
}

// A file is read under the entry resolution gives it, whether it opens under the name as
// given or is found with letter case ignored; "." and ".." never take a read off its drive.
TEST_F(dos_test, ReadsOpenTheEntryResolutionGives) {
    make_file("floppy/LISP/G.TXT", "g");
    make_file("floppy/LISP/twin.txt", "lower");
    make_file("floppy/LISP/TWIN.TXT", "upper");
    make_file("secret.txt", "outside every drive");
    map_drives("A=floppy");
    struct row {
        const char* name;
        const char* bytes;  // nullptr: the read fails
    };
    const row rows[] = {
        {"A:\\LISP\\G.TXT", "g"},
        {"a:\\lisp\\g.txt", "g"},
        {"A:LISP/G.TXT", "g"},
        {"A:\\LISP\\twin.txt", "lower"},  // the exact name first
        {"A:\\LISP\\Twin.Txt", "upper"},  // else the upper-case one
        {"A:\\LISP\\.\\G.TXT", "g"},
        {"A:\\..\\secret.txt", nullptr},
        {"A:\\LISP\\..\\..\\secret.txt", nullptr},
        {"A:\\LISP\\..\\LISP\\G.TXT", "g"},
        {"A:\\LISP\\NONE.TXT", nullptr},
    };
    for (const row& r : rows) {
        dos_reader reader;
        std::string error;
        const bool opened = dos_open_read(r.name, reader, error);
        EXPECT_EQ(opened, r.bytes != nullptr) << r.name << ": " << error;
        if (!opened) continue;
        char buf[64];
        const long n = dos_read(reader, buf, sizeof buf);
        dos_close_read(reader);
        EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), r.bytes) << r.name;
    }
}

// A child process made by fork that looks names up keeps to listings of its own: the
// changes it sees are still seen by the parent's next lookup.
TEST_F(dos_test, AForkedChildsLookupsLeaveTheParentsListingsTrue) {
    make_file("drive/OUT/KEEP.DAT");
    map_drives("A=drive");
    EXPECT_FALSE(dos_exists("A:\\OUT\\NEW.DAT"));  // the folder's listing is kept
    make_file("drive/OUT/new.dat");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(dos_exists("A:\\OUT\\NEW.DAT") ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(dos_exists("A:\\OUT\\NEW.DAT"));
    EXPECT_EQ(host_of("A:\\OUT\\NEW.DAT"), "drive/OUT/new.dat");
}
