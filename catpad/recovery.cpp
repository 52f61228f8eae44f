// The recovery file of the catalog being edited.
#include "recovery.h"

#include "buffer.h"
#include "console.h"
#include "editor.h"
#include "handles.h"
#include "screen.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <vector>

std::string recovery_name(const std::string& catalog) { return catalog + ".RCV"; }

// The permission bits of the file of that name; 0600 where they cannot be read, so that a
// copy of a catalog's text is never more open than the catalog.
static mode_t permissions_of(const std::string& name) {
    reader_handle file;
    std::string error;
    struct stat st {};
    if (!dos_open_read(name, file.reader, error) || file.reader.fd < 0 || fstat(file.reader.fd, &st) != 0)
        return S_IRUSR | S_IWUSR;
    return st.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO) & ~(S_IXUSR | S_IXGRP | S_IXOTH);
}

// Writes the bytes a save would write to the recovery file; false when it cannot be.
static bool write_recovery(const editor_state& ed, const std::string& name) {
    replace_handle out;
    std::string error;
    if (!dos_replace_begin(name, out.out, error)) return false;
    if (out.out.file) fchmod(fileno(out.out.file), permissions_of(ed.file.filename));
    if (!write_file_bytes(ed.file, out.out)) return false;
    return dos_replace_commit(out.out, error);
}

bool keep_recovery(editor_state& ed) {
    if (ed.locked_out || !buffer_changed(ed.file)) return true;
    // Where the catalog could not be replaced, a file made beside it could never be
    // removed again: the probe is refused before it writes anything there.
    {
        replace_handle probe;
        std::string error;
        if (!dos_replace_begin(ed.file.filename, probe.out, error, dos_link::follow)) return false;
    }
    const std::string name = recovery_name(ed.file.filename);
    // A file restored under a name the table no longer has (saved as another) goes.
    if (!ed.recovery_file.empty() && ed.recovery_file != name) drop_recovery(ed);
    // The text an earlier run kept, and this one could not offer (too large for the
    // memory left, or unreadable), is never written over.
    if (ed.recovery_untaken) return false;
    try {
        if (!write_recovery(ed, name)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    ed.recovery_file = name;
    return true;
}

void drop_recovery(editor_state& ed) {
    if (ed.recovery_file.empty()) return;
    dos_delete(ed.recovery_file);
    ed.recovery_file.clear();
}

// The whole of a file, or false. Throws std::bad_alloc where memory runs short.
static bool read_whole(const std::string& name, std::string& bytes, std::time_t& modified) {
    reader_handle file;
    std::string error;
    if (!dos_open_read(name, file.reader, error)) {
        if (error == std::strerror(ENOMEM)) throw std::bad_alloc();
        return false;
    }
    struct stat st {};
    modified = file.reader.fd >= 0 && fstat(file.reader.fd, &st) == 0 ? st.st_mtime : std::time(nullptr);
    std::vector<char> piece(1 << 16);
    bytes.clear();
    for (;;) {
        long got = dos_read(file.reader, piece.data(), piece.size());
        if (got < 0) return false;
        if (got == 0) return true;
        bytes.append(piece.data(), static_cast<std::size_t>(got));
    }
}

// Shows the question on row 24 and waits for R or D; true for R.
static bool ask_restore(const std::string& catalog, std::time_t modified) {
    char clock[8] = "--:--";
    std::tm local {};
    if (localtime_r(&modified, &local)) std::strftime(clock, sizeof clock, "%H:%M", &local);
    show_note("Unsaved edits of " + catalog + " from " + clock + " are kept: R Restore  D Discard", intense_color);
    con_goto(2, message_row);
    for (;;) {
        switch (con_read_key()) {
        case 'r': case 'R': return true;
        case 'd': case 'D': return false;
        default: beep();
        }
    }
}

// What row 24 says where the kept text does not fit in memory: it stays on the disk for
// a run with more memory to offer.
static std::string too_large(const std::string& catalog) {
    return "Unsaved edits of " + catalog + " are kept, but too large for the memory left";
}

std::string offer_recovery(editor_state& ed) {
    const std::string name = recovery_name(ed.file.filename);
    std::string bytes;
    std::time_t modified = 0;
    ed.recovery_untaken = false;
    if (!dos_exists(name)) return "";
    try {
        ed.recovery_untaken = !read_whole(name, bytes, modified);
        if (ed.recovery_untaken) return "";
    } catch (const std::bad_alloc&) {
        ed.recovery_untaken = true;
        return too_large(ed.file.filename);
    }
    // An empty file keeps nothing (a write the system lost): it goes.
    if (!bytes.empty() && ask_restore(ed.file.filename, modified)) {
        if (restore_bytes(ed.file, std::move(bytes))) {
            ed.recovery_file = name;
        } else {
            ed.recovery_untaken = true;
            return too_large(ed.file.filename);
        }
    } else {
        dos_delete(name);
    }
    con_goto(1, message_row);
    con_clear_eol();
    return "";
}
