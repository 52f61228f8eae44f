// The load, the word rules and the field edit on random files and random edits: no
// crash, no line lost or changed but the edited one, and the save gives back exactly
// the lines loaded.
#include "buffer.h"
#include "dosfs.h"
#include "field_edit.h"
#include "fuzz_check.h"
#include "words.h"

#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

// The end test of the load, restated: the first word is the end mark and the line holds
// "END", "(" and ")".
static bool looks_like_end_line(const std::string& text) {
    std::string first = first_word(text);
    bool mark = first.size() >= 4 && first[0] == '(' && (first[1] | 0x20) == 'e' && (first[2] | 0x20) == 'n' &&
                (first[3] | 0x20) == 'd';
    return mark && text.find("END") != std::string::npos && text.find('(') != std::string::npos &&
           text.find(')') != std::string::npos;
}

static void check_words(const std::string& text) {
    std::vector<line_word> words = split_line(text);
    std::size_t end = line_end(text);
    std::size_t last_start = 0;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const line_word& w = words[i];
        CHECK(w.start + w.text.size() <= end);
        CHECK(text.compare(w.start, w.text.size(), w.text) == 0);
        if (i > 0) CHECK(w.start > last_start || (w.text.empty() && w.start >= last_start));
        last_start = w.start;
    }
    // next_word always moves forward until the line end.
    std::size_t pos = 0, steps = 0;
    while (pos < end) {
        std::size_t next = next_word(text, pos);
        CHECK(next > pos && next <= end);
        pos = next;
        CHECK(++steps <= end + 1);
    }
}

// The bytes a save writes for the slots: each slot as held, every line end as CR LF.
static std::string crlf_bytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& slot : lines)
        for (char c : slot) {
            if (c == '\n') bytes += '\r';
            bytes += c;
        }
    return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::string raw = in.ConsumeRandomLengthString(8192);
    std::string text = dos_text_from_bytes(raw);
    std::vector<std::string> lines = load_lines(text);
    std::erase(text, '\r');  // the load drops carriage returns inside lines

    // The slots are the file, in order, up to the end line.
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& slot_held = lines[i];
        CHECK(!slot_held.empty() && slot_held.size() <= slot_length + 1);
        std::size_t lf = slot_held.find('\n');
        CHECK(lf == std::string::npos || lf == slot_held.size() - 1);
        // The slot as the file holds it at this place.
        std::size_t next_lf = text.find('\n', joined.size());
        std::size_t take = next_lf == std::string::npos ? text.size() - joined.size() : next_lf + 1 - joined.size();
        std::string slot = text.substr(joined.size(), std::min(take, slot_length));
        if (looks_like_end_line(slot)) {
            // The end line: the last one, cut after its first ")".
            CHECK(i + 1 == lines.size());
            CHECK(slot_held == slot.substr(0, slot.find(')') + 1) + "\n");
        } else {
            CHECK(slot_held == slot);
            if (i + 1 == lines.size()) CHECK(joined.size() + slot_held.size() == text.size());
        }
        joined += slot;
        check_words(slot_held);
    }
    if (lines.empty()) CHECK(text.empty());

    // Written back and read again, the lines come back as they were.
    CHECK(load_lines(dos_text_from_bytes(crlf_bytes(lines))) == lines);

    // Random edits: only the edited line changes, and only in the field's text.
    std::vector<std::string> edited = lines;
    while (!edited.empty() && in.remaining_bytes() > 0) {
        std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, edited.size() - 1);
        int field_no = in.ConsumeIntegralInRange<int>(0, 40);
        std::string value = in.ConsumeRandomLengthString(max_value_length);
        std::vector<std::string> before = edited;
        std::string changed = edited[n];
        std::vector<line_word> words = split_line(changed);
        bool ok = replace_field(changed, field_no, value);
        if (field_no < 1 || field_no >= static_cast<int>(words.size())) CHECK(!ok);
        if (ok) {
            const line_word& w = words[field_no];
            CHECK(changed == before[n].substr(0, w.start) + value + before[n].substr(w.start + w.text.size()));
            CHECK(line_end(changed) <= max_line_length);
            // The words before the field are the same words at the same places.
            std::vector<line_word> now = split_line(changed);
            for (int i = 0; i < field_no; ++i) {
                CHECK(i < static_cast<int>(now.size()) && now[i].start == words[i].start);
                // A "(*" word takes in the field after it; every other word stays.
                bool star = words[i].text.size() >= 2 && words[i].text[0] == '(' && words[i].text[1] == '*';
                if (!(star && i + 1 == field_no)) CHECK(now[i].text == words[i].text);
            }
            edited[n] = changed;
            check_words(changed);
        } else {
            CHECK(changed == before[n]);
        }
        for (std::size_t i = 0; i < edited.size(); ++i)
            if (i != n) CHECK(edited[i] == before[i]);
    }
    return 0;
}
