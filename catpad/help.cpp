// The key list and the help window.
#include "help.h"

#include "buffer.h"
#include "console.h"
#include "search.h"

#include <vector>

const key_help catpad_keys[] = {
    {"PgDn", "next data line; past the last one the file is saved"},
    {"PgUp", "previous data line"},
    {"Up, Down", "previous, next field"},
    {"Esc", "type a new value for the field (Esc again cancels)"},
    {"F1", "this help"},
    {"F3", "find a text in the data lines, forwards"},
    {"Shift-F3", "find a text in the data lines, backwards"},
    {"Ctrl-G", "go to a data line by its number or first word"},
    {"Ctrl-Home", "first data line"},
    {"Ctrl-End", "last data line"},
    {"Ctrl-U", "undo the last field edit"},
    {"Ctrl-R", "redo the field edit undone"},
    {"Ctrl-Q", "leave the file without saving"},
    {"Ctrl-C", "end the program (asks first if edits are unsaved)"},
    {nullptr, nullptr},
};

// The column where a key's text begins, counted from the key's.
constexpr std::size_t key_column_width = 12;

std::string catpad_key_list() {
    std::string text;
    for (const key_help* k = catpad_keys; k->key; ++k) {
        std::string key = k->key;
        key.resize(key_column_width, ' ');
        text += "  " + key + k->what + "\n";
    }
    return text;
}

// The window: white on blue, with a double frame, over the middle of the screen.
constexpr int help_left = 7;
constexpr int help_right = 74;
constexpr int help_top = 2;
constexpr int help_color = 15;
constexpr int help_background = 1;

// Code page 437 frame characters.
constexpr char frame_top_left = '\xC9';
constexpr char frame_top_right = '\xBB';
constexpr char frame_bottom_left = '\xC8';
constexpr char frame_bottom_right = '\xBC';
constexpr char frame_across = '\xCD';
constexpr char frame_down = '\xBA';

static std::vector<std::string> help_lines() {
    std::vector<std::string> lines;
    lines.push_back("Keys of the catalog file editor");
    lines.push_back("File " + filename);
    std::string where = "line " + std::to_string(data_line_number(buf_pos)) + " of " +
                        std::to_string(data_line_count()) + " data lines, ";
    where += buffer_changed() ? "unsaved changes" : "no unsaved changes";
    lines.push_back(where);
    lines.push_back("");
    for (const key_help* k = catpad_keys; k->key; ++k) {
        std::string key = k->key;
        key.resize(key_column_width, ' ');
        lines.push_back(key + k->what);
    }
    lines.push_back("");
    lines.push_back("Press any key to go back");
    return lines;
}

void show_help() {
    text_info before = con_text_info();
    std::vector<unsigned char> saved;
    con_save_rect(1, 1, screen_width, screen_height, saved);

    std::vector<std::string> lines = help_lines();
    const std::size_t inner = static_cast<std::size_t>(help_right - help_left - 1);
    int bottom = help_top + static_cast<int>(lines.size()) + 1;
    con_set_color(help_color);
    con_set_background(help_background);
    con_goto(help_left, help_top);
    con_put_char(frame_top_left);
    con_put_text(std::string(inner, frame_across));
    con_put_char(frame_top_right);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string text = " " + lines[i];
        text.resize(inner, ' ');
        con_goto(help_left, help_top + 1 + static_cast<int>(i));
        con_put_char(frame_down);
        con_put_text(text);
        con_put_char(frame_down);
    }
    con_goto(help_left, bottom);
    con_put_char(frame_bottom_left);
    con_put_text(std::string(inner, frame_across));
    con_put_char(frame_bottom_right);
    con_goto(help_left + 2, bottom - 1);

    if (con_get_key() == 0) con_get_key();

    con_restore_rect(1, 1, screen_width, screen_height, saved);
    con_goto(before.curx, before.cury);
    con_set_attr(before.attribute);
}
