#include "session.h"

#include "program.h"

#include <csignal>
#include <filesystem>

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

bool run_catpad_after_end(const std::string& keys, key_wait_hook hook) {
    const std::vector<int> script = con_keys(keys);
    bool keys_ran_out = false;
    // The end of the keys is the end of the terminal: catpad is told at that key wait.
    con_use_script(script, [&, hook = std::move(hook)](std::size_t used) {
        if (hook) hook(used);
        if (used >= script.size() && !keys_ran_out) {
            keys_ran_out = true;
            con_raise_ending(0);
        }
    });
    try {
        catpad_main(0, nullptr);
        return true;
    } catch (const program_ended& ended) {
        return !(keys_ran_out && ended.code == 128 + SIGHUP);
    } catch (const keys_exhausted&) {
        return false;
    }
}

bool run_catpad(const std::string& keys, key_wait_hook hook) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(".", error))
        if (entry.path().extension() == ".RCV") std::filesystem::remove(entry.path(), error);
    return run_catpad_after_end(keys, std::move(hook));
}

std::string row_with(const std::vector<std::pair<int, std::string>>& texts) {
    std::string r;
    for (const auto& [col, text] : texts) {
        if (r.size() < static_cast<std::size_t>(col - 1)) r.resize(col - 1, ' ');
        r.replace(col - 1, text.size(), text);
    }
    while (!r.empty() && r.back() == ' ') r.pop_back();
    return r;
}

std::string row(int r) {
    std::string text = con_row_text(r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

int attr_at(int col, int row) { return con_cell(col, row).attr; }

const std::string example_catalog =
    "layer name\n"
    "short description\n"
    "long description\n"
    "units\n"
    "CATALOG catalog name\n"
    "PARM=first field name\n"
    "PARM=second field name\n"
    "PARM=third\n"
    "====\n"
    "NOTE free text\n"
    "(KEY1 10 \"two words\" 3.5 )\n"
    "(KEY2 20 \"x\" 4.25 )\n"
    "(END)\n";

const std::string walk_prompt = "PgUp: Previous Line   PgDn: Next Line    \x18\x19 :Change Field    Esc: Edit";
