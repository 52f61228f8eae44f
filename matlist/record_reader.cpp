// The reader of one parts.txt record.
#include "record_reader.h"

#include "leading_number.h"

#include <cstring>

/* ---- The format, one step per conversion ---- */

enum class step_kind { token, field, real, character };

struct step {
    step_kind kind;
    int arg;  // token: its width; field: the text_field; real: 1 or 2
};

static constexpr step record_format[] = {
    {step_kind::token, 1},     {step_kind::field, f_class_code},  {step_kind::token, 3},
    {step_kind::field, f_text_a}, {step_kind::token, 3},          {step_kind::field, f_sort_key},
    {step_kind::token, 3},     {step_kind::field, f_text_b},      {step_kind::token, 3},
    {step_kind::field, f_group_key}, {step_kind::token, 3},       {step_kind::field, f_measure},
    {step_kind::token, 3},     {step_kind::field, f_text_c},      {step_kind::token, 2},
    {step_kind::real, 1},      {step_kind::token, 1},             {step_kind::real, 2},
    {step_kind::token, 2},     {step_kind::field, f_description}, {step_kind::token, 3},
    {step_kind::character, 0}, {step_kind::token, 2},
};
constexpr int format_steps = sizeof record_format / sizeof record_format[0];
static_assert(format_steps == 23);

/* ---- Reading ---- */

static std::size_t skip_white(std::string_view text, std::size_t pos) {
    while (pos < text.size() && is_white(text[pos])) ++pos;
    return pos;
}

raw_record read_record(std::string_view text, std::size_t pos) {
    raw_record rec;
    const std::size_t n = text.size();
    for (int k = 0; k < format_steps; ++k) {
        const step& s = record_format[k];
        switch (s.kind) {
        case step_kind::token: {
            pos = skip_white(text, pos);
            if (pos == n) {
                // The lead token meeting the end is the end of input; the tail token
                // meeting it is a record that simply ends there.
                rec.status = k == 0 ? read_status::end_of_input
                             : k == format_steps - 1 ? read_status::complete
                                                     : read_status::cut_short;
                rec.next = rec.stop_offset = pos;
                return rec;
            }
            std::size_t taken = 0;
            while (pos < n && taken < std::size_t(s.arg) && !is_white(text[pos])) ++pos, ++taken;
            ++rec.stored;
            break;
        }
        case step_kind::field: {
            if (pos == n) {
                rec.status = read_status::cut_short;
                rec.next = rec.stop_offset = pos;
                return rec;
            }
            const void* bar = std::memchr(text.data() + pos, '|', n - pos);
            std::size_t end = bar ? std::size_t(static_cast<const char*>(bar) - text.data()) : n;
            rec.text[s.arg] = raw_field{pos, end - pos};
            if (end > pos) ++rec.stored;
            pos = end;
            break;
        }
        case step_kind::real: {
            pos = skip_white(text, pos);
            if (pos == n) {
                rec.status = read_status::cut_short;
                rec.next = rec.stop_offset = pos;
                return rec;
            }
            std::size_t end = scan_decimal(text, pos);
            if (end == pos) {
                // The character that does not match stays unread for the next record.
                rec.status = read_status::mismatch;
                rec.next = rec.stop_offset = pos;
                return rec;
            }
            float value = decimal_to_float(text.substr(pos, end - pos));
            (s.arg == 1 ? rec.mark_value_1 : rec.mark_value_2) = value;
            ++rec.stored;
            pos = end;
            break;
        }
        case step_kind::character:
            if (pos == n) {
                rec.status = read_status::cut_short;
                rec.next = rec.stop_offset = pos;
                return rec;
            }
            rec.category = text[pos++];
            ++rec.stored;
            break;
        }
    }
    rec.status = read_status::complete;
    rec.next = pos;
    return rec;
}
