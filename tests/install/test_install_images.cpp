// Option A run whole from the six distribution disks as FAT images (made at test time
// by mkfs.fat and mtools), the image behind drive A:'s link swapped at each disk
// request; damaged images answered by the installer's own dialogs.
#include "required_tool.h"
#include "install_fixture.h"

#include "install_copy.h"
#include "install_tables.h"

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

using prompts = std::vector<std::string>;

bool tools_available() {
    static const bool available =
        run_command("PATH=$PATH:/usr/sbin:/sbin; command -v mkfs.fat && command -v mcopy && "
                    "command -v mmd && command -v mshowfat",
                    "/") == 0;
    return available;
}

// Runs a tool; records a failure with its output when it fails.
bool tool(const std::string& command, std::string* out = nullptr) {
    std::string o, err;
    int status = run_command("PATH=$PATH:/usr/sbin:/sbin TZ=UTC MTOOLS_SKIP_CHECK=1 " + command + " </dev/null",
                             "/", &o, &err);
    if (status != 0) ADD_FAILURE() << command << " failed (" << status << "): " << o << err;
    if (out) *out = o;
    return status == 0;
}

unsigned word_at(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

// Makes the first cluster of a file or directory on a FAT12 image point at itself: its
// chain loops. mshowfat names the clusters ("::/SCRIPTS <5-6>").
bool loop_first_cluster(const std::string& image, const std::string& path) {
    std::string runs;
    if (!tool("mshowfat -i " + shell_quote(image) + " " + shell_quote(path), &runs)) return false;
    std::size_t open = runs.find('<');
    if (open == std::string::npos) return false;
    unsigned cluster = static_cast<unsigned>(std::stoul(runs.substr(open + 1)));
    std::string bytes = read_file(image);
    std::size_t at = word_at(bytes, 14) * word_at(bytes, 11) + cluster + cluster / 2;
    unsigned pair = word_at(bytes, at);
    pair = (cluster & 1) ? (pair & 0x000F) | (cluster << 4) : (pair & 0xF000) | cluster;
    bytes[at] = static_cast<char>(pair & 0xFF);
    bytes[at + 1] = static_cast<char>(pair >> 8);
    write_file(image, bytes);
    return true;
}

// The long-named file and the subdirectory that the first disk carries besides the
// fixture's files: the one is installed under its 8.3 alias, the other is not installed.
const std::string long_named_bytes = "read me first\r\n";

struct InstallFromImages : install_fixture {
    std::string images_dir;
    // mkfs.fat's options for the floppies.
    std::string floppy_format = "-F 12";

    std::string image_of(const std::string& label) const { return images_dir + "/" + label + ".img"; }

    // Points drive A:'s link at an image file.
    void insert_image(const std::string& image) {
        std::error_code ec;
        fs::remove(link, ec);
        fs::create_symlink(image, link);
    }

    // Answers a disk request by inserting the image of the disk asked for.
    void answer_disk_request(const std::string& prompt) {
        for (const type_disk& d : disk)
            if (prompt == std::string("notice: Place ") + d.disk_name + " in Drive A:")
                insert_image(image_of(d.volume_label));
    }

    void SetUp() override {
        install_fixture::SetUp();
        REQUIRE_TOOLS(tools_available(), "mkfs.fat and the mtools are");
        images_dir = scratch.at("images");
        fs::create_directories(images_dir);
        // The disks as imaged floppies; the SPECS disk as a small FAT16 hard-disk image.
        for (const auto& [label, dirs] : disk_contents()) {
            const std::string image = image_of(label);
            const std::string format = label == "SPECS" ? "-F 16 -s 4" : floppy_format;
            const int kilobytes = label == "SPECS" ? 16384 : 1440;
            ASSERT_TRUE(tool("mkfs.fat " + format + " -n " + label + " -C " + shell_quote(image) + " " +
                             std::to_string(kilobytes) + " >/dev/null"));
            for (const auto& entry : dirs)
                ASSERT_TRUE(tool("mcopy -s -m -i " + shell_quote(image) + " " +
                                 shell_quote(disks_dir + "/" + label + "/" + entry.first) + " ::"));
        }
        write_file(scratch.at("long"), long_named_bytes);
        const std::string first = shell_quote(image_of("TVXDISK1"));
        ASSERT_TRUE(tool("mcopy -i " + first + " " + shell_quote(scratch.at("long")) + " '::LISP/Read Me First.txt'"));
        ASSERT_TRUE(tool("mmd -i " + first + " ::LISP/OLD"));
        ASSERT_TRUE(tool("mcopy -i " + first + " " + shell_quote(scratch.at("long")) + " ::LISP/OLD/OLD.LSP"));
        ASSERT_TRUE(tool("mkfs.fat -C " + shell_quote(image_of("blank")) + " 1440 >/dev/null"));
        insert_image(image_of("blank"));
        auto_disks = false;
    }

    static file_set expected_option_a() {
        file_set expected = expected_install('A');
        expected["TALVEX/README~1.TXT"] = long_named_bytes;
        return expected;
    }
};

const prompts option_a_prompts = {"menu", "source drive: A:", "destination drive: C:", "directory: C:\\TALVEX",
                                  "notice: Place TALVEX DISK #1 in Drive A:",
                                  "notice: Place TALVEX DISK #2 in Drive A:",
                                  "notice: Place TALVEX DISK #3 in Drive A:",
                                  "notice: Place SPECS DISK in Drive A:", "menu"};

}  // namespace

TEST_F(InstallFromImages, OptionAInstallsEveryFileOfTheFourDisksByteForByte) {
    on_prompt = [this](const std::string& prompt) { answer_disk_request(prompt); };
    EXPECT_EQ(run({}, "A{Enter}{Enter}{Enter}....Q"), 0);
    EXPECT_EQ(seen, option_a_prompts);
    EXPECT_EQ(host_tree(c_dir), expected_option_a());
}

// Floppies of 2048-byte sectors with a root of 224 entries, which ends half way into
// its fourth sector: every file comes from the directory it is in.
struct InstallFromPartRootImages : InstallFromImages {
    InstallFromPartRootImages() { floppy_format = "-F 12 -S 2048 -r 224"; }
};

TEST_F(InstallFromPartRootImages, OptionAInstallsEveryFileByteForByte) {
    on_prompt = [this](const std::string& prompt) { answer_disk_request(prompt); };
    EXPECT_EQ(run({}, "A{Enter}{Enter}{Enter}....Q"), 0);
    EXPECT_EQ(seen, option_a_prompts);
    EXPECT_EQ(host_tree(c_dir), expected_option_a());
}

TEST_F(InstallFromPartRootImages, OptionFInstallsTheTabletMenus) {
    on_prompt = [this](const std::string& prompt) { answer_disk_request(prompt); };
    EXPECT_EQ(run({}, "F{Enter}{Enter}{Enter}.Q"), 0);
    EXPECT_EQ(host_tree(c_dir), expected_install('F'));
}

// The images of the other options' disks read through the same drive.
TEST_F(InstallFromImages, OptionCReadsBothCatalogDisks) {
    on_prompt = [this](const std::string& prompt) { answer_disk_request(prompt); };
    EXPECT_EQ(run({}, "C{Enter}{Enter}{Enter}..Q"), 0);
    EXPECT_EQ(seen, (prompts{"menu", "source drive: A:", "destination drive: C:", "directory: C:\\CATALOG",
                             "notice: Place CATALOG DISK #1 in Drive A:",
                             "notice: Place CATALOG DISK #2 in Drive A:", "menu"}));
    EXPECT_EQ(host_tree(c_dir), expected_install('C'));
}

// A damaged first disk is a disk that cannot be read: the dialog the installer shows
// for it, and after the sound image is put in, Retry goes on to install everything.
struct damage_case {
    const char* name;
    std::function<bool(const std::string& image)> damage;
    std::string dialog;
};
// A case prints as its name (in the test listing and in failure messages), not as
// the bytes of the struct.
void PrintTo(const damage_case& c, std::ostream* os) { *os << c.name; }

class DamagedImage : public InstallFromImages, public ::testing::WithParamInterface<damage_case> {};

TEST_P(DamagedImage, IsReportedAndASoundImageThenInstalls) {
    const damage_case& c = GetParam();
    const std::string damaged = images_dir + "/damaged.img";
    fs::copy_file(image_of("TVXDISK1"), damaged);
    ASSERT_TRUE(c.damage(damaged));
    bool replaced = false;
    on_prompt = [&](const std::string& prompt) {
        answer_disk_request(prompt);
        if (prompt == "notice: Place TALVEX DISK #1 in Drive A:") insert_image(damaged);
        if (!replaced && prompt == c.dialog) {
            replaced = true;
            insert_image(image_of("TVXDISK1"));
        }
    };
    EXPECT_EQ(run({}, "A{Enter}{Enter}{Enter}.R...Q"), 0);
    prompts expected = option_a_prompts;
    expected.insert(expected.begin() + 5, c.dialog);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(host_tree(c_dir), expected_option_a());
}

INSTANTIATE_TEST_SUITE_P(
    Disk1, DamagedImage,
    ::testing::Values(
        damage_case{"Truncated",
                    [](const std::string& image) {
                        fs::resize_file(image, 700 * 1024);
                        return true;
                    },
                    "error: Incorrect Disk Inserted | Press R - Retry, C - Cancel"},
        damage_case{"BootSectorZeroed",
                    [](const std::string& image) {
                        std::string bytes = read_file(image);
                        bytes.replace(0, 512, std::string(512, '\0'));
                        write_file(image, bytes);
                        return true;
                    },
                    "error: Incorrect Disk Inserted | Press R - Retry, C - Cancel"},
        damage_case{"SourceDirectoryLoops",
                    [](const std::string& image) { return loop_first_cluster(image, "::SCRIPTS"); },
                    "error: Invalid Source Path Name | Press R - Retry, C - Cancel"},
        damage_case{"FileChainLoops",
                    [](const std::string& image) { return loop_first_cluster(image, "::SUPPORT/SUPPORT2.DAT"); },
                    "error: Cannot Open Destination File | Press R - Retry, C - Cancel, A - Abort"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The disk in the drive is read once, yet an image written between two options is read
// afresh: the second install takes the file as it stands now.
TEST_F(InstallFromImages, AnImageWrittenBetweenTwoOptionsIsReadAfresh) {
    const file_set first = expected_install('B');
    const std::string changed_name = first.begin()->first.substr(std::string("SPECS/").size());
    const std::string changed_bytes = binary_bytes(5000, 23);
    write_file(scratch.at("changed"), changed_bytes);
    insert_image(image_of("SPECS"));
    int directory_prompts = 0;
    on_prompt = [&](const std::string& prompt) {
        if (prompt == "directory: C:\\SPECS" && ++directory_prompts == 2)
            tool("mcopy -o -i " + shell_quote(image_of("SPECS")) + " " + shell_quote(scratch.at("changed")) +
                 " ::SPECS/" + changed_name);
    };
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}B{Enter}{Enter}OQ"), 0);
    EXPECT_EQ(directory_prompts, 2);
    file_set expected = first;
    expected["SPECS/" + changed_name] = changed_bytes;
    EXPECT_EQ(host_tree(c_dir), expected);
}

// Short memory while a large file comes from an image: under every limit of the address
// space the run ends with every file copied, or with the line of the file that could not
// be and exit status 2, never by a signal; no file under C: is ever part of one.
TEST_F(InstallFromImages, ShortMemoryIsACopyErrorThatLeavesNoPartOfAFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address checker's shadow memory needs more address space than any limit here allows";
#endif
    const std::string image = images_dir + "/big.img";
    const file_set files = {{"BIG.DAT", binary_bytes(6 << 20, 11)}, {"SMALL.DAT", "a small file\r\n"}};
    ASSERT_TRUE(tool("mkfs.fat -F 16 -s 4 -n SPECS -C " + shell_quote(image) + " 16384 >/dev/null"));
    ASSERT_TRUE(tool("mmd -i " + shell_quote(image) + " ::SPECS"));
    for (const auto& [name, bytes] : files) {
        write_file(scratch.at(name), bytes);
        ASSERT_TRUE(tool("mcopy -i " + shell_quote(image) + " " + shell_quote(scratch.at(name)) + " ::SPECS/" + name));
    }
    const std::string install = "env TALVEX_DRIVES=" + shell_quote("A=" + image + ";C=" + c_dir) + " " +
                                shell_quote(bin_path("install"));
    // Below some limit the loader cannot even map the program's libraries: the range
    // begins where the program starts.
    int lowest = 0;
    for (int kb = 2000; kb <= 64000 && lowest == 0; kb += 1000)
        if (run_command("ulimit -v " + std::to_string(kb) + "; exec " + install + " --version", "/") == 0) lowest = kb;
    ASSERT_NE(lowest, 0);
    bool all_copied = false, short_seen = false;
    // Finely over the limits where the memory runs out somewhere in the run, then one
    // with room to spare.
    std::vector<int> limits;
    for (int kb = lowest; kb <= lowest + 16000; kb += 250) limits.push_back(kb);
    limits.push_back(lowest + 40000);
    for (int kb : limits) {
        SCOPED_TRACE("ulimit -v " + std::to_string(kb));
        fs::remove_all(c_dir);
        fs::create_directories(c_dir);
        std::string out, err;
        const int status = run_command("ulimit -v " + std::to_string(kb) + "; exec " + install + " --options B A: C:",
                                       scratch.path.string(), &out, &err);
        ASSERT_TRUE(status == 0 || status == 2) << status << ": " << err;
        file_set installed;
        for (const auto& [path, bytes] : host_tree(c_dir)) installed[path.substr(std::string("SPECS/").size())] = bytes;
        if (status == 0) {
            all_copied = true;
            EXPECT_EQ(installed, files);
        } else {
            short_seen = true;
            EXPECT_NE(err.find(": A:\\SPECS\\"), std::string::npos) << err;
            for (const auto& [name, bytes] : installed) EXPECT_TRUE(files.count(name) && files.at(name) == bytes) << name;
        }
    }
    // The range is of use only where the memory does run out in it.
    EXPECT_TRUE(short_seen);
    EXPECT_TRUE(all_copied);
}

// A file whose clusters lie in several runs on the image, longer than the copy buffer
// many times over and of no round size, is installed byte for byte.
TEST_F(InstallFromImages, AFileInSeveralPiecesOfTheImageIsCopiedWhole) {
    const std::string image = images_dir + "/pieces.img";
    ASSERT_TRUE(tool("mkfs.fat -F 16 -s 4 -n SPECS -C " + shell_quote(image) + " 16384 >/dev/null"));
    ASSERT_TRUE(tool("mmd -i " + shell_quote(image) + " ::SPECS"));
    const file_set kept = {{"FIRST.DAT", binary_bytes(300000, 1)}, {"THIRD.DAT", binary_bytes(10000, 3)}};
    const std::string pieces = binary_bytes(3 * copy_buffer_size + 12345, 4);
    const auto put = [&](const std::string& name, const std::string& bytes) {
        write_file(scratch.at(name), bytes);
        return tool("mcopy -i " + shell_quote(image) + " " + shell_quote(scratch.at(name)) + " ::SPECS/" + name);
    };
    // The second file's room, freed, takes the start of the last one; the rest follows
    // the third.
    ASSERT_TRUE(put("FIRST.DAT", kept.at("FIRST.DAT")));
    ASSERT_TRUE(put("SECOND.DAT", binary_bytes(300000, 2)));
    ASSERT_TRUE(put("THIRD.DAT", kept.at("THIRD.DAT")));
    ASSERT_TRUE(tool("mdel -i " + shell_quote(image) + " ::SPECS/SECOND.DAT"));
    ASSERT_TRUE(put("PIECES.DAT", pieces));
    std::string runs;
    ASSERT_TRUE(tool("mshowfat -i " + shell_quote(image) + " ::SPECS/PIECES.DAT", &runs));
    ASSERT_NE(runs.find("> <"), std::string::npos) << "not in pieces: " << runs;
    insert_image(image);
    EXPECT_EQ(run({}, "B{Enter}{Enter}{Enter}Q"), 0);
    file_set expected;
    for (const auto& [name, bytes] : kept) expected["SPECS/" + name] = bytes;
    expected["SPECS/PIECES.DAT"] = pieces;
    EXPECT_EQ(host_tree(c_dir), expected);
}
