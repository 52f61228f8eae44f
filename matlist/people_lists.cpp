// The material lines gathered for the lists for people.
#include "people_lists.h"

#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

// Below this the lines' memory is left to come as the walk first writes it.
constexpr std::size_t early_room_bytes = std::size_t(8) << 20;

void begin_people_rows(people_rows& rows, const parts_job& job) {
    rows.lines.reserve(job.parts.size());
    const std::size_t bytes = rows.lines.capacity() * sizeof(listed_line);
    if (bytes < early_room_bytes) return;
    // The whole pages inside the lines. Asked of the system, the pages are made ready
    // for writing without a byte of them changed, so the walk may write them at the
    // same time; a system that cannot do it refuses, and the walk's faults make them.
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(rows.lines.data());
    const std::uintptr_t from = (start + page - 1) & ~(page - 1);
    const std::uintptr_t to = (start + bytes) & ~(page - 1);
    if (to <= from) return;
    try {
        rows.room_maker = std::thread([from, to] { madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE); });
    } catch (const std::system_error&) {
        // No thread to be had: the walk's faults make the pages.
    }
}

people_rows::~people_rows() {
    if (room_maker.joinable()) room_maker.join();
}
