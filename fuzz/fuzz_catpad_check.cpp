// The catalog check on random files: no crash, findings in line order, each on a line
// the file has, and every message printable text.
#include "check.h"
#include "dosfs.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string text = dos_text_from_bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    int last = 1;
    for (const check_finding& f : check_catalog(text)) {
        CHECK(f.line >= last && f.line <= lines);
        last = f.line;
        CHECK(!f.message.empty());
        for (char c : f.message) CHECK(c >= 32 && c < 127);
    }
    return 0;
}
