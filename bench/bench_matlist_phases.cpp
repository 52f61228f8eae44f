// Times the phases of matlist in-process on the parts.txt of the current directory:
// reading, loading, ordering and writing (into memory), in milliseconds.
//   bench_matlist_phases [I|T]
#include "dosfs.h"
#include "list_writer.h"
#include "messages.h"
#include "messages_testing.h"
#include "ordering.h"
#include "parts_loader.h"
#include "parts_table.h"
#include "record_reader.h"

#include <chrono>
#include <cstdio>

static double since(std::chrono::steady_clock::time_point& t) {
    auto now = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(now - t).count();
    t = now;
    return ms;
}

int main(int argc, char** argv) {
    hold_warnings(true);
    auto t = std::chrono::steady_clock::now();
    std::string text, error;
    if (!dos_read_text_file("parts.txt", text, error)) {
        std::fprintf(stderr, "parts.txt: %s\n", error.c_str());
        return 2;
    }
    double read_ms = since(t);
    // The reader alone, for comparison with the whole load.
    std::size_t records = 0;
    for (std::size_t pos = 0;;) {
        raw_record rec = read_record(text, pos);
        if (rec.status == read_status::end_of_input) break;
        ++records;
        pos = rec.next;
    }
    double reader_ms = since(t);
    load_parts_from_text(std::move(text), nullptr);
    double load_ms = since(t);
    order_parts();
    double order_ms = since(t);
    mode = argc > 1 ? argv[1][0] : 'I';
    list_sink quant, mark;
    write_lists(quant, mark);
    double write_ms = since(t);
    std::printf("parts %zu: read %.1f ms, reader alone %.1f ms (%zu records), load %.1f ms, order %.1f ms, write %.1f ms (quant %zu, mark %zu bytes)\n",
                parts.size(), read_ms, reader_ms, records, load_ms, order_ms, write_ms, quant.buffer.size(), mark.buffer.size());
    return 0;
}
