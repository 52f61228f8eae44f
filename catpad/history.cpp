// The field edits of the file being edited, for undo and redo.
#include "history.h"

#include <vector>

// The changes in the order they were made; the first `done` of them are in the file.
static std::vector<field_change> changes;
static std::size_t done = 0;

void history_clear() {
    changes.clear();
    done = 0;
}

void history_record(const field_change& change) {
    changes.resize(done);
    changes.push_back(change);
    done = changes.size();
}

bool history_undo(field_change& change) {
    if (done == 0) return false;
    change = changes[--done];
    return true;
}

bool history_redo(field_change& change) {
    if (done == changes.size()) return false;
    change = changes[done++];
    return true;
}
