// The field edits of the file being edited, for undo and redo.
#include "history.h"

void history_record(edit_history& history, const field_change& change) {
    // What was undone goes first: a redo after a new edit must not bring it back.
    history.changes.resize(history.done);
    history.changes.push_back(change);
    history.done = history.changes.size();
}

bool history_undo(edit_history& history, field_change& change) {
    if (history.done == 0) return false;
    change = history.changes[--history.done];
    return true;
}

bool history_redo(edit_history& history, field_change& change) {
    if (history.done == history.changes.size()) return false;
    change = history.changes[history.done++];
    return true;
}

std::vector<field_change> history_undo_step(edit_history& history) {
    std::vector<field_change> step;
    field_change change;
    while (history_undo(history, change)) {
        const bool joined = change.joined;
        step.push_back(std::move(change));
        if (!joined) break;
    }
    return step;
}

std::vector<field_change> history_redo_step(edit_history& history) {
    std::vector<field_change> step;
    field_change change;
    while (history_redo(history, change)) {
        step.push_back(std::move(change));
        // The step goes on while the next change undone is joined to this one.
        if (history.done == history.changes.size() || !history.changes[history.done].joined) break;
    }
    return step;
}
