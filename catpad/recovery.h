// The recovery file: the edited text of a catalog, kept beside it while it has unsaved
// edits, so that nothing typed is lost when the window closes, a hang-up or a kill ends
// the program, or the system goes down.
//
// The file is NAME.CAT.RCV beside NAME.CAT, written anew (under a temporary name, then
// renamed) after each edit, undo and redo that leaves the text unsaved, and removed as
// soon as the text is saved or the user lets the edits go (leaving the file without
// saving, ending the program on Ctrl-C, giving up a failed save). It holds exactly the
// bytes a save would write, and has the catalog's permissions. It is never written over
// NAME.CAT or NAME.BAK. The next time the catalog is opened, the user restores or
// discards it.
#pragma once

#include <string>

struct editor_state;

// The name of the recovery file of a catalog: its name with ".RCV" after it.
std::string recovery_name(const std::string& catalog);

// Puts the file in step with the table: written when the table has unsaved changes,
// removed when it has none. Nothing is written for a catalog another editor holds.
// A recovery file that cannot be written is let be: the edits are still in memory.
void keep_recovery(editor_state& ed);

// Removes the recovery file written by this run, if any (the edits are saved or let go).
void drop_recovery(editor_state& ed);

// At the opening of a catalog: when a recovery file of it stands beside it, row 24 asks
// "Unsaved edits of NAME.CAT from HH:MM are kept: R Restore  D Discard" and waits for R
// or D (the bell for any other key). R puts the kept text in the table, unsaved; D
// removes the file. Pre: the catalog is loaded.
void offer_recovery(editor_state& ed);
