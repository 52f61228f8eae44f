// Drawing the screen model on the terminal: glyphs, colours, and only what changed.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "console_internal.h"
#include "cp437.h"
#include "terminal.h"

#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

const int terminal_colour_of_dos[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The cells as they were last sent to ncurses, by their place on the terminal (row by
// row, drawn_columns a row, drawn_rows rows); drawn_valid false when unknown.
static std::vector<unsigned char> drawn_ch;
static std::vector<unsigned char> drawn_attr;
static int drawn_columns = 0;
static int drawn_rows = 0;
static bool drawn_valid = false;

// Colour set-up, taken when ncurses starts: whether colours are used, whether the
// bright ones exist (else bold stands for them), and the colour pair given to each
// terminal foreground and background (0 = none given yet), handed out as needed.
static bool have_colours = false;
static bool have_bright = false;
static short pair_of[16][8];
static short next_pair = 1;

// NO_COLOR set to anything but an empty text asks for no colours.
static bool colours_refused() {
    const char* no_color = std::getenv("NO_COLOR");
    return no_color && *no_color;
}

void terminal_init_colours() {
    have_colours = false;
    have_bright = false;
    if (has_colors() && !colours_refused() && start_color() == OK && COLORS >= 8) {
        have_colours = true;
        have_bright = COLORS >= 16;
    }
    for (auto& row : pair_of)
        for (short& p : row) p = 0;
    next_pair = 1;
}

void terminal_forget_drawn() { drawn_valid = false; }

static short colour_pair(int foreground, int background) {
    short& pair = pair_of[foreground][background];
    if (pair == 0 && next_pair < COLOR_PAIRS && init_pair(next_pair, static_cast<short>(foreground),
                                                          static_cast<short>(background)) == OK)
        pair = next_pair++;
    return pair;  // 0, the terminal's default colours, once all pairs are given out
}

// Without colours, each DOS attribute is shown with bold, reverse and underline, so
// that what colour sets apart stays apart:
//   background black or blue (the screen's own)    as it is
//   any other background (a dialog, a notice)      reverse
//   red background (an error dialog)               reverse and bold
//   bright foreground (8-15)                       bold
//   green foreground on black or blue (the field    reverse
//     being edited, the prompt line)
//   red foreground (a message)                     bold and underline
//   blink                                          blink
static attr_t mono_attributes(unsigned char dos) {
    int foreground = dos & 0x0F;
    int background = (dos >> 4) & 0x07;
    constexpr int dos_blue = 1, dos_green = 2, dos_red = 4;
    bool own_background = background == 0 || background == dos_blue;
    attr_t attrs = (dos & 0x80) ? A_BLINK : A_NORMAL;
    if (!own_background) attrs |= A_REVERSE;
    if (background == dos_red) attrs |= A_BOLD;
    if (foreground >= 8) attrs |= A_BOLD;
    if ((foreground & 7) == dos_green && own_background) attrs |= A_REVERSE;
    if ((foreground & 7) == dos_red) attrs |= A_BOLD | A_UNDERLINE;
    return attrs;
}

// The ncurses attributes and colour pair of a DOS attribute byte.
static void cell_style(unsigned char dos, attr_t& attrs, short& pair) {
    pair = 0;
    if (!have_colours) {
        attrs = mono_attributes(dos);
        return;
    }
    int foreground = terminal_colour_of_dos[dos & 0x0F];
    int background = terminal_colour_of_dos[(dos >> 4) & 0x07];
    attrs = (dos & 0x80) ? A_BLINK : A_NORMAL;
    if (foreground >= 8 && !have_bright) {
        attrs |= A_BOLD;
        foreground -= 8;
    }
    pair = colour_pair(foreground, background);
}

// The line-drawing character standing in for a code page 437 byte where the locale is
// not UTF-8 (double lines are shown single), or 0 where there is none.
static chtype acs_of(unsigned char code) {
    switch (code) {
    case 179: case 186: return ACS_VLINE;
    case 196: case 205: return ACS_HLINE;
    case 218: case 201: case 213: case 214: return ACS_ULCORNER;
    case 191: case 187: case 184: case 183: return ACS_URCORNER;
    case 192: case 200: case 212: case 211: return ACS_LLCORNER;
    case 217: case 188: case 190: case 189: return ACS_LRCORNER;
    case 195: case 204: case 198: case 199: return ACS_LTEE;
    case 180: case 185: case 181: case 182: return ACS_RTEE;
    case 194: case 203: case 209: case 210: return ACS_TTEE;
    case 193: case 202: case 207: case 208: return ACS_BTEE;
    case 197: case 206: case 215: case 216: return ACS_PLUS;
    case 176: case 177: case 178: return ACS_CKBOARD;
    case 219: case 220: case 221: case 222: case 223: return ACS_BLOCK;
    case 24: return ACS_UARROW;
    case 25: return ACS_DARROW;
    case 26: return ACS_RARROW;
    case 27: return ACS_LARROW;
    default: return 0;
    }
}

// Sends one cell to terminal row and column row, col (from 0).
static void draw_cell(int row, int col, unsigned char code, unsigned char dos_attr) {
    attr_t attrs;
    short pair;
    cell_style(dos_attr, attrs, pair);
    if (terminal_utf8) {
        wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode[code]), L'\0'};
        cchar_t cell;
        setcchar(&cell, text, attrs, pair, nullptr);
        mvadd_wch(row, col, &cell);
    } else {
        chtype glyph = acs_of(code);
        if (glyph == 0) glyph = static_cast<unsigned char>(cp437_ascii(code));
        mvaddch(row, col, glyph | attrs | COLOR_PAIR(pair));
    }
}

void terminal_send_screen(const console_view& view) {
    // A screen of another size than the one drawn (the whole-terminal view begun or
    // left) leaves cells of the old one beyond it: the terminal is cleared first.
    if (drawn_columns != con_model.width || drawn_rows != view.rows) {
        if (drawn_valid) erase();
        drawn_columns = con_model.width;
        drawn_rows = view.rows;
        const std::size_t cells = static_cast<std::size_t>(drawn_columns) * static_cast<std::size_t>(drawn_rows);
        drawn_ch.assign(cells, 0);
        drawn_attr.assign(cells, 0);
        drawn_valid = false;
    }
    std::size_t at = 0;
    for (int row = 1; row <= view.rows; ++row)
        for (int col = 1; col <= drawn_columns; ++col, ++at) {
            unsigned char code, attr;
            view.cell(col, row, code, attr);
            if (drawn_valid && drawn_ch[at] == code && drawn_attr[at] == attr) continue;
            draw_cell(row - 1, col - 1, code, attr);
            drawn_ch[at] = code;
            drawn_attr[at] = attr;
        }
    drawn_valid = true;
    move(con_model.cursor_row() - view.first_row, con_model.cursor_col() - 1);
    refresh();
}

// The message stands on the middle rows, in lines no longer than the terminal is wide
// (broken between words), each line centred.
void terminal_show_too_small(int columns, int rows) {
    std::string message = "This program needs a terminal of " + std::to_string(screen_width) + " x " +
                          std::to_string(screen_height) + " or more (now " + std::to_string(columns) + " x " +
                          std::to_string(rows) + ")";
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < message.size()) {
        std::size_t end = message.find(' ', at);
        if (end == std::string::npos) end = message.size();
        std::string word = message.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > columns) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    int top = (rows - static_cast<int>(lines.size())) / 2;
    if (top < 0) top = 0;
    for (std::size_t i = 0; i < lines.size() && top + static_cast<int>(i) < rows; ++i) {
        std::string shown = lines[i].substr(0, static_cast<std::size_t>(columns > 0 ? columns : 0));
        int left = (columns - static_cast<int>(shown.size())) / 2;
        mvaddstr(top + static_cast<int>(i), left < 0 ? 0 : left, shown.c_str());
    }
}
