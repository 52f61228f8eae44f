// Writes a realistic parts.txt of a piping job with the given number of parts to
// standard output: pipe lengths, flanges, elbows, tees, valves, gaskets and bolts on
// many lines, shop and field parts mixed as the drafting side lists them.
//   bench_matlist_generate PARTS [SEED]
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

struct item {
    const char* class_code;
    const char* sort_key;
    const char* rating;
    const char* material;
    const char* description;
    bool length;
};

static const item items[] = {
    {"17", "A150", "STD", "A106-B", "PIPE SMLS BE", true},
    {"17", "A150", "XS", "A106-B", "PIPE SMLS BE", true},
    {"17", "B300", "SCH80", "A312-TP316L", "PIPE WELDED BE", true},
    {"5", "A150", "150#", "A105", "FLANGE WN RF", false},
    {"5", "B300", "300#", "A182-F316L", "FLANGE WN RF", false},
    {"6", "A150", "150#", "A105", "FLANGE SO RF", false},
    {"7", "A150", "STD", "A234-WPB", "ELBOW 90 LR BW", false},
    {"7", "A150", "STD", "A234-WPB", "ELBOW 45 LR BW", false},
    {"8", "A150", "STD", "A234-WPB", "TEE EQUAL BW", false},
    {"9", "A150", "150#", "WCB", "GATE VALVE FL RF", false},
    {"9", "B300", "300#", "CF8M", "BALL VALVE FL RF", false},
    {"10", "A150", "150#", "WCB", "CHECK VALVE SWING FL RF", false},
    {"2", "A150", "150#", "CG-304", "GASKET SPW 1/8", false},
    {"1", "A150", "150#", "A193-B7", "STUD BOLT 3/4 X 4-1/4 W/2 HVY HEX NUTS", false},
};
static const char* const sizes[] = {"1", "2", "3", "4", "6", "8", "10", "12", "14", "16"};

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_matlist_generate PARTS [SEED]\n");
        return 1;
    }
    long parts = std::atol(argv[1]);
    std::mt19937 rng(argc > 2 ? unsigned(std::atol(argv[2])) : 1u);
    std::string out;
    out.reserve(1 << 20);
    char line[512];
    const int item_count = sizeof items / sizeof items[0];
    for (long i = 0; i < parts; ++i) {
        const item& it = items[rng() % item_count];
        const char* size = sizes[rng() % 10];
        int pipe_line = int(rng() % 400) + 1;
        char measure[32];
        if (it.length)
            std::snprintf(measure, sizeof measure, "%.4f", double(rng() % 7680 + 8) / 16.0);  // 1/2'' to 40'
        else
            std::snprintf(measure, sizeof measure, "(-)");
        double x = double(rng() % 100000) / 100.0, y = double(rng() % 100000) / 100.0;
        char category = rng() % 10 < 7 ? 'S' : 'F';
        int n = std::snprintf(line, sizeof line, "~%s|~~%s|~~%s|~~%s|~~L%03d|~~%s|~~%s|~%.2f,%.2f~~%s|~~%c~\r\n",
                              it.class_code, size, it.sort_key, it.rating, pipe_line, measure, it.material, x, y,
                              it.description, category);
        out.append(line, std::size_t(n));
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
