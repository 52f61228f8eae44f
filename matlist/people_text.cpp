// Texts of the parts table made fit for the lists for people.
#include "people_text.h"

#include "cp437.h"

void append_cp437_as_utf8(std::string& out, std::string_view text) {
    for (char c : text) {
        unsigned char code = static_cast<unsigned char>(c);
        if ((code >= 32 && code < 127) || code == '\t' || code == '\n' || code == '\r')
            out += c;
        else
            append_utf8(out, cp437_to_unicode[code]);
    }
}

void append_csv_field(std::string& out, std::string_view utf8) {
    if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(utf8);
        return;
    }
    out += '"';
    for (char c : utf8) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void append_html_text(std::string& out, std::string_view utf8) {
    for (char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "<br>"; break;
        default: out += c;
        }
    }
}

text_forms make_text_forms(text_field field, void (*make)(std::string& out, std::string_view cp437)) {
    text_forms t{field, make, {}, {}};
    t.made.assign(field_texts[field].spans.size(), 0);
    t.forms.resize(t.made.size());
    return t;
}
