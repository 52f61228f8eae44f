// The check kept up to date as lines change: after every change of random catalogs (a
// value, a field more or less, a key, a line that stops being a data line, a carriage
// return or a second line put into a slot) its findings are those of a whole check of
// the text.
#include "buffer.h"
#include "check.h"
#include "check_live.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::string joined(const std::vector<std::string>& slots) {
    std::string text;
    for (const std::string& slot : slots) text += slot;
    return text;
}

std::string shown(const std::vector<check_finding>& findings) {
    std::string out;
    for (const check_finding& f : findings) out += std::to_string(f.line) + ": " + f.message + "\n";
    return out;
}

// Lines of a catalog drawn so that every check finds something now and then: few keys,
// field counts near one another, a value without a number, open quotes, long lines.
struct line_maker {
    std::mt19937 random;

    int below(int n) { return static_cast<int>(random() % n); }

    std::string value() {
        switch (below(12)) {
        case 0: return "n/a";
        case 1: return "\"two words\"";
        case 2: return "\"open";
        case 3: return "A-" + std::to_string(below(9));
        case 4: return "1e" + std::to_string(below(3));
        default: return std::to_string(below(50)) + "." + std::to_string(below(10));
        }
    }

    std::string data_line() {
        std::string line = below(20) == 0 ? "(*S" : "(K" + std::to_string(below(8));
        const int fields = 3 + (below(4) == 0 ? below(3) - 1 : 0);
        for (int f = 0; f < fields; ++f) line += " " + value();
        if (below(30) == 0) line += " " + std::string(below(2) ? 300 : 240, 'x');
        return line + " )\n";
    }

    std::string any_line() {
        switch (below(14)) {
        case 0: return "NOTE " + value() + "\n";
        case 1: return "PARM=Late\n";
        case 2: return "====\n";
        default: return data_line();
        }
    }

    // A line that a load would not give back as a slot, or one that ends the data.
    std::string odd_line() {
        switch (below(4)) {
        case 0: return "(K1 2\r3 )\n";
        case 1: return "(K2 1 2 )";
        case 2: return "(K3 1 )\n(K4 2 )\n";
        default: return "(END)\n";
        }
    }

    std::string catalog() {
        std::string text = below(2) ? "VALVE\nGate\nGate valves\nINCHES\nCATALOG G\n" : "Gate\nGate valves\nINCHES\nCATALOG G\n";
        for (int p = 0; p < 3; ++p) text += "PARM=P" + std::to_string(p) + "\n";
        const int lines = 10 + below(40);
        for (int n = 0; n < lines; ++n) text += any_line();
        if (below(5) != 0) text += "(END)\n";
        return text;
    }
};

TEST(LiveCheck, AfterEveryChangeIsTheWholeCheck) {
    line_maker make{std::mt19937(20270102)};
    int followed = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> slots = load_lines(make.catalog());
        live_check check;
        live_check_start(check, slots);
        ASSERT_EQ(shown(live_findings(check)), shown(check_catalog(joined(slots)))) << joined(slots);
        std::vector<std::pair<std::size_t, std::string>> done;  // for undoing: the slot and its text before
        for (int step = 0; step < 30; ++step) {
            std::size_t n;
            std::string text;
            const int kind = make.below(20);
            const bool odd = kind == 4;
            if (kind < 4 && !done.empty()) {
                std::tie(n, text) = done.back();
                done.pop_back();
            } else {
                n = make.below(static_cast<int>(slots.size()));
                text = odd ? make.odd_line() : kind < 8 ? make.any_line() : make.data_line();
            }
            const std::string before = slots[n];
            if (kind >= 4) done.push_back({n, before});
            slots[n] = text;
            std::vector<int> lines;
            if (live_check_change(check, slots, n, before, lines)) {
                live_check_refresh(check, slots, lines);
                ++followed;
            } else {
                live_check_start(check, slots);
            }
            ASSERT_EQ(shown(live_findings(check)), shown(check_catalog(joined(slots))))
                << "round " << round << " step " << step << " slot " << n << " from " << before << " to " << text
                << " in\n"
                << joined(slots);
            // A slot a load would split otherwise is put back as it was, so that the
            // rounds go on with changes that can be followed.
            if (odd || !check.follows) {
                slots[n] = before;
                live_check_start(check, slots);
                if (!done.empty() && done.back().first == n) done.pop_back();
            }
        }
    }
    // The changes were mostly followed line by line, not checked whole.
    EXPECT_GT(followed, 3000) << followed;
}

}  // namespace
