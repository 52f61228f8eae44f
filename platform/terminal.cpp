// The terminal back end (being written): plain writes only for now.
#include "console_internal.h"
#include "cp437.h"

#include <cstdio>

void terminal_start() {}
void terminal_take_over() {}
bool terminal_taken_over() { return false; }
void terminal_plain_write(unsigned char c) {
    std::string out;
    if (c == 7 || c == 8 || c == 10 || c == 13) out += static_cast<char>(c);
    else out = cp437_utf8(c);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}
void terminal_draw() {}
void terminal_bell() {}
int terminal_wait_key() { return key_esc; }
void terminal_shutdown() {}
