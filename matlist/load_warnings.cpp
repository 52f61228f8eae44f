// What the loader finds wrong in parts.txt, and the messages that tell it.
#include "load_warnings.h"

#include <cstring>
#include <string>

std::size_t line_feeds(std::string_view text) {
    // Eight bytes at a time: lines are short, and a call of memchr for each would cost
    // more than the count.
    constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7Full, feeds = 0x0101010101010101ull * '\n';
    const char* p = text.data();
    std::size_t n = text.size(), count = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        const std::uint64_t x = w ^ feeds;  // a zero byte where a line feed stands
        // The high bit of each zero byte of x and of no other byte, counted one by one:
        // line feeds are few among the bytes.
        for (std::uint64_t found = ~(((x & lows) + lows) | x | lows); found != 0; found &= found - 1) ++count;
    }
    for (; n > 0; ++p, --n) count += *p == '\n';
    return count;
}

void number_lines(load_warnings& warnings, line_numbering& numbering, std::string_view piece) {
    const std::uint64_t base = numbering.at, end = base + piece.size();
    std::size_t counted = 0;  // of piece
    for (; numbering.next < warnings.size() && warnings[numbering.next].offset < end; ++numbering.next) {
        load_warning& warning = warnings[numbering.next];
        const std::size_t to = std::size_t(warning.offset - base);
        numbering.line += line_feeds(piece.substr(counted, to - counted));
        counted = to;
        warning.line = numbering.line;
    }
    numbering.line += line_feeds(piece.substr(counted));
    numbering.at = end;
}

void number_last_lines(load_warnings& warnings, const line_numbering& numbering) {
    for (std::size_t k = numbering.next; k < warnings.size(); ++k) warnings[k].line = numbering.line;
}

constexpr std::size_t message_piece = 1 << 16;

static bool did_not_match(const load_warning& warning) { return warning.problem != load_problem::text_cut; }

void write_load_messages(const load_warnings& warnings, std::string_view file_name, std::FILE* stream) {
    if (warnings.empty()) return;
    std::string lines;
    const load_warning* first_mismatch = nullptr;
    std::size_t mismatches = 0;
    auto place = [&](const load_warning& warning) {
        lines.append(file_name);
        lines += ':';
        lines += std::to_string(warning.line);
    };
    for (const load_warning& warning : warnings) {
        place(warning);
        switch (warning.problem) {
        case load_problem::text_cut: {
            const text_field_info& field = text_fields[warning.field];
            lines += ": ";
            lines += field.name;
            lines += " longer than ";
            lines += std::to_string(field.capacity);
            lines += " characters, cut\n";
            break;
        }
        case load_problem::stops_matching: lines += ": record stops matching: a number is due here\n"; break;
        case load_problem::cut_short: lines += ": record cut short by the end of the file\n"; break;
        }
        if (did_not_match(warning) && mismatches++ == 0) first_mismatch = &warning;
        if (lines.size() >= message_piece) {
            std::fwrite(lines.data(), 1, lines.size(), stream);
            lines.clear();
        }
    }
    if (first_mismatch) {
        lines += "matlist: ";
        lines += std::to_string(mismatches);
        lines += mismatches == 1 ? " record of " : " records of ";
        lines.append(file_name);
        lines += mismatches == 1 ? " did not match, at " : " did not match; the first at ";
        place(*first_mismatch);
        lines += '\n';
    }
    std::fwrite(lines.data(), 1, lines.size(), stream);
    std::fflush(stream);
}
