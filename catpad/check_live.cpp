// The findings of a file being edited, kept up to date line by line.
#include "check_live.h"

#include "buffer.h"
#include "check_rules.h"
#include "words.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

// The most words a slot can hold, and so the field counts and fields the tables have room
// for from the start.
constexpr std::size_t most_fields = slot_length + 1;

/* ---- The slots as the check loads them ---- */

// True when a load of the slots' text gives the slots again: each slot holds one line
// with its line end, or the first slot_length characters of a longer line, or (the last)
// the end of the text; no carriage return; no end line before the last, and that one cut
// as the load cuts it.
static bool slots_as_loaded(std::span<const std::string> slots) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::string& slot = slots[i];
        const bool last = i + 1 == slots.size();
        if (slot.empty() || slot.size() > slot_length || std::memchr(slot.data(), '\r', slot.size())) return false;
        const std::size_t end = line_end(slot);
        if (end < slot.size() ? end + 1 != slot.size() : slot.size() != slot_length && !last) return false;
        if (is_end_line(slot) && (!last || slot != slot.substr(0, slot.find(')') + 1) + '\n')) return false;
    }
    return true;
}

// A slot whose change a line's part can follow: one line with its line end, no carriage
// return, no end line.
static bool whole_line(const std::string& slot) {
    return !slot.empty() && slot.size() <= slot_length && line_end(slot) + 1 == slot.size() &&
           !std::memchr(slot.data(), '\r', slot.size()) && !is_end_line(slot);
}

/* ---- The keys ---- */

static std::string_view key_of(const live_check& check, std::span<const std::string> slots, std::size_t slot) {
    return std::string_view(slots[slot]).substr(check.key_at[slot].start, check.key_at[slot].length);
}

static std::uint64_t hash_of(std::string_view key) { return std::hash<std::string_view>{}(key); }

static std::size_t key_mask(const live_check& check) { return check.keys.size() - 1; }

constexpr std::size_t no_cell = static_cast<std::size_t>(-1);

// The cell of the key, or no_cell. A cell whose first line is `changed` (a slot whose
// text is no longer its key's) is taken for the key by that alone.
static std::size_t find_key(const live_check& check, std::span<const std::string> slots, std::uint64_t hash,
                            std::string_view key, std::size_t changed = no_cell) {
    for (std::size_t at = hash & key_mask(check); check.keys[at].first_plus_one != 0; at = (at + 1) & key_mask(check)) {
        const live_key_cell& cell = check.keys[at];
        if (cell.hash != hash) continue;
        const std::size_t first = cell.first_plus_one - 1;
        if (first == changed || key_of(check, slots, first) == key) return at;
    }
    return no_cell;
}

// Calls each(slot) for every data line of the key's cell.
template <typename Each>
static void each_of_key(const live_check& check, std::size_t at, Each each) {
    const live_key_cell& cell = check.keys[at];
    if (cell.group_plus_one == 0) {
        each(cell.first_plus_one - 1);
        return;
    }
    for (std::uint32_t slot : check.key_groups[cell.group_plus_one - 1]) each(slot);
}

// Notes the key of a data line; true when an earlier line has it too.
static bool add_key(live_check& check, std::span<const std::string> slots, std::uint64_t hash, std::string_view key,
                    std::size_t slot) {
    const std::uint32_t slot32 = static_cast<std::uint32_t>(slot);
    const std::size_t at = find_key(check, slots, hash, key);
    if (at == no_cell) {
        std::size_t free = hash & key_mask(check);
        while (check.keys[free].first_plus_one != 0) free = (free + 1) & key_mask(check);
        check.keys[free] = {hash, slot32 + 1, 0};
        return false;
    }
    live_key_cell& cell = check.keys[at];
    if (cell.group_plus_one == 0) {
        std::uint32_t group;
        if (check.free_groups.empty()) {
            group = static_cast<std::uint32_t>(check.key_groups.size());
            check.key_groups.emplace_back();
        } else {
            group = check.free_groups.back();
            check.free_groups.pop_back();
        }
        check.key_groups[group] = {cell.first_plus_one - 1};
        cell.group_plus_one = group + 1;
    }
    std::vector<std::uint32_t>& members = check.key_groups[cell.group_plus_one - 1];
    members.insert(std::lower_bound(members.begin(), members.end(), slot32), slot32);
    const bool repeat = members.front() != slot32;
    cell.first_plus_one = members.front() + 1;
    return repeat;
}

// Takes a data line's key out: its cell goes when the line was the only one with it,
// moving back the cells after it in its run that may then be found sooner, so that no
// probe run is broken (no cell is left marked as taken out).
static void remove_key(live_check& check, std::span<const std::string> slots, std::uint64_t hash, std::string_view key,
                       std::size_t slot) {
    const std::size_t mask = key_mask(check);
    const std::size_t at = find_key(check, slots, hash, key, slot);
    live_key_cell& cell = check.keys[at];
    if (cell.group_plus_one != 0) {
        std::vector<std::uint32_t>& members = check.key_groups[cell.group_plus_one - 1];
        members.erase(std::lower_bound(members.begin(), members.end(), static_cast<std::uint32_t>(slot)));
        cell.first_plus_one = members.front() + 1;
        if (members.size() == 1) {
            members = {};
            check.free_groups.push_back(cell.group_plus_one - 1);
            cell.group_plus_one = 0;
        }
        return;
    }
    std::size_t hole = at;
    for (std::size_t next = (hole + 1) & mask; check.keys[next].first_plus_one != 0; next = (next + 1) & mask) {
        const std::size_t home = check.keys[next].hash & mask;
        // The cell at next may fill the hole when its home is not within (hole, next].
        const bool within = hole < next ? home > hole && home <= next : home > hole || home <= next;
        if (!within) {
            check.keys[hole] = check.keys[next];
            hole = next;
        }
    }
    check.keys[hole] = {0, 0, 0};
}

// The first data line with the key, or -1 when none has it.
static long first_with_key(const live_check& check, std::span<const std::string> slots, std::uint64_t hash,
                           std::string_view key) {
    const std::size_t at = find_key(check, slots, hash, key);
    return at == no_cell ? -1 : static_cast<long>(check.keys[at].first_plus_one) - 1;
}

/* ---- A data line's part ---- */

// The usual field count: the one most data lines have, of counts held equally often
// the one met first.
static int usual_count(const live_check& check) {
    int usual = 0, most = 0;
    for (std::size_t c = 0; c < check.count_times.size(); ++c) {
        const int times = check.count_times[c];
        if (times > most || (times == most && times > 0 && check.count_first[c] < check.count_first[usual])) {
            most = times;
            usual = static_cast<int>(c);
        }
    }
    return usual;
}

static void grow_fields(live_check& check, std::size_t fields) {
    if (check.present.size() > fields) return;
    check.present.resize(fields + 1);
    check.numbers.resize(fields + 1);
    check.not_number_sum.resize(fields + 1);
    check.count_times.resize(fields + 1);
    check.count_first.resize(fields + 1);
}

// Adds (sign 1) or takes out (sign -1) the fields of a data line to the counts per field.
static void count_fields(live_check& check, std::size_t slot, const std::string& text,
                         const std::vector<word_span>& words, int sign) {
    const std::size_t fields = words.size() >= 2 ? words.size() - 2 : 0;
    grow_fields(check, fields);
    for (std::size_t f = 1; f <= fields; ++f) {
        check.present[f] += sign;
        if (is_number(text_of(text, words[f])))
            check.numbers[f] += sign;
        else
            check.not_number_sum[f] += sign > 0 ? slot : -static_cast<std::uint64_t>(slot);
    }
}

// The one data line without a number in field f where all others that have it hold one;
// -1 when no line is alone so.
static long alone_without_number(const live_check& check, std::size_t f) {
    if (f >= check.present.size() || check.present[f] < 2 || check.numbers[f] != check.present[f] - 1) return -1;
    return static_cast<long>(check.not_number_sum[f]);
}

static live_key_place key_place(const std::string& text, const std::vector<word_span>& words) {
    const word_span key = words.empty() ? word_span{0, text.size()} : words[0];
    return {static_cast<std::uint8_t>(key.start), static_cast<std::uint8_t>(key.end - key.start)};
}

/* ---- A line's findings ---- */

static bool in_body(const live_check& check, std::size_t slot) {
    return slot >= check.body_start && slot < check.body_end;
}

// The findings of line L, in the order check_catalog gives them: by check (the length,
// late parameter names, field counts, fields without a number, open quotes, repeated
// keys, the missing end line), and within one check by slot and word.
static void line_findings(const live_check& check, std::span<const std::string> slots, int line,
                          std::vector<check_finding>& out) {
    out.clear();
    const std::size_t from = line < static_cast<int>(check.first_slot.size()) - 1 ? check.first_slot[line] : 0;
    const std::size_t to = line < static_cast<int>(check.first_slot.size()) - 1 ? check.first_slot[line + 1] : 0;
    std::size_t length = 0;
    for (std::size_t s = from; s < to; ++s) length += line_end(slots[s]);
    if (from < to && length > max_line_length) out.push_back({line, long_line_message(length)});
    for (std::size_t s = from; s < to; ++s) {
        if (!in_body(check, s) || check.fields[s] >= 0 || check.first_data_slot < 0 ||
            static_cast<int>(s) < check.first_data_slot)
            continue;
        const std::string& text = slots[s];
        if (!is_parameter_line(text, first_word(text))) continue;
        std::string name = text.substr(text.find('=') + 1);
        trim_end(name);
        out.push_back({line, late_parameter_message(name, check.line_of_slot[check.first_data_slot])});
    }
    for (std::size_t s = from; s < to; ++s)
        if (check.fields[s] >= 0 && check.fields[s] != check.usual)
            out.push_back({line, field_count_message(check.fields[s], check.usual)});
    std::vector<word_span> words;
    for (std::size_t s = from; s < to; ++s) {
        if (check.fields[s] < 0) continue;
        for (std::size_t f = 1; f <= static_cast<std::size_t>(check.fields[s]); ++f) {
            if (alone_without_number(check, f) != static_cast<long>(s)) continue;
            check_word_spans(slots[s], words);
            out.push_back({line, not_number_message(f, check.parameter_names, text_of(slots[s], words[f]))});
        }
    }
    for (std::size_t s = from; s < to; ++s) {
        if (check.fields[s] < 0) continue;
        check_word_spans(slots[s], words);
        each_open_quote(slots[s], words, [&](const word_span& word) {
            out.push_back({line, open_quote_message(text_of(slots[s], word))});
        });
    }
    for (std::size_t s = from; s < to; ++s) {
        if (check.fields[s] < 0) continue;
        const std::string_view key = key_of(check, slots, s);
        const long first = first_with_key(check, slots, hash_of(key), key);
        if (first >= 0 && first != static_cast<long>(s))
            out.push_back({line, repeated_key_message(key, check.line_of_slot[first])});
    }
    if (line == check.last_line && !check.has_end) out.push_back({line, no_end_line_message});
}

void live_check_refresh(live_check& check, std::span<const std::string> slots, std::vector<int>& lines) {
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    std::vector<check_finding> found;
    for (int line : lines) {
        line_findings(check, slots, line, found);
        const auto at = check.findings.find(line);
        if (at != check.findings.end()) {
            check.finding_count -= at->second.size();
            check.findings.erase(at);
        }
        if (found.empty()) continue;
        check.finding_count += found.size();
        check.findings.emplace(line, found);
    }
}

/* ---- The whole text ---- */

// Checks the slots whole. Pre: they are as a load of their text gives them.
static void check_whole(live_check& check, std::span<const std::string> slots, const live_words& take_words) {
    const std::size_t count = slots.size();
    check.has_end = count > 0 && is_end_line(slots.back());
    check.body_start = header_lines(slots);
    check.body_end = check.has_end ? count - 1 : count;
    check.line_of_slot.resize(count);
    check.first_slot.assign(2, 0);
    check.fields.assign(count, -1);
    check.key_at.assign(count, {0, 0});
    grow_fields(check, most_fields);
    std::vector<int> lines;  // the lines that may have findings
    std::vector<word_span> words;
    std::size_t data_count = 0;
    int line = 1;
    std::size_t line_length = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& slot = slots[i];
        check.line_of_slot[i] = line;
        if (in_body(check, i)) {
            const std::string first = first_word(slot);
            if (is_data_line(first)) {
                check_word_spans(slot, words);
                if (take_words) take_words(i, words);
                check.fields[i] = static_cast<std::int16_t>(words.size() >= 2 ? words.size() - 2 : 0);
                check.key_at[i] = key_place(slot, words);
                count_fields(check, i, slot, words, 1);
                if (check.count_times[check.fields[i]]++ == 0) check.count_first[check.fields[i]] = i;
                each_open_quote(slot, words, [&](const word_span&) { lines.push_back(line); });
                if (check.first_data_slot < 0) check.first_data_slot = static_cast<int>(i);
                ++data_count;
            } else if (is_parameter_line(slot, first)) {
                if (check.first_data_slot >= 0) {
                    lines.push_back(line);
                } else {
                    std::string name = slot.substr(slot.find('=') + 1);
                    trim_end(name);
                    check.parameter_names.push_back(name);
                }
            }
        }
        const std::size_t end = line_end(slot);
        line_length += end;
        const bool line_ends = end < slot.size();
        if (line_ends || i + 1 == count) {
            if (line_length > max_line_length) lines.push_back(line);
            line_length = 0;
        }
        if (line_ends && i + 1 < count) {
            ++line;
            check.first_slot.push_back(static_cast<int>(i + 1));
        }
    }
    check.first_slot.push_back(static_cast<int>(count));
    check.last_line = line;
    check.usual = usual_count(check);

    std::size_t size = 16;
    while (size < 2 * data_count) size *= 2;
    check.keys.assign(size, {0, 0, 0});
    for (std::size_t i = 0; i < count; ++i) {
        if (check.fields[i] < 0) continue;
        const std::string_view key = key_of(check, slots, i);
        if (add_key(check, slots, hash_of(key), key, i)) lines.push_back(check.line_of_slot[i]);
        if (check.fields[i] != check.usual) lines.push_back(check.line_of_slot[i]);
    }
    for (std::size_t f = 1; f < check.present.size(); ++f)
        if (const long alone = alone_without_number(check, f); alone >= 0) lines.push_back(check.line_of_slot[alone]);
    if (!check.has_end) lines.push_back(check.last_line);
    live_check_refresh(check, slots, lines);
}

void live_check_start(live_check& check, std::span<const std::string> slots, const live_words& words) {
    check = {};
    check.follows = slots_as_loaded(slots);
    if (check.follows) {
        check_whole(check, slots, words);
        return;
    }
    std::string text;
    for (const std::string& slot : slots) text += slot;
    const std::vector<std::string> loaded = load_lines(std::move(text));
    check_whole(check, loaded, {});
    // The findings are kept; what would follow a change of the loaded slots is not.
    check.line_of_slot = {};
    check.first_slot = {};
    check.fields = {};
    check.key_at = {};
    check.keys = {};
    check.key_groups = {};
    check.free_groups = {};
}

/* ---- A change ---- */

bool live_check_change(live_check& check, std::span<const std::string> slots, std::size_t n, const std::string& before,
                       std::vector<int>& lines) {
    const std::string& after = slots[n];
    // The header decides where the body begins: a change up to its fifth line is checked whole.
    if (!check.follows || n < 5 || !in_body(check, n) || !whole_line(before) || !whole_line(after) ||
        check.fields[n] < 0 || !is_data_line(first_word(after)))
        return false;
    lines.push_back(check.line_of_slot[n]);

    std::vector<word_span> old_words, new_words;
    check_word_spans(before, old_words);
    check_word_spans(after, new_words);
    const std::size_t old_fields = check.fields[n];
    const std::size_t new_fields = new_words.size() >= 2 ? new_words.size() - 2 : 0;
    const std::size_t touched = std::max(old_fields, new_fields);

    // The fields: the line alone without a number in each, before and after.
    grow_fields(check, touched);
    std::vector<long> alone_before(touched + 1);
    for (std::size_t f = 1; f <= touched; ++f) alone_before[f] = alone_without_number(check, f);
    count_fields(check, n, before, old_words, -1);
    count_fields(check, n, after, new_words, 1);
    for (std::size_t f = 1; f <= touched; ++f) {
        const long alone = alone_without_number(check, f);
        if (alone == alone_before[f]) continue;
        if (alone_before[f] >= 0) lines.push_back(check.line_of_slot[alone_before[f]]);
        if (alone >= 0) lines.push_back(check.line_of_slot[alone]);
    }

    // The field counts: when the usual count changes, every data line's finding about its
    // count may change (it names the usual count).
    if (old_fields != new_fields) {
        check.fields[n] = static_cast<std::int16_t>(new_fields);
        if (--check.count_times[old_fields] > 0 && check.count_first[old_fields] == n) {
            std::size_t s = n + 1;
            while (check.fields[s] != static_cast<std::int16_t>(old_fields)) ++s;
            check.count_first[old_fields] = static_cast<std::uint32_t>(s);
        }
        if (check.count_times[new_fields]++ == 0 || check.count_first[new_fields] > n)
            check.count_first[new_fields] = static_cast<std::uint32_t>(n);
        const int usual = usual_count(check);
        if (usual != check.usual) {
            for (std::size_t s = check.body_start; s < check.body_end; ++s)
                if (check.fields[s] >= 0) lines.push_back(check.line_of_slot[s]);
            check.usual = usual;
        }
    }

    // The key: when the line was the first with its old key, or becomes the first with its
    // new one, the other lines with that key name another first line.
    const live_key_place old_place = check.key_at[n];
    const std::string_view old_key = std::string_view(before).substr(old_place.start, old_place.length);
    const live_key_place new_place = key_place(after, new_words);
    const std::string_view new_key = std::string_view(after).substr(new_place.start, new_place.length);
    if (old_key != new_key) {
        auto mark_all = [&](std::size_t at) {
            each_of_key(check, at, [&](std::size_t s) { lines.push_back(check.line_of_slot[s]); });
        };
        const std::uint64_t old_hash = hash_of(old_key), new_hash = hash_of(new_key);
        const bool was_first = check.keys[find_key(check, slots, old_hash, old_key, n)].first_plus_one == n + 1;
        remove_key(check, slots, old_hash, old_key, n);
        if (was_first)
            if (const std::size_t at = find_key(check, slots, old_hash, old_key); at != no_cell) mark_all(at);
        check.key_at[n] = new_place;
        const std::size_t at = find_key(check, slots, new_hash, new_key);
        const bool becomes_first = at != no_cell && check.keys[at].first_plus_one > n + 1;
        add_key(check, slots, new_hash, new_key, n);
        if (becomes_first) mark_all(find_key(check, slots, new_hash, new_key));
    } else {
        check.key_at[n] = new_place;
    }
    return true;
}

std::vector<check_finding> live_findings(const live_check& check) {
    std::vector<check_finding> all;
    all.reserve(check.finding_count);
    for (const auto& [line, found] : check.findings) all.insert(all.end(), found.begin(), found.end());
    return all;
}
