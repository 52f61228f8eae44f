// The whole load-order-write pipeline in memory on any bytes: the first byte picks the
// mode, the rest is parts.txt. Small tables are ordered by the plain exchange passes
// too and must come out the same; mark.in must hold three printable lines per listed
// part.
#include "../tests/matlist/ordering_oracle.h"
#include "dosfs.h"
#include "leading_number.h"
#include "list_writer.h"
#include "ordering.h"
#include "parts_from_text_testing.h"
#include "parts_table.h"

#include <cstdint>
#include <cstdlib>

constexpr std::size_t oracle_rows = 200;

// A length item (class code 17) whose measure reads as the integer 0 lists nothing.
static bool is_skipped(const parts_job& job, const part_row& row) {
    return leading_integer(text_of(job, row, f_class_code)) == 17 && leading_integer(text_of(job, row, f_measure)) == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    parts_job job;
    job.mode = (data[0] & 1) ? 'T' : 'I';
    load_warnings warnings;
    load_parts_from_text(job, dos_text_from_bytes(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)),
                         warnings);
    std::vector<std::uint32_t> expected;
    bool check_order = job.parts.size() <= oracle_rows;
    if (check_order) expected = oracle::order(job);
    order_parts(job);
    if (job.part_order.size() != job.parts.size()) std::abort();
    if (check_order && job.part_order != expected) std::abort();

    list_sink quant, mark;
    write_lists(job, quant, mark);
    std::size_t listed = 0;
    for (const part_row& row : job.parts) listed += !is_skipped(job, row);
    std::size_t lines = 0;
    const std::string& t = mark.buffer;
    for (std::size_t i = 0; i < t.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(t[i]);
        if (c == '\r') {
            if (i + 1 >= t.size() || t[i + 1] != '\n') std::abort();
            ++lines;
            ++i;
        } else if (c < 32 || c > 126) {
            std::abort();
        }
    }
    if (lines != 3 * listed) std::abort();
    for (std::size_t i = 0; i < quant.buffer.size(); ++i)
        if (quant.buffer[i] == '\n' && (i == 0 || quant.buffer[i - 1] != '\r')) std::abort();
    return 0;
}
