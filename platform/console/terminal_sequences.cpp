// The bytes a terminal sends for its keys, read into the console's keys.
//
// Terminals send a special key as an escape sequence: CSI (ESC [ params final), SS3
// (ESC O final) or, on the Linux console, ESC [ [ letter. The numbers and letters differ
// between terminal families, whatever TERM says, so every family's forms are known here;
// a sequence read whole that no form names is dropped, so that no part of it ever
// arrives as typed characters.
#include "console.h"
#include "terminal.h"

namespace {

constexpr unsigned char escape = 0x1B;

// The longest sequence read whole; anything longer is no key and is dropped.
constexpr std::size_t longest_sequence = 32;

// The keys that come as sequences, before Shift, Ctrl or Alt are applied.
enum class base_key {
    none, up, down, left, right, home, end, pgup, pgdn, ins, del, back_tab, enter, function,
};

// The modifier bits of the xterm form ESC [ 1 ; m X (m - 1 is the sum of these).
constexpr int mod_shift = 1;
constexpr int mod_alt = 2;
constexpr int mod_ctrl = 4;
constexpr int mod_meta = 8;  // read as Alt

struct sequence_key {
    base_key base = base_key::none;
    int function = 0;  // 1-12 for base_key::function
    int mods = 0;
    int plain = -1;    // a plain key code (the keypad's characters), instead of base
};

// The DOS scan codes of a navigation key: plain, with Ctrl, with Alt.
struct navigation_scans {
    base_key base;
    int plain, ctrl, alt;
};
constexpr navigation_scans navigation[] = {
    {base_key::up, scan_up, scan_ctrl_up, scan_alt_up},
    {base_key::down, scan_down, scan_ctrl_down, scan_alt_down},
    {base_key::left, scan_left, scan_ctrl_left, scan_alt_left},
    {base_key::right, scan_right, scan_ctrl_right, scan_alt_right},
    {base_key::home, scan_home, scan_ctrl_home, scan_alt_home},
    {base_key::end, scan_end, scan_ctrl_end, scan_alt_end},
    {base_key::pgup, scan_pgup, scan_ctrl_pgup, scan_alt_pgup},
    {base_key::pgdn, scan_pgdn, scan_ctrl_pgdn, scan_alt_pgdn},
    {base_key::ins, scan_ins, scan_ctrl_ins, scan_alt_ins},
    {base_key::del, scan_del, scan_ctrl_del, scan_alt_del},
};

// The console's key of a decoded sequence, as the DOS enhanced keyboard gives it: Alt
// wins over Ctrl, Ctrl over Shift; Shift leaves the navigation keys as they are.
int console_key(const sequence_key& k) {
    if (k.plain >= 0) return k.plain;
    bool alt = k.mods & (mod_alt | mod_meta);
    bool ctrl = k.mods & mod_ctrl;
    bool shift = k.mods & mod_shift;
    switch (k.base) {
    case base_key::none: return -1;
    case base_key::back_tab: return key_ext(scan_back_tab);
    case base_key::enter: return key_return;
    case base_key::function:
        if (k.function >= 1 && k.function <= 10) {
            int n = k.function - 1;
            if (alt) return key_ext(scan_alt_f1 + n);
            if (ctrl) return key_ext(scan_ctrl_f1 + n);
            if (shift) return key_ext(scan_shift_f1 + n);
            return key_ext(scan_f1 + n);
        }
        if (k.function == 11 || k.function == 12) {
            int n = k.function - 11;
            if (alt) return key_ext(scan_alt_f11 + n);
            if (ctrl) return key_ext(scan_ctrl_f11 + n);
            if (shift) return key_ext(scan_shift_f11 + n);
            return key_ext(scan_f11 + n);
        }
        return -1;
    default:
        break;
    }
    for (const navigation_scans& n : navigation)
        if (n.base == k.base) return key_ext(alt ? n.alt : ctrl ? n.ctrl : n.plain);
    return -1;
}

// The key of ESC [ number ~ (VT220, Linux console, rxvt, xterm's editing keypad).
sequence_key tilde_key(int number, bool rxvt) {
    sequence_key k;
    switch (number) {
    case 1: case 7: k.base = base_key::home; return k;
    case 2: k.base = base_key::ins; return k;
    case 3: k.base = base_key::del; return k;
    case 4: case 8: k.base = base_key::end; return k;
    case 5: k.base = base_key::pgup; return k;
    case 6: k.base = base_key::pgdn; return k;
    default: break;
    }
    // F1-F5 are 11-15, F6-F10 17-21, F11 and F12 23 and 24.
    static const int function_numbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
    for (int i = 0; i < 12; ++i)
        if (function_numbers[i] == number) {
            k.base = base_key::function;
            k.function = i + 1;
            return k;
        }
    // The keys beyond: on the VT220 F13-F20 (Shift-F1 to Shift-F8); rxvt and the Linux
    // console count Shift-F1 and Shift-F2 as F11 and F12, so their 25 is Shift-F3.
    static const int shifted_numbers[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; ++i)
        if (shifted_numbers[i] == number) {
            k.base = base_key::function;
            k.function = i + (rxvt ? 3 : 1);
            k.mods = mod_shift;
            return k;
        }
    return k;
}

// The key of a final letter after ESC [ or ESC O (xterm, VT100, tmux, screen, rxvt).
sequence_key letter_key(unsigned char letter, bool ss3) {
    sequence_key k;
    switch (letter) {
    case 'A': k.base = base_key::up; break;
    case 'B': k.base = base_key::down; break;
    case 'C': k.base = base_key::right; break;
    case 'D': k.base = base_key::left; break;
    case 'H': k.base = base_key::home; break;
    case 'F': k.base = base_key::end; break;
    case 'P': case 'Q': case 'R': case 'S':
        k.base = base_key::function;
        k.function = letter - 'P' + 1;
        break;
    // rxvt: Shift with the arrows as ESC [ a-d, Ctrl as ESC O a-d.
    case 'a': case 'b': case 'c': case 'd':
        k = letter_key(static_cast<unsigned char>(letter - 'a' + 'A'), false);
        k.mods = ss3 ? mod_ctrl : mod_shift;
        break;
    case 'Z':
        if (!ss3) k.base = base_key::back_tab;
        break;
    default: break;
    }
    if (!ss3) return k;
    // The keypad in application mode (ESC O j to ESC O y, ESC O M): its characters.
    static const char keypad[] = "*+,-./0123456789";  // j to y
    if (letter >= 'j' && letter <= 'y') k.plain = keypad[letter - 'j'];
    if (letter == 'M') k.plain = key_return;
    if (letter == 'X') k.plain = '=';
    return k;
}

// The numbers of a parameter string "1;5" ({1, 5}); an empty number is 0. False where
// the string is no list of numbers (a private marker such as "<" or "?").
bool parameters(const std::string& text, std::vector<int>& numbers) {
    numbers.clear();
    int value = 0;
    bool any = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (value < 10000) value = value * 10 + (c - '0');
            any = true;
        } else if (c == ';') {
            numbers.push_back(value);
            value = 0;
        } else {
            return false;
        }
    }
    if (any || !numbers.empty()) numbers.push_back(value);
    return true;
}

// The modifier bits of a parameter m of the xterm form (1 or nothing: none).
int modifiers_of(int m) { return m > 1 ? m - 1 : 0; }

// The key of a CSI sequence: its parameter bytes and its final byte.
sequence_key csi_key(const std::string& params, unsigned char final_byte, bool rxvt) {
    std::vector<int> p;
    if (!parameters(params, p)) return {};
    sequence_key k;
    if (final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@') {
        if (p.empty()) return {};
        k = tilde_key(p[0], rxvt);
        if (final_byte == '~') {
            if (p.size() >= 2) k.mods |= modifiers_of(p[1]);
        } else if (p.size() == 1) {
            // rxvt marks the modifier in the final byte: ^ Ctrl, $ Shift, @ both.
            k.mods |= final_byte == '^' ? mod_ctrl : final_byte == '$' ? mod_shift : mod_ctrl | mod_shift;
        } else {
            return {};
        }
        return k;
    }
    k = letter_key(final_byte, false);
    if (p.size() >= 2) k.mods |= modifiers_of(p[1]);
    else if (p.size() == 1 && p[0] > 1) k.mods |= modifiers_of(p[0]);  // ESC [ 5 A, older xterm
    return k;
}

bool parameter_byte(unsigned char c) { return c >= 0x30 && c <= 0x3F; }
bool intermediate_byte(unsigned char c) { return c >= 0x20 && c <= 0x2F && c != '$'; }
// rxvt's $ (Shift) ends a sequence as a final byte would.
bool final_byte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || c == '$'; }

// A sequence read so far: complete with its length and key, or waiting for more bytes.
struct parse_result {
    bool waiting;
    std::size_t length;
    sequence_key key;
};

constexpr parse_result waiting_for_more{true, 0, {}};

// Reads a CSI (at = the first byte after ESC [) or SS3 (after ESC O) sequence.
parse_result read_sequence(const std::string& bytes, std::size_t at, bool ss3, bool rxvt) {
    std::size_t i = at;
    while (i < bytes.size() && parameter_byte(static_cast<unsigned char>(bytes[i]))) ++i;
    std::size_t params_end = i;
    while (i < bytes.size() && intermediate_byte(static_cast<unsigned char>(bytes[i]))) ++i;
    if (i >= bytes.size()) {
        if (i >= longest_sequence) return {false, i, {}};
        return waiting_for_more;
    }
    unsigned char last = static_cast<unsigned char>(bytes[i]);
    // A byte that may not stand in a sequence cuts it: what came before is dropped.
    if (!final_byte(last)) return {false, i, {}};
    if (i + 1 > longest_sequence) return {false, i + 1, {}};
    std::string params = bytes.substr(at, params_end - at);
    bool plain_final = params_end == i;  // no intermediate bytes
    if (!plain_final) return {false, i + 1, {}};
    if (ss3) {
        // ESC O m X: the modifier before the letter (older xterm).
        std::vector<int> p;
        if (!parameters(params, p) || p.size() > 1) return {false, i + 1, {}};
        sequence_key k = letter_key(last, true);
        if (!p.empty()) k.mods |= modifiers_of(p[0]);
        return {false, i + 1, k};
    }
    return {false, i + 1, csi_key(params, last, rxvt)};
}

// Reads the sequence of an escape at bytes[at] (the Esc itself included).
parse_result read_escape(const std::string& bytes, std::size_t at, bool rxvt) {
    if (at + 1 >= bytes.size()) return waiting_for_more;
    unsigned char second = static_cast<unsigned char>(bytes[at + 1]);
    if (second == 'O') {
        parse_result r = read_sequence(bytes, at + 2, true, rxvt);
        if (!r.waiting) r.length -= at;
        return r;
    }
    if (second == '[') {
        // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
        if (at + 2 < bytes.size() && bytes[at + 2] == '[') {
            if (at + 3 >= bytes.size()) return waiting_for_more;
            unsigned char letter = static_cast<unsigned char>(bytes[at + 3]);
            sequence_key k;
            if (letter >= 'A' && letter <= 'E') {
                k.base = base_key::function;
                k.function = letter - 'A' + 1;
            }
            return {false, 4, k};
        }
        parse_result r = read_sequence(bytes, at + 2, false, rxvt);
        if (!r.waiting) r.length -= at;
        return r;
    }
    return {false, 0, {}};  // no sequence of these forms
}

// The named key whose bytes begin bytes: its length and key; length 0 where none does,
// and waiting set where bytes could still become one.
decoded_key named_key(const std::string& bytes, const terminal_keyboard& keyboard, bool& waiting) {
    decoded_key best{0, -1};
    waiting = false;
    for (const named_key_sequence& n : keyboard.named) {
        if (n.bytes.size() < 2) continue;
        if (bytes.compare(0, n.bytes.size(), n.bytes) == 0) {
            if (n.bytes.size() > best.length) best = {n.bytes.size(), n.key};
        } else if (n.bytes.size() > bytes.size() && n.bytes.compare(0, bytes.size(), bytes) == 0) {
            waiting = true;
        }
    }
    return best;
}

// The length of a UTF-8 character from its first byte (0: no first byte), and its value.
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

decoded_key decode_character(const std::string& bytes, bool complete, const terminal_keyboard& keyboard) {
    unsigned char lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80 || !keyboard.utf8) return {1, terminal_key_of(false, lead)};
    std::size_t length = utf8_length(lead);
    if (length == 0) return {1, -1};  // a stray continuation byte or an invalid one
    std::uint32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size()) return complete ? decoded_key{i, -1} : decoded_key{0, -1};
        unsigned char next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) return {i, -1};  // cut short: what came is dropped
        value = (value << 6) | (next & 0x3F);
    }
    return {length, terminal_key_of(false, value)};
}

}  // namespace

decoded_key terminal_decode(const std::string& bytes, bool complete, const terminal_keyboard& keyboard) {
    if (bytes.empty()) return {0, -1};
    if (static_cast<unsigned char>(bytes[0]) != escape) return decode_character(bytes, complete, keyboard);
    if (bytes.size() == 1) return complete ? decoded_key{1, key_esc} : decoded_key{0, -1};

    parse_result r = read_escape(bytes, 0, keyboard.rxvt);
    // Alt with a special key: rxvt sends Esc before the key's own sequence.
    if (r.length == 0 && !r.waiting && static_cast<unsigned char>(bytes[1]) == escape) {
        if (bytes.size() == 2 && !complete) return {0, -1};
        parse_result inner = read_escape(bytes, 1, keyboard.rxvt);
        if (inner.waiting && !complete) return {0, -1};
        if (!inner.waiting && inner.length > 0) {
            inner.key.mods |= mod_alt;
            int key = console_key(inner.key);
            if (key < 0) {
                bool named_waiting;
                decoded_key n = named_key(bytes.substr(1), keyboard, named_waiting);
                if (n.length == inner.length) key = n.key;
            }
            return {inner.length + 1, key};
        }
        return {1, key_esc};  // Esc, then Esc again: the first one is a key of its own
    }

    bool named_waiting;
    decoded_key named = named_key(bytes, keyboard, named_waiting);
    if (r.waiting) {
        if (!complete) return {0, -1};
        // Cut short: a named key may still be whole in it; else all of it is dropped.
        if (named.length > 0) return named;
        return {bytes.size(), -1};
    }
    if (r.length > 0) {
        int key = console_key(r.key);
        if (key >= 0) return {r.length, key};
        // A sequence of these forms that they do not name: the terminfo entry may.
        if (named.length == r.length) return named;
        return {r.length, -1};
    }
    // Esc and a character: a named key, or Alt with the character, which is dropped.
    if (named.length > 0) return named;
    if (named_waiting && !complete) return {0, -1};
    decoded_key character = decode_character(bytes.substr(1), complete, keyboard);
    if (character.length == 0) return {0, -1};
    return {character.length + 1, -1};
}
