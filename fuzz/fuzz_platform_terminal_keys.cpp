// Fuzzes the decoder of the terminal's key bytes: any bytes, read as the key wait reads
// them, in a UTF-8 or a plain locale, as rxvt or not, with a few terminfo key strings.
// Every call must take bytes from the start and hand out a key code, an extended key or
// nothing; never loop, never read past the end.
//
// Input: one control byte (bit 0: plain locale, bit 1: rxvt, bit 2: named keys), then the
// bytes the terminal sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console.h"
#include "terminal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    terminal_keyboard keyboard;
    keyboard.utf8 = !(data[0] & 1);
    keyboard.rxvt = data[0] & 2;
    if (data[0] & 4) keyboard.named = {{"\x1b" "A", key_ext(scan_up)}, {"\x1b[99~", key_ext(scan_f1)}, {"\x1bPq", 'q'}};
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    while (!rest.empty()) {
        decoded_key d = terminal_decode(rest, false, keyboard);
        if (d.length == 0) d = terminal_decode(rest, true, keyboard);
        if (d.length == 0 || d.length > rest.size()) std::abort();
        if (d.key < -1 || d.key > key_ext(0xFF)) std::abort();
        if (d.key == 0) std::abort();  // would read as the start of an extended key
        rest.erase(0, d.length);
    }
    return 0;
}
