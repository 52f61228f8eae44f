// The material lines gathered for the lists for people.
#include "people_lists.h"

#include <sys/mman.h>

// Below this the lines take their memory as it comes.
constexpr std::size_t large_lines_bytes = std::size_t(8) << 20;
constexpr std::uintptr_t large_page_bytes = std::uintptr_t(2) << 20;

void begin_people_rows(people_rows& rows, const parts_job& job) {
    rows.lines.reserve(job.parts.size());
    const std::size_t bytes = rows.lines.capacity() * sizeof(listed_line);
    if (bytes < large_lines_bytes) return;
    // Only the whole large pages inside the lines; a system without them ignores the advice.
    const auto start = reinterpret_cast<std::uintptr_t>(rows.lines.data());
    const std::uintptr_t from = (start + large_page_bytes - 1) & ~(large_page_bytes - 1);
    const std::uintptr_t to = (start + bytes) & ~(large_page_bytes - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}
