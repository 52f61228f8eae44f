/*
 * Runs catpad in-process against the scripted console and turns the screen and the manuals into
 * strings that tests can compare. A run goes from key text through con_keys to con_use_script, and
 * the way catpad_main leaves, by return or by exception, becomes a bool. The screen model outlives
 * the run, so row and attr_at show its last state until the next session resets it.
 */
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
        // used reaches the script's length at the first wait after the last key. script_wait_key
        // looks for an ending after this hook and before it would throw keys_exhausted; the flag
        // keeps later waits from asking again.
        if (used >= script.size() && !keys_ran_out) {
            keys_ran_out = true;
            con_raise_ending(0);
        }
    });
    try {
        catpad_main(0, nullptr);
        return true;
    } catch (const program_ended& ended) {
        // Only the hangup status (129 where SIGHUP is 1) after the keys ran out counts as still
        // waiting; another exit code is the program's own end.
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
        // Columns count from 1, and replace throws when it starts past the end, so the gap is
        // filled first: "ab" at 1 and "c" at 5 give "ab  c".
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

// The first "10" in this text must stay the first field of the first data line:
// example_catalog_test makes edited by replacing the first one found.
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

/* ---- The keys the manuals name ---- */

// Adds the names of a list item ("Up , Down" or "Up, Down") to names.
static void add_key_names(std::string item, std::set<std::string>& names) {
    // Drops only the blank, so "Up , Down" becomes "Up, Down" and one separator serves both
    // spellings.
    for (std::size_t at; (at = item.find(" ,")) != std::string::npos;) item.erase(at, 1);
    std::size_t start = 0;
    for (std::size_t comma; (comma = item.find(", ", start)) != std::string::npos; start = comma + 2)
        names.insert(item.substr(start, comma - start));
    names.insert(item.substr(start));
}

std::set<std::string> manual_page_key_names(const std::string& subsection) {
    const std::string page = read_file(source_path("docs/man/catpad.1"));
    std::set<std::string> names;
    const std::size_t from = page.find(".Ss " + subsection + "\n");
    EXPECT_NE(from, std::string::npos) << subsection;
    if (from == std::string::npos) return names;
    const std::size_t to = page.find("\n.El\n", from);
    // When no item is left, find gives npos, which is never below to, so the loop ends there as
    // well as at the list's end.
    for (std::size_t at = page.find("\n.It ", from); at < to; at = page.find("\n.It ", at + 1)) {
        const std::size_t end = page.find('\n', at + 1);
        add_key_names(page.substr(at + 5, end - at - 5), names);
    }
    return names;
}

std::set<std::string> readme_key_names(const std::string& table_head) {
    const std::string readme = read_file(source_path("README.md"));
    std::set<std::string> names;
    const std::size_t from = readme.find(table_head);
    EXPECT_NE(from, std::string::npos) << table_head;
    if (from == std::string::npos) return names;
    // table_head must reach up to the start of the first row wanted; the first line that does not
    // begin with "| " ends the table.
    for (std::size_t at = from + table_head.size(); at < readme.size() && readme.compare(at, 2, "| ") == 0;
         at = readme.find('\n', at) + 1)
        add_key_names(readme.substr(at + 2, readme.find(" |", at + 2) - at - 2), names);
    return names;
}
