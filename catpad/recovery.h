// The recovery file: the edited text of a catalog, written beside it on the way out
// while it has unsaved edits, so that nothing typed is lost when the window closes or a
// hang-up or a kill ends the program.
//
// The file is NAME.CAT.RCV beside NAME.CAT, written (forced to disk, then given its
// name) when SIGHUP or SIGTERM comes or the terminal goes away: the console hands the
// program key_ended at its next key wait, and the program writes the file then, in its
// main flow, and ends. It is removed as soon as the text is saved or the user lets the
// edits go (leaving the file without saving, ending the program on Ctrl-C, giving up a
// failed save). It holds exactly the bytes a save would write, and has the catalog's
// permissions. It is never written over NAME.CAT or NAME.BAK, and never in a folder
// where the catalog could not be replaced (an append-only folder, say), where nobody
// could remove it. The next time the catalog is opened, the user restores or discards it.
#pragma once

#include <string>

struct editor_state;

// The name of the recovery file of a catalog: its name with ".RCV" after it.
std::string recovery_name(const std::string& catalog);

// On the way out: writes the table's text to the recovery file when it has unsaved
// changes. Nothing is written for a catalog another editor holds, where the catalog's
// folder refuses to have its names replaced, or over a recovery file of an earlier run
// that this one did not restore. False when it could not be written.
bool keep_recovery(editor_state& ed);

// Removes the recovery file written by this run, if any (the edits are saved or let go).
void drop_recovery(editor_state& ed);

// At the opening of a catalog: when a recovery file of it stands beside it, row 24 asks
// "Unsaved edits of NAME.CAT from HH:MM are kept: R Restore  D Discard" and waits for R
// or D (the bell for any other key). R puts the kept text in the table, unsaved; D
// removes the file. Where the kept text does not fit in memory, the file stays and the
// note for row 24 that says so is given back ("" otherwise). Pre: the catalog is loaded.
std::string offer_recovery(editor_state& ed);
