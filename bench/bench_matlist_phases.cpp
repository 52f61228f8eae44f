// Times the phases of matlist in-process on the parts.txt of the current directory:
// reading and loading, ordering and writing (into memory), in milliseconds.
//   bench_matlist_phases [I|T]
#include "list_writer.h"
#include "messages.h"
#include "ordering.h"
#include "parts_loader.h"
#include "parts_table.h"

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
    std::string error;
    if (!load_parts(error)) {
        std::fprintf(stderr, "parts.txt: %s\n", error.c_str());
        return 2;
    }
    double load_ms = since(t);
    order_parts();
    double order_ms = since(t);
    mode = argc > 1 ? argv[1][0] : 'I';
    list_sink quant, mark;
    write_lists(quant, mark);
    double write_ms = since(t);
    std::printf("parts %zu: read and load %.1f ms, order %.1f ms, write %.1f ms (quant %zu, mark %zu bytes)\n",
                parts.size(), load_ms, order_ms, write_ms, quant.buffer.size(), mark.buffer.size());
    return 0;
}
