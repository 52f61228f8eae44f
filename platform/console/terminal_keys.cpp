// The keys of the terminal in the console's codes.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "console.h"
#include "cp437.h"
#include "terminal.h"

// Keys that terminals send as sequences their terminfo entries may lack or give under
// other names (Shift-F3 as a "F15" or "F13", Ctrl-Home and Ctrl-End as extended names).
struct sequence_key {
    const char* sequence;
    int scan;
};
constexpr sequence_key sequence_keys[] = {
    {"\033[1;2R", scan_shift_f3}, {"\033O2R", scan_shift_f3},  {"\033[25~", scan_shift_f3},
    {"\033[1;5H", scan_ctrl_home}, {"\033[7^", scan_ctrl_home}, {"\033[1;5F", scan_ctrl_end},
    {"\033[8^", scan_ctrl_end},
};
constexpr std::size_t sequence_key_count = sizeof sequence_keys / sizeof sequence_keys[0];

// The ncurses key code that each of sequence_keys reads as; 0 where it has none.
static int sequence_key_code[sequence_key_count];

// The first code given to a sequence that ncurses does not know: above every code it
// gives itself.
constexpr int first_taught_code = 0x7000;

void terminal_teach_sequence_keys() {
    for (std::size_t i = 0; i < sequence_key_count; ++i) {
        int code = key_defined(sequence_keys[i].sequence);
        if (code == 0) {
            code = first_taught_code + static_cast<int>(i);
            if (define_key(sequence_keys[i].sequence, code) != OK) code = 0;
        }
        sequence_key_code[i] = code > 0 ? code : 0;
    }
}

static int extended_key_of(std::uint32_t key) {
    for (std::size_t i = 0; i < sequence_key_count; ++i)
        if (sequence_key_code[i] != 0 && key == static_cast<std::uint32_t>(sequence_key_code[i]))
            return key_ext(sequence_keys[i].scan);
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
    return -1;
}

int terminal_key_of(bool is_key_code, std::uint32_t value) {
    if (is_key_code) return extended_key_of(value);
    if (value == 127) return key_backspace;  // what most terminals send for Backspace
    if (value == 0) return -1;               // would read as the start of an extended key
    if (value < 128) return static_cast<int>(value);
    return cp437_from_unicode(static_cast<char32_t>(value));
}
