// Times the phases of matlist in-process on the parts.txt of the current directory:
// reading and loading, ordering, and writing quant.in and mark.in there as matlist
// does (in one thread and in two), in milliseconds.
//   bench_matlist_phases [I|T]
#include "list_files.h"
#include "list_writer.h"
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
    auto t = std::chrono::steady_clock::now();
    std::string error;
    parts_job job;
    load_warnings warnings;
    if (!load_parts(job, warnings, error)) {
        std::fprintf(stderr, "parts.txt: %s\n", error.c_str());
        return 2;
    }
    double load_ms = since(t);
    order_parts(job);
    double order_ms = since(t);
    job.mode = argc > 1 ? argv[1][0] : 'I';
    double write_ms[2];
    for (int threads = 1; threads <= 2; ++threads) {
        if (!write_list_files(job, threads == 2, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        write_ms[threads - 1] = since(t);
    }
    std::printf("parts %zu: read and load %.1f ms, order %.1f ms, write %.1f ms (in two threads %.1f ms)\n",
                job.parts.size(), load_ms, order_ms, write_ms[0], write_ms[1]);
    return 0;
}
