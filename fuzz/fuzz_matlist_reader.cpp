// The record reader on any bytes, as text and as DOS text: it must always make progress,
// stay inside the text, and keep every field free of the vertical bar that ends it.
#include "leading_number.h"
#include "record_reader.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t pos = 0;
    for (;;) {
        raw_record rec = read_record(text, pos);
        if (rec.status == read_status::end_of_input) {
            if (rec.stored != 0 || rec.next != size) std::abort();
            break;
        }
        if (rec.next <= pos || rec.next > size || rec.stored < 1 || rec.stored > 23) std::abort();
        for (const raw_field& f : rec.text) {
            if (f.offset > size || f.length > size - f.offset) std::abort();
            if (text.substr(f.offset, f.length).find('|') != std::string_view::npos) std::abort();
        }
        if (rec.status != read_status::complete && rec.stop_offset != rec.next) std::abort();
        pos = rec.next;
    }
    // Read as DOS text: the same rules, and a field is marked exactly when it holds a CR.
    for (pos = 0;;) {
        raw_record rec;
        read_dos_record_into(text, pos, rec);
        if (rec.status == read_status::end_of_input) {
            if (rec.stored != 0 || rec.next != size) std::abort();
            break;
        }
        if (rec.next <= pos || rec.next > size || rec.stored < 1 || rec.stored > 23) std::abort();
        bool crs = false;
        for (const raw_field& f : rec.text) {
            if (f.offset > size || f.length > size - f.offset) std::abort();
            if (text.substr(f.offset, f.length).find('|') != std::string_view::npos) std::abort();
            crs = crs || text.substr(f.offset, f.length).find('\r') != std::string_view::npos;
        }
        if (crs != rec.crs) std::abort();
        pos = rec.next;
    }
    // The number helpers on the same bytes.
    (void)leading_integer(text);
    (void)leading_real(text);
    std::size_t end = scan_decimal(text, 0);
    if (end > size) std::abort();
    return 0;
}
