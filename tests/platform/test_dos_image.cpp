// Drives mapped to disk images: the services read through the image reader and change
// nothing on them. Images are made at test time by mkfs.fat and the mtools.
#include "required_tool.h"
#include "test_dos_fixture.h"

namespace fs = std::filesystem;

// Checks the DOS file services on FAT images, comparing what they return with the files and label
// that make_floppy puts on each image. The fixture first lets dos_test make the scratch folder
// current, since the relative path in TALVEX_DRIVES depends on it, then builds disk1.img and maps
// A: to it. Later tests remap A:, or swap the link it names, between calls, and expect the next
// call to see the change. Reads go through dos_open_read, dos_read and dos_close_read in that
// order, with injected faults covering the failing case.
static bool have_tools() {
    return run_command("command -v mkfs.fat && command -v mcopy && command -v mmd && command -v mattrib", ".") == 0;
}

// Runs an image tool; the mtools' geometry check is off for images of any size.
static void tool(const std::string& command) {
    std::string out, err;
    // With its input taken from /dev/null, a tool that asks a question meets end of file and
    // cannot hang the test.
    int status = run_command("MTOOLS_SKIP_CHECK=1 " + command + " </dev/null", ".", &out, &err);
    // A failed ASSERT returns from this helper alone: make_floppy still runs its next command,
    // though the failure stays recorded against the test.
    ASSERT_EQ(status, 0) << command << "\n" << out << err;
}

// A 1.44 MB floppy image labelled `label`, with \LISP\F.LSP, \LISP\G.LSP, \README.TXT
// (DOS text), a hidden \SECRET.DAT and an empty directory \EMPTY.
static void make_floppy(const dos_test& t, const std::string& image, const std::string& label) {
    std::string img = shell_quote(t.at(image));
    // The size is in blocks of 1024 bytes, so the image has 1440 * 1024 = 1474560 bytes. -C
    // creates the file itself, so each image needs a name not yet taken.
    tool("mkfs.fat -C " + img + " 1440 -n " + shell_quote(label) + " >/dev/null");
    t.make_file("src/F.LSP", "(defun f () 1)\r\n");
    // 3000 bytes need six 512-byte sectors, so reading G.LSP back has to follow the file past its
    // first sector.
    t.make_file("src/G.LSP", std::string(3000, 'g'));
    t.make_file("src/README.TXT", "line one\r\nline two\r\n\x1a");
    t.make_file("src/SECRET.DAT", "s");
    // The directories come first because the next mcopy puts its files into ::LISP/.
    tool("mmd -i " + img + " ::LISP ::EMPTY");
    tool("mcopy -i " + img + " " + shell_quote(t.at("src/F.LSP")) + " " + shell_quote(t.at("src/G.LSP")) + " ::LISP/");
    tool("mcopy -i " + img + " " + shell_quote(t.at("src/README.TXT")) + " " + shell_quote(t.at("src/SECRET.DAT")) + " ::/");
    // The hidden attribute is set on the image itself; the host's SECRET.DAT has an ordinary name
    // that carries no such mark.
    tool("mattrib -i " + img + " +h ::SECRET.DAT");
}

struct dos_image_test : dos_test {
    void SetUp() override {
        dos_test::SetUp();
        REQUIRE_TOOLS(have_tools(), "mkfs.fat and the mtools are");
        make_floppy(*this, "disk1.img", "TALVEX D1");
        map_drives("A=disk1.img");
    }
};

TEST_F(dos_image_test, SearchesAndLabel) {
    std::string label;
    // The fixture writes no .volume-label file: this label is the one mkfs.fat -n put on the
    // image.
    ASSERT_TRUE(dos_volume_label("A:", label));
    EXPECT_EQ(label, "TALVEX D1");
    struct row {
        const char* pattern;
        int attrib;
        const char* names;
    };
    // Names are expected in name order, not in order of creation: mmd makes LISP before EMPTY, yet
    // EMPTY is found first. Hidden and directory masks add to the ordinary files, while the volume
    // mask alone yields just the label, and only at the root.
    const row rows[] = {
        {"A:\\*.*", attr_volume, "TALVEX D1"},
        {"A:\\LISP\\*.*", attr_volume, ""},
        {"A:\\*.*", 0, "README.TXT"},
        {"A:\\*.*", attr_hidden, "README.TXT SECRET.DAT"},
        {"A:\\*.*", attr_directory, "EMPTY LISP README.TXT"},
        {"a:\\lisp\\*.lsp", 0, "F.LSP G.LSP"},
        {"A:LISP\\G.*", 0, "G.LSP"},
        {"A:\\EMPTY\\*.*", attr_directory, ""},  // "." and ".." are never found
        {"A:\\NONE\\*.*", 0, ""},
        {"A:\\LISP\\..\\*.*", 0, "README.TXT"},
    };
    for (const row& r : rows) EXPECT_EQ(found_names(r.pattern, r.attrib), r.names) << r.pattern << " " << r.attrib;

    dos_find_block b;
    ASSERT_EQ(dos_find_first("A:\\LISP\\G.LSP", 0, b), 0);
    EXPECT_EQ(b.size, 3000u);
    // The date is whatever mcopy stamped on the file, so only its presence can be checked.
    EXPECT_NE(b.date, 0u);
}

TEST_F(dos_image_test, EntriesAndReads) {
    EXPECT_TRUE(dos_exists("A:\\LISP\\F.LSP"));
    EXPECT_TRUE(dos_exists("a:\\lisp\\f.lsp"));
    EXPECT_TRUE(dos_exists("A:\\LISP"));
    EXPECT_TRUE(dos_is_directory("A:\\LISP"));
    EXPECT_TRUE(dos_is_directory("A:\\"));
    EXPECT_FALSE(dos_is_directory("A:\\README.TXT"));
    EXPECT_FALSE(dos_exists("A:\\NONE.TXT"));

    dos_reader reader;
    std::string error;
    ASSERT_TRUE(dos_open_read("A:\\LISP\\G.LSP", reader, error)) << error;
    std::string bytes;
    // A buffer smaller than the file forces repeated reads: 3000 = 11 * 256 + 184, so eleven full
    // reads and a short one come before the 0 at the end.
    char buf[256];
    long n;
    while ((n = dos_read(reader, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<std::size_t>(n));
    dos_close_read(reader);
    // The loop stops on 0 and on -1 alike; this tells the end of the file from a failed read.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(bytes, std::string(3000, 'g'));

    // The 1 lets one read through before the fault strikes, so the first call returns 256 bytes
    // and the second fails.
    dos_inject_fault(dos_fault::read, 1);
    ASSERT_TRUE(dos_open_read("A:\\LISP\\G.LSP", reader, error)) << error;
    EXPECT_EQ(dos_read(reader, buf, sizeof buf), 256);
    EXPECT_EQ(dos_read(reader, buf, sizeof buf), -1);  // faults reach image reads too
    dos_close_read(reader);
    dos_clear_faults();

    // A file on an image has no second reader: its reader holds it in memory.
    dos_text_reader text_reader, again;
    ASSERT_TRUE(dos_open_text("A:\\README.TXT", text_reader, error)) << error;
    EXPECT_FALSE(dos_open_text_again(text_reader, 0, again));
    dos_close_text(text_reader);

    // The text reader turns each CR LF into LF and drops the final 0x1A, so the 21 bytes on the
    // disk become 18.
    std::string text;
    ASSERT_TRUE(dos_read_text_file("A:\\README.TXT", text, error)) << error;
    EXPECT_EQ(text, "line one\nline two\n");
    EXPECT_FALSE(dos_open_read("A:\\LISP", reader, error));
    EXPECT_FALSE(dos_open_read("A:\\NONE.TXT", reader, error));

    std::uint64_t free_bytes = 0;
    // Drive 1 is A:, as dos_drive_of counts. The free space must stay below the image's full
    // 1474560 bytes, since the file system's own tables and the files take their share.
    ASSERT_TRUE(dos_free_space(1, free_bytes));
    EXPECT_GT(free_bytes, 1000000u);
    EXPECT_LT(free_bytes, 1474560u);
}

TEST_F(dos_image_test, NothingOnAnImageIsChanged) {
    // The whole image is compared byte for byte, so even a changed time stamp or attribute would
    // show.
    const std::string before = read_file(at("disk1.img"));
    // The mask takes in dot names and directories, so a temporary left in the scratch folder would
    // alter this list.
    const std::string beside = found_names("*.*", attr_hidden | attr_directory);
    std::string error;
    dos_replace out;
    EXPECT_FALSE(dos_replace_begin("A:\\NEW.TXT", out, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(dos_replace_begin("A:\\README.TXT", out, error));
    EXPECT_FALSE(dos_can_open_read_write("A:\\README.TXT", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(dos_mkdir("A:\\NEWDIR"));
    EXPECT_FALSE(dos_rename("A:\\README.TXT", "A:\\OTHER.TXT"));
    // Moving a file out to the host is refused as well, since that would have to remove it from
    // the image.
    EXPECT_FALSE(dos_rename("A:\\README.TXT", "HOST.TXT"));
    EXPECT_FALSE(dos_delete("A:\\README.TXT"));
    EXPECT_EQ(read_file(at("disk1.img")), before);
    EXPECT_EQ(found_names("*.*", attr_hidden | attr_directory), beside);  // nor beside it
}

// A drive that held an image and now holds a folder (its link pointed elsewhere) is
// read as the folder, and as the image again once it holds that again.
TEST_F(dos_image_test, ADriveTurnedFromImageToFolderAndBackIsReadAsItIsNow) {
    // The same name with other contents on the folder shows which of the two a read came from.
    make_file("folder/README.TXT", "from the folder");
    fs::create_symlink("disk1.img", at("drive_a"));
    map_drives("A=drive_a");
    // A failed open gives its reason in parentheses, so a mismatch below prints why the file could
    // not be read.
    const auto read_all = [](const std::string& name) {
        dos_reader reader;
        std::string error, bytes;
        if (!dos_open_read(name, reader, error)) return "(" + error + ")";
        char buf[256];
        long n;
        while ((n = dos_read(reader, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<std::size_t>(n));
        dos_close_read(reader);
        return bytes;
    };
    const std::string on_image = "line one\r\nline two\r\n\x1a";
    EXPECT_EQ(read_all("A:\\README.TXT"), on_image);
    // Only the link changes; TALVEX_DRIVES keeps the same text, so the mapping alone gives no sign
    // of the swap.
    fs::remove(at("drive_a"));
    fs::create_directory_symlink(at("folder"), at("drive_a"));
    EXPECT_EQ(read_all("A:\\README.TXT"), "from the folder");
    fs::remove(at("drive_a"));
    fs::create_symlink("disk1.img", at("drive_a"));
    EXPECT_EQ(read_all("A:\\README.TXT"), on_image);
}

TEST_F(dos_image_test, ImageSwappedBetweenTwoCalls) {
    make_floppy(*this, "disk2.img", "TALVEX D2");
    fs::create_symlink("disk1.img", at("drive_a"));
    map_drives("A=drive_a");
    std::string label;
    ASSERT_TRUE(dos_volume_label("A:", label));
    EXPECT_EQ(label, "TALVEX D1");
    fs::remove(at("drive_a"));
    // Both images have the same size and the drive keeps the same path, so neither can tell the
    // second disk from the first.
    fs::create_symlink("disk2.img", at("drive_a"));
    ASSERT_TRUE(dos_volume_label("A:", label));
    EXPECT_EQ(label, "TALVEX D2");

    // A damaged disk: searches find nothing, nothing exists, no free space.
    write_file(at("bad.img"), std::string(4096, '\x55'));
    map_drives("A=bad.img");
    EXPECT_FALSE(dos_volume_label("A:", label));
    EXPECT_EQ(found_names("A:\\*.*", attr_directory), "");
    // Even the root, which exists on a sound image, is reported missing here.
    EXPECT_FALSE(dos_exists("A:\\"));
    std::uint64_t bytes;
    EXPECT_FALSE(dos_free_space(1, bytes));
}
