// DOS file and disk services on a Linux file system.
//
// Names are DOS names: an optional drive letter and colon, components separated by
// backslashes or slashes, letter case ignored. A name is resolved component by
// component: an exact match first, else the one entry that matches with case ignored
// (where several do, the exact upper-case one, else the first in name order). A name
// created anew keeps the case it was given.
//
// Drives: TALVEX_DRIVES maps letters to host directories or image files (dos_drives.h), as in
// "A=/media/floppy;C=/home/me/dos" (letters in either case, paths may be relative to the
// current directory). Unmapped C: is the user's home directory; any other unmapped
// letter is a drive that does not exist. A name without a drive letter is relative to
// the current directory ("\x" and "/x" are then host paths from the host's root); "X:NAME"
// and "X:\NAME" are both taken from drive X's root. A drive's path is looked up at every
// access, never cached, so pointing a drive's link at another directory changes the disk.
//
// A drive mapped to a regular file is a floppy or disk image (FAT12 or FAT16), read-only.
//
// Nothing leaves its drive: a name with a drive letter is opened beneath the drive's root
// (which may itself be a link). A name that is written, made, renamed or deleted passes
// through no symbolic link in its folders, and a link standing under the name itself is
// replaced, never written through (unless the caller asks to follow it: dos_link); a
// name that is read may pass through links that stay on the disk, never through one
// that leads out of it. Each such refusal gives the reason dos_link_out_reason. A name
// without a drive letter is a host path and is taken as it stands.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <string>
#include <string_view>
#include <vector>

/* ---- Names ---- */

// The reason a call gives (and errno EXDEV) where a name of a drive would leave the disk
// by a symbolic link: one leading out of it in a name read, any link in the folders of a
// name written.
inline constexpr const char* dos_link_out_reason = "a link out of the disk";
// True when the name (a file or a folder of a directory drive) lies beyond a link that
// leads out of its disk, so that it cannot be read: a caller walking a disk skips it and
// can say why.
bool dos_leads_out(const std::string& name);
// The first symbolic link on the way from a drive's root to the name (the name itself
// too), as a DOS name ("C:\TALVEX"), for a caller to say which link it refused; false
// where there is none (or the name is no name of a directory drive).
bool dos_link_on_way(const std::string& name, std::string& link);

struct dos_name_parts {
    std::string drive;  // "C:" or empty
    std::string dir;    // "\TALVEX\" (with its trailing separator) or empty
    std::string file;   // name without extension
    std::string ext;    // ".CAT" (from the last dot of the last component) or empty
};
// Splits and merges without cutting any part to 8.3 lengths.
dos_name_parts dos_split(const std::string& name);
std::string dos_merge(const dos_name_parts& parts);

// The drive number of a name: 1 for A: ... 26 for Z:, 0 when it names no drive letter.
int dos_drive_of(const std::string& name);

/* ---- Entries ---- */

// True when the name resolves to an existing entry (a file or a directory).
bool dos_exists(const std::string& name);
bool dos_is_directory(const std::string& name);
// Renames an entry; false when `to` names another entry that exists (nothing is
// replaced), when either name lies on a missing drive or an image.
bool dos_rename(const std::string& from, const std::string& to);
// Deletes a file (never a directory).
bool dos_delete(const std::string& name);
// Makes one directory level; false when it cannot be made (also when it exists).
bool dos_mkdir(const std::string& name);

/* ---- Directory search ---- */

constexpr int attr_readonly = 0x01;
constexpr int attr_hidden = 0x02;
constexpr int attr_system = 0x04;
constexpr int attr_volume = 0x08;
constexpr int attr_directory = 0x10;
constexpr int attr_archive = 0x20;

// attrib: attr_archive for a file, attr_directory for a directory, with attr_hidden for
// a name that begins with a dot and attr_readonly for an entry its owner may not write.
struct dos_found {
    int attrib;
    unsigned time;       // DOS packed time
    unsigned date;       // DOS packed date
    std::uint64_t size;
    std::string name;
};

// The record that find-first fills and find-next steps through.
struct dos_find_block {
    int attrib = 0;
    unsigned time = 0;
    unsigned date = 0;
    std::uint64_t size = 0;
    std::string name;
    // Why find-first found nothing where it is not that nothing matched: ENOMEM when the
    // memory ran out listing the directory, EXDEV when the directory lies beyond a link
    // out of its disk (dos_link_out_reason); 0 otherwise.
    int failure = 0;
    // The search's own state.
    std::vector<dos_found> entries;
    std::size_t next = 0;
};

// Searches for pattern ("A:\LISP\*.*"; * and ? as DOS has them, "*.*" matches every
// name) with the attribute mask. Mask 0 finds ordinary files only (regular files whose
// name does not begin with a dot; no directories, no symbolic links); attr_directory adds
// subdirectories; attr_hidden adds names beginning with a dot; attr_volume alone, on a
// drive's root, yields the volume label and nothing else. Entries come in name order.
// A name with a slash or a backslash, and "." and "..", are never returned. A missing
// directory or drive finds nothing.
// Returns 0 when an entry was found (and fills the block), else -1.
int dos_find_first(const std::string& pattern, int attrib, dos_find_block& block);
int dos_find_next(dos_find_block& block);

// The names of the symbolic links standing in a folder of a directory drive (names that
// begin with a dot left out), in name order, which a search never finds: for a program
// copying the folder's files to say which it did not read. Empty on an image drive, or
// where the folder cannot be opened.
std::vector<std::string> dos_folder_links(const std::string& folder);

// True when the directory holds an entry that a file copied into it could replace: an
// ordinary file (as a search with mask 0 finds) or a symbolic link under a name such a
// search would show, whatever the link points at.
bool dos_holds_files(const std::string& directory);

// The volume label of a drive ("A:"), read at every call; false when it has none. A
// directory drive's label is the first line, blanks trimmed, of the file ".volume-label"
// at its root; an image's is its own label.
bool dos_volume_label(const std::string& drive, std::string& label);

/* ---- Free space ---- */

// Free bytes on drive number drive_no (1 = A; 0 = the current directory's disk), in 64
// bits; false when it cannot be told (also for a drive that does not exist).
bool dos_free_space(int drive_no, std::uint64_t& bytes);
// The unit the drive's file system gives a file its room in (a file of one byte takes
// one such unit); false when it cannot be told, as for a disk image.
bool dos_space_unit(int drive_no, std::uint64_t& unit);

/* ---- Reading ---- */

struct fat_file;

// A file open for reading: a host file, or the contents of a file on an image.
struct dos_reader {
    int fd = -1;                    // the host file's descriptor, -1 when none is open
    char* stream_buffer = nullptr;  // bytes read ahead from the file, freed when it is closed
    std::size_t buffer_pos = 0;     // the next byte of stream_buffer to hand out
    std::size_t buffer_len = 0;     // the bytes stream_buffer holds
    bool read_error = false;        // a read failed: every later read fails too
    bool at_end = false;            // the end of the file was read
    std::shared_ptr<fat_file> image_file;  // a file on an image, its clusters read as asked
    bool from_image = false;
    bool open = false;
};

bool dos_open_read(const std::string& name, dos_reader& reader, std::string& error);
// Bytes read into buffer, 0 at the end of the file, -1 on a read error.
long dos_read(dos_reader& reader, void* buffer, std::size_t size);
void dos_close_read(dos_reader& reader);

// Reads a whole DOS text file: CR LF becomes LF, a Ctrl-Z ends the file (a lone CR is
// kept as it is).
bool dos_read_text_file(const std::string& name, std::string& text, std::string& error);
// The same translation on bytes in memory.
std::string dos_text_from_bytes(std::string_view bytes);

// A DOS text file read a piece at a time as it stands, for a reader that takes a CR LF as
// one line end itself: the bytes up to the end of the file or to the first Ctrl-Z, which
// ends the text. Places in the text are places in the file.
struct dos_text_reader {
    dos_reader reader;
    std::uint64_t file_size = 0;  // bytes in the file when it was opened
    std::uint64_t text_pos = 0;   // the file offset of the text's next byte
    bool ended = false;           // the end of the file or a Ctrl-Z has been met
};
bool dos_open_text(const std::string& name, dos_text_reader& reader, std::string& error);
// Puts the next bytes of the text into buffer (at most size; the buffer needs no
// clearing) and returns how many: 0 at the end of the text, -1 on a read error.
long dos_read_text(dos_text_reader& reader, char* buffer, std::size_t size);
void dos_close_text(dos_text_reader& reader);
// A second reader of the file that open_reader reads (the same file, whatever has its
// name now), reading on its own from byte offset of the file on. False where none can be
// made: a file on an image drive, or a system that cannot open a file again through its
// descriptor.
bool dos_open_text_again(const dos_text_reader& open_reader, std::uint64_t offset, dos_text_reader& again);

// True when the file exists and can be opened for reading and writing (a regular file;
// a directory and any file on an image drive give false, with the reason).
bool dos_can_open_read_write(const std::string& name, std::string& error);

/* ---- Replacing a file ---- */

// A file written under a temporary name beside its final name (a new file: under no name
// at all) and put into place only when it is complete, so that a failure or a break never leaves a half-written
// file in place of a good one.
struct dos_replace {
    std::FILE* file = nullptr;
    char* stream_buffer = nullptr;  // the stream's buffer, freed when the file is closed
    int lock_fd = -1;        // holds the temporary's lock until it is renamed or removed
    std::string temp_path;   // host path of the temporary file while it exists
    std::string final_path;  // host path the file gets at commit
    // The same through its folder held open (folder_fd: opened beneath the drive's root,
    // with no link on the way), which every step of the writing uses, so that a folder
    // swapped for a link meanwhile changes nothing; final_path where nothing is held.
    std::string write_path;
    int folder_fd = -1;
    bool through_link = false;  // the name was a link to a file, which is the one replaced
    bool unnamed = false;    // a new file without any name yet: commit links it to its name
    bool failed = false;     // a write failed; commit will refuse
    // Whether commit forces the new contents onto the disk before they replace a file, so
    // that a crash leaves the old or the new file. A file made again by every run (a
    // report) may give that up: the rename alone still keeps every failure of the
    // program from leaving half a file.
    bool forced = true;
    // Whether the data goes to the disk a piece at a time as it is written, so that forcing
    // the file to the disk at commit has little left to wait for: for a large file made
    // while other work goes on. written counts the bytes written, written_back those
    // handed to the disk.
    bool early_writeback = false;
    std::uint64_t written = 0;
    std::uint64_t written_back = 0;
    std::string error;       // the first failure, in the system's words
};

// What a symbolic link standing under the name to be written means.
enum class dos_link {
    replace,  // the link is replaced by the new file; what it points at is not touched
    follow,   // the file the link names is replaced, beside itself; the link stays
};

// Fails (touching nothing) when the name's directory does not exist, when the name is a
// directory, or on an image drive. The new file keeps the owner, group and permissions of
// the file it replaces, as far as the process may set them; a new file gets those of any
// file the process creates.
bool dos_replace_begin(const std::string& name, dos_replace& out, std::string& error,
                       dos_link at_link = dos_link::replace);
bool dos_replace_write(dos_replace& out, const void* data, std::size_t size);
// Writes text with every LF as CR LF.
bool dos_replace_write_text(dos_replace& out, std::string_view text);
// Copies what is left to read of `from` to the end of `to`: between two host files by the
// system's own copy (copy_file_range, which passes no byte through the program), else
// through buffer, buffer_size bytes at a time (128 KB or more keeps a disk busy). What
// failed, if anything: the read (the reader's read_error set) or the write (to.error
// gives the reason, and commit will refuse).
enum class dos_copy_result { copied, read_failed, write_failed };
dos_copy_result dos_copy_rest(dos_reader& from, dos_replace& to, void* buffer, std::size_t buffer_size);
// Forces what has been written so far onto the disk where the file replaces one, as
// commit does, so that a commit made later has little left to wait for (two files
// written side by side are forced to the disk at the same time). False when a write
// failed, now or before.
bool dos_replace_sync(dos_replace& out);
// Asks the system to drop what it keeps in memory of the file that out will replace: once
// the new file is renamed over it, the old one's pages are freed in the rename, which
// waits for that. A caller with a thread to spare does it beforehand. Nothing changes
// on the disk, and nothing is done where no regular file stands under the name.
void dos_replace_forget_old(const dos_replace& out);
// Flushes and closes; renames the temporary file to the final name. When it replaces a
// file, the new contents are forced onto the disk before the rename (unless forced is off).
bool dos_replace_commit(dos_replace& out, std::string& error);
// The same, keeping the file that stood under the final name as backup_name. At every
// moment the final name holds the old or the new file and the backup name a whole file:
// the new file is forced to disk, a second name (a hard link, else a copy) of the old
// file is renamed over the backup, then the new file over the old. When any step fails,
// the old file and the old backup are left as they were. A file whose name is its own
// backup name is replaced and keeps no backup. Where the final name was a followed
// link, the backup goes beside the file the link names, under that file's name with the
// backup's extension.
bool dos_replace_commit_with_backup(dos_replace& out, const std::string& backup_name, std::string& error);
// Commits two files that belong together: both are forced to disk and checked to be
// replaceable before either is renamed; when the second rename still fails, the first
// file's old contents are put back. On failure, failed is 0 or 1 for the file that
// failed, and both old files stay as they were; only a crash between the two renames
// may leave the first new beside the second old.
bool dos_replace_commit_pair(dos_replace& first, dos_replace& second, std::string& error, int& failed);
// Closes and removes the temporary file. Safe to call twice, and from a break handler.
void dos_replace_abandon(dos_replace& out);

// Commits many replacements together, for a program that writes many files at once (an
// install over an old one): each is flushed and closed, then everything written on their
// file systems is forced to the disk at once (one syncfs for each file system, in place
// of one fsync for each file), and only then is each renamed into place, in order. A new
// file (one that replaces nothing) needs no forcing and is linked to its name as commit
// does. So a kill or a power cut at any moment leaves every name with its old file or
// its new one, whole. False on the first failure, with failed its index in files and the
// reason: where the forcing failed, no file is renamed (each is abandoned); where a rename
// failed, the files before it are in place and it and those after it are abandoned. The
// caller takes the files in batches (dos_replace_batch_room() at a time, and at most
// dos_replace_batch_bytes), so that the files open at once and the room taken twice on
// the disk stay bounded. The renames themselves are not forced to the disk (a power cut
// before they are leaves old files, whole): the caller forces its file systems
// (dos_disk_set_force) before it calls the files done.
inline constexpr std::size_t dos_replace_batch_most = 512;
inline constexpr std::uint64_t dos_replace_batch_bytes = std::uint64_t(64) << 20;
bool dos_replace_commit_all(std::vector<dos_replace>& files, std::string& error, std::size_t& failed);

// The files a batch may hold in this process: dos_replace_batch_most, or fewer where the
// open files the process may have leave no room for two batches (one being put in place
// while the next is written), each waiting file holding two descriptors. The limit is
// first raised as far as the system lets a process raise its own.
std::size_t dos_replace_batch_room();

// A batch handed over to be put in place (dos_replace_commit_all) by a thread of its own,
// while the caller writes the next: the forcing to disk and the renames then cost the
// writer no wait. Signals are blocked in that thread, so that a break or an ending signal
// is taken by the caller's; the temporaries it has yet to rename are noted as any are.
struct dos_old_files;
struct dos_replace_handover {
    dos_replace_handover() = default;
    dos_replace_handover(const dos_replace_handover&) = delete;
    dos_replace_handover& operator=(const dos_replace_handover&) = delete;
    // Waits for the batch handed over and for every old file it replaced to be let go.
    ~dos_replace_handover();

    std::vector<dos_replace> files;  // the batch being put in place
    pthread_t thread{};
    bool running = false;  // the thread has been started and not yet waited for
    bool pending = false;  // a batch has been handed over and its result not yet taken
    bool placed = true;    // its result
    std::string error;
    std::size_t failed = 0;
    // The files the batches replaced, let go (and so freed by the file system) by threads
    // of their own while the batches go on; started at the first handover.
    dos_old_files* old_files = nullptr;
};
// Hands files over to be put in place and leaves files empty (with the room of the batch
// handed over before). Where no thread can be had, the batch is put in place here, and its
// result is taken the same way. Pre: the batch handed over before has been waited for.
void dos_replace_hand_over(dos_replace_handover& handover, std::vector<dos_replace>& files);
// Waits until the batch handed over is put in place; false as dos_replace_commit_all is,
// failed the index in that batch. True when nothing waits.
bool dos_replace_handover_wait(dos_replace_handover& handover, std::string& error, std::size_t& failed);

/* ---- Forcing to the disk ---- */

// The file systems a program writes to, each with one folder of it kept open, so that one
// call can force everything written on them to the disk (syncfs) and tell whether the
// disk took it: since Linux 5.8 that call reports a write-back that failed after the
// folder was opened, which a file's own close does not. Add the destinations before
// writing to them.
struct dos_disk_set {
    std::vector<int> folders;      // an open folder on each file system
    std::vector<std::uint64_t> devices;  // the file system of each
    std::vector<std::string> names;      // the DOS name each was added for
};
// Adds the file system that holds the DOS name (a folder or a file; where it does not
// exist yet, the nearest folder above it that does), once for each file system. False
// with the reason for a missing drive, an image drive (nothing is written there) or a
// folder that cannot be opened.
bool dos_disk_set_add(dos_disk_set& set, const std::string& name, std::string& error);
// Forces everything written on each file system of the set onto its disk; false with the
// system's reason (an Input/output error where the disk did not take what was written)
// and failed_name the name given for the first file system that failed. Every file
// system is forced, also after one failed.
bool dos_disk_set_force(dos_disk_set& set, std::string& error, std::string& failed_name);
void dos_disk_set_close(dos_disk_set& set);
