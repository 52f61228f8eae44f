// Writes a catalog file like the example disks' to standard output, of about the given
// number of megabytes: the five header lines, seven parameter names, the separator,
// data lines of sizes, classes, lengths, weights, quoted descriptions and stock codes
// (a note line now and then, as the examples have), and the end line. One data line in
// BROKEN_EVERY (default 1000; 0 for none) carries a fault that the check reports: a
// missing field, a word where a number stands, a key met before, or an open quote.
//   bench_catpad_catalog MEGABYTES [BROKEN_EVERY]
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_catpad_catalog MEGABYTES [BROKEN_EVERY]\n");
        return 1;
    }
    const double megabytes = std::atof(argv[1]);
    const long broken_every = argc > 2 ? std::atol(argv[2]) : 1000;
    const std::size_t target = static_cast<std::size_t>(megabytes * 1e6);
    static const char* const classes[] = {"150", "300", "600", "900"};
    static const char* const sizes[] = {"1", "1.5", "2", "2.5", "3", "4", "6", "8", "10", "12", "14", "16", "18", "20"};
    std::string out =
        "VALVE-GATE\r\nGate valves, flanged\r\nGate valves, flanged ends, bolted bonnet, rising stem\r\nINCHES\r\n"
        "CATALOG GATE VALVES\r\n"
        "PARM=Size\r\nPARM=Class\r\nPARM=Face to face length\r\nPARM=Height open\r\nPARM=Weight\r\n"
        "PARM=Description\r\nPARM=Stock code\r\n====\r\n"
        "NOTE Sizes in inches, lengths in inches, weights in pounds; height with the stem open.\r\n";
    std::size_t written = 0;
    char line[256];
    for (long n = 1; written + out.size() < target; ++n) {
        const char* size = sizes[n % 14];
        const char* rating = classes[(n / 14) % 4];
        const double length = 7.0 + double(n % 14) * 0.5 + double((n / 14) % 4) * 1.25;
        const double height = 15.25 + double(n % 14) * 4.25;
        const long weight = 40 + (n % 14) * 37 + (n / 14) % 4 * 11;
        long kind = broken_every > 0 && n % broken_every == 0 ? (n / broken_every) % 4 + 1 : 0;
        int k = 0;
        switch (kind) {
        case 1:  // a field missing
            k = std::snprintf(line, sizeof line, "(GV%ld %s %s %.2f %.2f \"GATE VALVE %s\" A-%06ld )\r\n", n, size,
                              rating, length, height, size, n);
            break;
        case 2:  // a word where every other line has a number
            k = std::snprintf(line, sizeof line, "(GV%ld %s %s %.2f %.2f heavy \"GATE VALVE %s\" A-%06ld )\r\n", n,
                              size, rating, length, height, size, n);
            break;
        case 3:  // the key of the line before
            k = std::snprintf(line, sizeof line, "(GV%ld %s %s %.2f %.2f %ld \"GATE VALVE %s\" A-%06ld )\r\n", n - 1,
                              size, rating, length, height, weight, size, n);
            break;
        case 4:  // an open quote
            k = std::snprintf(line, sizeof line, "(GV%ld %s %s %.2f %.2f %ld \"GATE VALVE %s A-%06ld )\r\n", n, size,
                              rating, length, height, weight, size, n);
            break;
        default:
            k = std::snprintf(line, sizeof line, "(GV%ld %s %s %.2f %.2f %ld \"GATE VALVE %s\" A-%06ld )\r\n", n, size,
                              rating, length, height, weight, size, n);
        }
        out.append(line, static_cast<std::size_t>(k));
        if (n % 5000 == 0) out += "NOTE Sizes above 12 are made to order.\r\n";
        if (out.size() > (1u << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            written += out.size();
            out.clear();
        }
    }
    out += "(END)\r\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
