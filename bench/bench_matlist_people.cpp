// Times the lists for people in-process on the parts.txt of the current directory:
// the walk with and without gathering their lines, the totals, and the CSV and HTML
// lists written to temporary files that are removed afterwards, in milliseconds.
//   bench_matlist_people [I|T]
#include "dosfs.h"
#include "list_writer.h"
#include "ordering.h"
#include "parts_from_text_testing.h"
#include "parts_table.h"
#include "people_csv.h"
#include "people_html.h"
#include "people_lists.h"
#include "people_totals.h"

#include <chrono>
#include <cstdio>

static double since(std::chrono::steady_clock::time_point& t) {
    auto now = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(now - t).count();
    t = now;
    return ms;
}

int main(int argc, char** argv) {
    std::string text, error;
    if (!dos_read_text_file("parts.txt", text, error)) {
        std::fprintf(stderr, "parts.txt: %s\n", error.c_str());
        return 2;
    }
    parts_job job;
    load_warnings warnings;
    load_parts_from_text(job, text, warnings);
    order_parts(job);
    job.mode = argc > 1 ? argv[1][0] : 'I';
    auto t = std::chrono::steady_clock::now();
    {
        list_sink quant, mark;
        write_lists(job, quant, mark);
    }
    double plain_ms = since(t);
    people_rows rows;
    begin_people_rows(rows, job);
    {
        list_sink quant, mark;
        write_lists(job, quant, mark, &rows);
    }
    double gather_ms = since(t);
    people_totals totals = count_totals(job, rows);
    double totals_ms = since(t);
    // Each list goes out in pieces to a file, as in a run, and the file is dropped.
    dos_replace csv_file, html_file;
    if (!dos_replace_begin("bench-people.csv", csv_file, error) || !dos_replace_begin("bench-people.html", html_file, error)) {
        std::fprintf(stderr, "cannot write here: %s\n", error.c_str());
        return 2;
    }
    list_sink csv, html;
    csv.file = &csv_file;
    html.file = &html_file;
    write_csv_list(csv, job, rows);
    flush_sink(csv);
    std::fflush(csv_file.file);
    double csv_ms = since(t);
    std::size_t csv_bytes = std::size_t(std::ftell(csv_file.file));
    write_html_list(html, job, rows, totals, {"bench", "parts.txt", "2026-12-31 12:00", job.mode});
    flush_sink(html);
    std::fflush(html_file.file);
    double html_ms = since(t);
    std::size_t html_bytes = std::size_t(std::ftell(html_file.file));
    dos_replace_abandon(csv_file);
    dos_replace_abandon(html_file);
    std::printf("parts %zu, lines %zu: walk %.1f ms, walk gathering lines %.1f ms, totals %.1f ms, "
                "CSV %.1f ms (%zu bytes), HTML %.1f ms (%zu bytes)\n",
                job.parts.size(), rows.lines.size(), plain_ms, gather_ms, totals_ms, csv_ms, csv_bytes, html_ms, html_bytes);
    return 0;
}
