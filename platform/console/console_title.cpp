// The terminal's title, kept for the back end that shows it.
#include "console_internal.h"

static std::string current_title;

const std::string& con_current_title() { return current_title; }
void con_reset_title() { current_title.clear(); }

void con_set_title(const std::string& title) {
    con_enter(false);
    current_title = title;
    if (con_backend && con_backend->set_title) con_backend->set_title(title);
}
