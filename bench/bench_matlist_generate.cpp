// Writes a parts.txt of a piping job with the given number of parts to standard output,
// of one of two kinds:
//   drawing  parts as a drawing lists them (the default): the example's mix of kinds
//            (8 pipes, 3 flanges, 3 elbows, 2 valves, 3 gaskets, 2 bolt sets in 21),
//            shop and field parts about half and half, pipe lengths and positions in
//            quarter inches written as the example writes them (60, 144.5, 96.25), a
//            pipe below an inch now and then, pipe lines of PARTS_PER_LINE parts in
//            one piping class and mostly one size, so that about 1.25 parts merge into
//            a material line (parts merge only within their pipe line);
//   worst    the old generator's file: 14 kinds in equal shares, lengths to four
//            decimals, a few classes: long sort runs and a large list.
//   bench_matlist_generate PARTS [SEED [drawing|worst]]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

struct item {
    const char* class_code;
    const char* sort_key;
    const char* rating;
    const char* material;
    const char* description;
    bool length;
};

const item worst_items[] = {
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
const char* const sizes[] = {"1", "2", "3", "4", "6", "8", "10", "12", "14", "16"};
constexpr int size_count = sizeof sizes / sizeof sizes[0];

// The kinds of a drawing's parts, each as often as in the example (out of 21).
struct drawing_kind {
    const char* class_code;
    const char* rating;
    const char* material;
    const char* description;
    int in_21;
};
const drawing_kind drawing_kinds[] = {
    {"17", "STD", "A106-B", "PIPE SMLS BE", 8},   {"5", "150#", "A105", "FLANGE WN RF", 3},
    {"7", "STD", "A234-WPB", "ELBOW 90 LR BW", 3}, {"9", "150#", "WCB", "GATE VALVE FL RF", 2},
    {"2", "150#", "CG-304", "GASKET SPW 1/8", 3},  {"1", "150#", "A193-B7", "STUD BOLT 3/4 X 4-1/4", 2},
};
// The parts of a pipe line: what makes about 1.25 parts to a material line with the mix
// above (a line's fittings of one kind, size and category merge; pipes rarely share a
// length). One part in OTHER_SIZE_IN takes another size than its line's.
constexpr long parts_per_line = 24;
constexpr unsigned other_size_in = 4;
constexpr long piping_classes = 60;

// A number of quarter inches as the example writes it: 60, 144.5, 96.25.
std::string quarters(long q) {
    char text[32];
    if (q % 4 == 0)
        std::snprintf(text, sizeof text, "%ld", q / 4);
    else if (q % 2 == 0)
        std::snprintf(text, sizeof text, "%ld.5", q / 4);
    else
        std::snprintf(text, sizeof text, "%ld.%s", q / 4, q % 4 == 1 ? "25" : "75");
    return text;
}

class output {
public:
    void add(const char* line, int n) {
        text_.append(line, std::size_t(n));
        if (text_.size() > (1 << 20)) flush();
    }
    void flush() {
        std::fwrite(text_.data(), 1, text_.size(), stdout);
        text_.clear();
    }

private:
    std::string text_;
};

void write_worst(long parts, std::mt19937& rng, output& out) {
    char line[512];
    const int item_count = sizeof worst_items / sizeof worst_items[0];
    for (long i = 0; i < parts; ++i) {
        const item& it = worst_items[rng() % item_count];
        const char* size = sizes[rng() % size_count];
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
        out.add(line, n);
    }
}

void write_drawing(long parts, std::mt19937& rng, output& out) {
    char line[512];
    char sort_key[16] = "";
    const char* line_size = sizes[0];
    long x = 40, y = 160;  // the position along the pipe line, in quarter inches
    for (long i = 0; i < parts; ++i) {
        const long pipe_line = 101 + i / parts_per_line;
        if (i % parts_per_line == 0) {
            x = 40 + long(rng() % 400);
            y = 160 + long(rng() % 400);
            const long piping_class = long(rng() % piping_classes);
            std::snprintf(sort_key, sizeof sort_key, "%c%ld", char('A' + piping_class % 26), 150 + piping_class / 26);
            line_size = sizes[rng() % size_count];
        }
        int pick = int(rng() % 21);
        const drawing_kind* kind = drawing_kinds;
        while (pick >= kind->in_21) pick -= (kind++)->in_21;
        const char* size = rng() % other_size_in == 0 ? sizes[rng() % size_count] : line_size;
        std::string measure = "(-)";
        if (std::strcmp(kind->class_code, "17") == 0)
            measure = rng() % 50 == 0 ? "0.5" : quarters(4 + long(rng() % 1916));  // 1'' to 40'
        if (rng() % 2)
            x += 2 + long(rng() % 200);
        else
            y += 2 + long(rng() % 200);
        const char category = rng() % 21 < 11 ? 'S' : 'F';
        const int n = std::snprintf(line, sizeof line, "~%s|~~%s|~~%s|~~%s|~~L%ld|~~%s|~~%s|~%s,%s~~%s|~~%c~\r\n",
                                    kind->class_code, size, sort_key, kind->rating, pipe_line, measure.c_str(),
                                    kind->material, quarters(x).c_str(), quarters(y).c_str(), kind->description,
                                    category);
        out.add(line, n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* kind = argc > 3 ? argv[3] : "drawing";
    if (argc < 2 || (std::strcmp(kind, "drawing") != 0 && std::strcmp(kind, "worst") != 0)) {
        std::fprintf(stderr, "usage: bench_matlist_generate PARTS [SEED [drawing|worst]]\n");
        return 1;
    }
    const long parts = std::atol(argv[1]);
    std::mt19937 rng(argc > 2 ? unsigned(std::atol(argv[2])) : 1u);
    output out;
    if (std::strcmp(kind, "worst") == 0)
        write_worst(parts, rng, out);
    else
        write_drawing(parts, rng, out);
    out.flush();
    return 0;
}
