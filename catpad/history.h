// The field edits made to the file being edited, for undo and redo: a list of changes in
// the order they were made, and a mark between those done and those undone.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One field edit: line line_no went from `before` to `after` when field field_no was
// given a new value.
struct field_change {
    int line_no;
    int field_no;
    std::string before;
    std::string after;
    bool joined = false;  // undone and redone in one step with the change recorded before it
};

// The edits of one file; a new file starts with an empty one.
struct edit_history {
    std::vector<field_change> changes;  // in the order they were made
    std::size_t done = 0;               // the first `done` changes are in the file, the rest undone
};

// Notes a change made now; the changes undone before it can no longer be redone.
void history_record(edit_history& history, const field_change& change);
// The last change done, which is now undone; false when there is none.
bool history_undo(edit_history& history, field_change& change);
// The last change undone, which is now done again; false when there is none.
bool history_redo(edit_history& history, field_change& change);
// The changes of the last step done (one field edit, or every line of one replace), now
// undone, in the order to take them back (last first); empty when there is none.
std::vector<field_change> history_undo_step(edit_history& history);
// The changes of the last step undone, now done again, first first; empty when none.
std::vector<field_change> history_redo_step(edit_history& history);
