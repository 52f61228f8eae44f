// The texts of the dialogs that tell a failure.
#include "install_front.h"

// Picks two fixed lines of text for a failure kind; they are string literals, so the caller frees
// nothing. The three file failures offer Abort as well as Retry and Cancel.
dialog_lines failure_dialog(failure_kind kind) {
    switch (kind) {
    case failure_kind::wrong_disk: return {"Incorrect Disk Inserted", "Press R - Retry, C - Cancel"};
    case failure_kind::no_source_files: return {"Invalid Source Path Name", "Press R - Retry, C - Cancel"};
    case failure_kind::cannot_open: return {"Cannot Open Destination File", "Press R - Retry, C - Cancel, A - Abort"};
    case failure_kind::cannot_read: return {"Cannot Read Source File", "Press R - Retry, C - Cancel, A - Abort"};
    case failure_kind::cannot_write: return {"Cannot Write Destination File", "Press R - Retry, C - Cancel, A - Abort"};
    case failure_kind::link_off_disk: return {" skipped: a link out of the disk", "Press any key to continue..."};
    }
    // Reached by a value outside the listed kinds: empty strings, not null pointers.
    return {"", ""};
}
