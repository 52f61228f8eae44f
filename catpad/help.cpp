// The help window.
#include "help.h"

#include "buffer.h"
#include "console.h"
#include "editor.h"
#include "search.h"

// The window: white on blue, with a double frame, over the middle of the screen; its
// title stands in the top of the frame and what closes it in the bottom.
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

// A row of the frame with a text in it: the corners, the text after two frame
// characters and a blank, the frame on to the other corner.
static void frame_row(int row, char left, char right, const std::string& text) {
    const std::size_t inner = static_cast<std::size_t>(help_right - help_left - 1);
    std::string across = std::string(2, frame_across) + " " + text + " ";
    across.resize(inner, frame_across);
    con_goto(help_left, row);
    con_put_char(left);
    con_put_text(across);
    con_put_char(right);
}

void show_help(const editor_state& ed, const std::vector<std::string>& key_lines) {
    text_info before = con_text_info();
    std::vector<unsigned char> saved;
    con_save_rect(1, 1, screen_width, screen_height, saved);

    std::vector<std::string> lines;
    lines.push_back("File " + ed.file.filename);
    std::string where = "line " + std::to_string(data_line_number(ed, ed.file.buf_pos)) + " of " +
                        std::to_string(data_line_count(ed)) + " data lines, ";
    where += buffer_changed(ed.file) ? "unsaved changes" : "no unsaved changes";
    lines.push_back(where);
    lines.push_back("");
    lines.insert(lines.end(), key_lines.begin(), key_lines.end());

    const std::size_t inner = static_cast<std::size_t>(help_right - help_left - 1);
    const int bottom = help_top + static_cast<int>(lines.size()) + 1;
    con_set_color(help_color);
    con_set_background(help_background);
    frame_row(help_top, frame_top_left, frame_top_right, "Keys of the catalog file editor");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string text = " " + lines[i];
        text.resize(inner, ' ');
        con_goto(help_left, help_top + 1 + static_cast<int>(i));
        con_put_char(frame_down);
        con_put_text(text);
        con_put_char(frame_down);
    }
    frame_row(bottom, frame_bottom_left, frame_bottom_right, "Press any key to go back");
    con_goto(help_left + 2, bottom - 1);

    con_read_key();

    con_restore_rect(1, 1, screen_width, screen_height, saved);
    con_goto(before.curx, before.cury);
    con_set_attr(before.attribute);
}
