// The keys of the terminal in the console's codes.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "console.h"
#include "cp437.h"
#include "terminal.h"

#include <cstdlib>

static int extended_key_of(std::uint32_t key) {
    switch (key) {
    case KEY_PPAGE: case KEY_A3: return key_ext(scan_pgup);
    case KEY_NPAGE: case KEY_C3: return key_ext(scan_pgdn);
    case KEY_UP: return key_ext(scan_up);
    case KEY_DOWN: return key_ext(scan_down);
    case KEY_LEFT: return key_ext(scan_left);
    case KEY_RIGHT: return key_ext(scan_right);
    // Terminals send Home and End in several ways: as such, as Find and Select (the
    // keys of that place on the old keyboards), or from the keypad.
    case KEY_HOME: case KEY_FIND: case KEY_A1: return key_ext(scan_home);
    case KEY_END: case KEY_SELECT: case KEY_C1: return key_ext(scan_end);
    case KEY_IC: return key_ext(scan_ins);
    case KEY_DC: return key_ext(scan_del);
    case KEY_BACKSPACE: return key_backspace;
    case KEY_ENTER: return key_return;
    default:
        break;
    }
    if (key >= static_cast<std::uint32_t>(KEY_F(1)) && key <= static_cast<std::uint32_t>(KEY_F(10)))
        return key_ext(scan_f1 + static_cast<int>(key - KEY_F(1)));
    if (key == static_cast<std::uint32_t>(KEY_F(11))) return key_ext(scan_f11);
    if (key == static_cast<std::uint32_t>(KEY_F(12))) return key_ext(scan_f12);
    switch (key) {
    case KEY_BTAB: return key_ext(scan_back_tab);
    // Shift leaves these keys as they are, as on the DOS keyboard.
    case KEY_SLEFT: return key_ext(scan_left);
    case KEY_SRIGHT: return key_ext(scan_right);
    case KEY_SR: return key_ext(scan_up);
    case KEY_SF: return key_ext(scan_down);
    case KEY_SHOME: return key_ext(scan_home);
    case KEY_SEND: return key_ext(scan_end);
    case KEY_SPREVIOUS: return key_ext(scan_pgup);
    case KEY_SNEXT: return key_ext(scan_pgdn);
    case KEY_SIC: return key_ext(scan_ins);
    case KEY_SDC: return key_ext(scan_del);
    default: break;
    }
    return -1;
}

std::vector<named_key_sequence> terminal_named_keys() {
    std::vector<named_key_sequence> named;
    for (int code = KEY_MIN; code <= KEY_MAX; ++code) {
        int key = extended_key_of(static_cast<std::uint32_t>(code));
        if (key < 0) continue;
        for (int count = 0;; ++count) {
            char* bytes = keybound(code, count);
            if (!bytes) break;
            named.push_back({bytes, key});
            std::free(bytes);
        }
    }
    return named;
}

int terminal_key_of(bool is_key_code, std::uint32_t value) {
    if (is_key_code) return extended_key_of(value);
    if (value == 127) return key_backspace;  // what most terminals send for Backspace
    if (value == 0) return -1;               // would read as the start of an extended key
    if (value < 128) return static_cast<int>(value);
    return cp437_from_unicode(static_cast<char32_t>(value));
}
