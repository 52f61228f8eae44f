// DOS text files (CR LF line ends, Ctrl-Z end of file) and the replace-by-rename writer.
#include "dos_internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Reads DOS text files into LF-only strings and writes files so that the old contents stay under
// their name until the new ones are complete. A writer goes through begin, any number of writes,
// then a commit or an abandon, all sharing one dos_replace that holds the open temporary file,
// both paths and the first error. Commit flushes and closes the temporary file before renaming it
// over the final name. Each stage asks dos_fault_strikes first, so tests can make it fail.
constexpr char ctrl_z = 26;
constexpr std::size_t write_buffer_size = 1 << 16;

std::string dos_text_from_bytes(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == ctrl_z) break;
        // Only a CR directly before LF is dropped; a lone CR stays. "a\r\nb" followed by Ctrl-Z
        // and "c" becomes "a\nb".
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += c;
    }
    return text;
}

bool dos_read_text_file(const std::string& name, std::string& text, std::string& error) {
    std::string host;
    if (!dos_host_path(name, host)) {
        error = "no such drive";
        return false;
    }
    if (dos_fault_strikes(dos_fault::open_read)) {
        error = std::strerror(EIO);
        return false;
    }
    std::FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    // On Linux a directory can be opened for reading and fails only at the first read, so it is
    // turned away here.
    struct stat st {};
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        error = std::strerror(EISDIR);
        return false;
    }
    std::string bytes;
    char chunk[1 << 16];
    for (;;) {
        std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (n > 0 && dos_fault_strikes(dos_fault::read, n)) {
            std::fclose(f);
            error = std::strerror(EIO);
            return false;
        }
        bytes.append(chunk, n);
        // A short count means end of file or a read error; ferror tells them apart below.
        if (n < sizeof chunk) break;
    }
    bool bad = std::ferror(f);
    // Taken before fclose, which may change errno.
    int saved = errno;
    std::fclose(f);
    if (bad) {
        error = std::strerror(saved ? saved : EIO);
        return false;
    }
    text = dos_text_from_bytes(bytes);
    return true;
}

/* ---- Replacing a file ---- */

static bool replace_fail(dos_replace& out, int err) {
    // Keeps the first error: later failures must not hide the cause.
    if (!out.failed) {
        out.failed = true;
        out.error = std::strerror(err);
    }
    return false;
}

bool dos_replace_begin(const std::string& name, dos_replace& out, std::string& error) {
    out = dos_replace{};
    if (!dos_host_path(name, out.final_path)) {
        error = "no such drive";
        return false;
    }
    std::string dir = ".";
    std::size_t slash = out.final_path.rfind('/');
    // The temporary file sits beside the target because rename cannot cross file systems.
    // "docs/a.txt" gives "docs", "/a.txt" gives "/", and "a.txt" gives ".".
    if (slash != std::string::npos) dir = slash == 0 ? "/" : out.final_path.substr(0, slash);
    std::string tmpl = dir + "/.talvex-XXXXXX";
    if (dos_fault_strikes(dos_fault::open_write)) {
        error = std::strerror(EACCES);
        return false;
    }
    // mkstemp writes the chosen name over the X's, so it needs a writable, terminated buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = mkstemp(buf.data());
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // A new file gets the usual permissions of a created file, not mkstemp's 0600.
    mode_t mask = umask(0);
    umask(mask);
    // With a umask of 022 this gives 0644.
    fchmod(fd, 0666 & ~mask);
    out.temp_path = buf.data();
    out.file = fdopen(fd, "wb");
    if (!out.file) {
        error = std::strerror(errno);
        close(fd);
        unlink(out.temp_path.c_str());
        out.temp_path.clear();
        return false;
    }
    std::setvbuf(out.file, nullptr, _IOFBF, write_buffer_size);
    return true;
}

bool dos_replace_write(dos_replace& out, const void* data, std::size_t size) {
    // Failure is sticky: after one failed write the rest are refused, and the commit reports the
    // stored error.
    if (out.failed || !out.file) return false;
    if (size == 0) return true;
    if (dos_fault_strikes(dos_fault::write, size)) return replace_fail(out, ENOSPC);
    if (std::fwrite(data, 1, size, out.file) != size) return replace_fail(out, errno ? errno : EIO);
    return true;
}

// Writes the runs between newlines and a CR LF for each LF: "a\nb" goes out as "a", "\r\n", "b".
// No Ctrl-Z is added.
bool dos_replace_write_text(dos_replace& out, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        if (!dos_replace_write(out, text.data() + start, i - start)) return false;
        if (!dos_replace_write(out, "\r\n", 2)) return false;
        start = i + 1;
    }
    return dos_replace_write(out, text.data() + start, text.size() - start);
}

// Flushes and closes the temporary file; false (with the reason) when any write failed.
static bool replace_finish(dos_replace& out, std::string& error) {
    if (!out.file) {
        error = out.failed ? out.error : "file not open";
        return false;
    }
    // fflush hands the buffer to the system and fsync pushes it to the disk, both before any
    // rename, so the final name does not get a half-written file.
    bool ok = !out.failed && std::fflush(out.file) == 0 && fsync(fileno(out.file)) == 0;
    int saved = errno;
    if (std::fclose(out.file) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    // Cleared before abandon can run, which would otherwise close the file a second time.
    out.file = nullptr;
    if (!ok) {
        error = out.failed ? out.error : std::strerror(saved ? saved : EIO);
        dos_replace_abandon(out);
        return false;
    }
    return true;
}

bool dos_replace_commit(dos_replace& out, std::string& error) {
    if (!replace_finish(out, error)) return false;
    if (dos_fault_strikes(dos_fault::rename) || std::rename(out.temp_path.c_str(), out.final_path.c_str()) != 0) {
        error = std::strerror(errno ? errno : EIO);
        dos_replace_abandon(out);
        return false;
    }
    // The temporary name no longer exists; clearing it leaves a later abandon nothing to unlink.
    out.temp_path.clear();
    return true;
}

bool dos_replace_commit_with_backup(dos_replace& out, const std::string& backup_name, std::string& error) {
    std::string backup;
    if (!dos_host_path(backup_name, backup)) {
        error = "no such drive";
        dos_replace_abandon(out);
        return false;
    }
    if (!replace_finish(out, error)) return false;
    struct stat st {};
    // lstat looks at the name itself, so a dangling symbolic link counts as an existing file.
    bool had_file = lstat(out.final_path.c_str(), &st) == 0;
    if (had_file && backup != out.final_path) {
        // Old backup away, old file to the backup name; only then the new file in.
        if (dos_fault_strikes(dos_fault::rename) || std::rename(out.final_path.c_str(), backup.c_str()) != 0) {
            error = std::strerror(errno ? errno : EIO);
            dos_replace_abandon(out);
            return false;
        }
    }
    // A rename fault armed with 1 lets the backup rename pass and strikes here, which exercises
    // the restore below.
    if (dos_fault_strikes(dos_fault::rename) || std::rename(out.temp_path.c_str(), out.final_path.c_str()) != 0) {
        int saved = errno ? errno : EIO;
        // Puts the old file back under its name; the error reported stays that of the failed
        // rename, saved above.
        if (had_file && backup != out.final_path) std::rename(backup.c_str(), out.final_path.c_str());
        error = std::strerror(saved);
        dos_replace_abandon(out);
        return false;
    }
    out.temp_path.clear();
    return true;
}

// May be called repeatedly or after a commit: each step runs only while its field is set, then
// clears it.
void dos_replace_abandon(dos_replace& out) {
    if (out.file) {
        std::fclose(out.file);
        out.file = nullptr;
    }
    if (!out.temp_path.empty()) {
        unlink(out.temp_path.c_str());
        out.temp_path.clear();
    }
}
