// Saving the file being edited: at the end of the walk, and at once with F2. Both write by
// the same rules (the bytes not edited as they were, the old file kept as the backup, the
// new one forced to the disk and put in place whole); when a save fails, row 24 says why
// and row 25 offers Retry, Another Name or Give Up, and the edits are kept until a save
// succeeds or the user gives up.
#pragma once

struct editor_state;

// The save at the end of the walk: writes only when the file has unsaved changes, then
// empties the table. Giving up drops the edits; the file and its backup stay whole.
void save_at_end(editor_state& ed);

// What row 24 says of the file for as long as it is walked (file_note): that another
// editor holds it, or that it cannot be saved and why; nothing when it can be saved.
void note_file_state(editor_state& ed);

// F2: writes the file now when it has unsaved changes, says so on row 24 ("Saved
// NAME.CAT") and keeps the table, whose text is then the file as saved; the walk's end
// saves only what changes after it. Giving up keeps the edits, unsaved.
void save_now(editor_state& ed);
