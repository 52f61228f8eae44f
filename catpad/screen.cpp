// The editor screen and the file prompt.
#include "screen.h"

#include "buffer.h"
#include "console.h"
#include "dos_case.h"
#include "dosfs.h"
#include "walk.h"
#include "words.h"


std::string tfilename;
std::string lay_name, short_desc, long_desc, units, catalog;

// The name that the file prompt takes as its next input instead of reading a line, and
// whether there is one; set by take_as_first_input, cleared when the prompt takes it.
static std::string first_input;
static bool has_first_input = false;

// The widths of the header fields. The long description begins at column 24, so 57
// characters reach the right edge of the screen; one more would wrap onto row 7.
constexpr std::size_t lay_name_width = 18;
constexpr std::size_t short_desc_width = 38;
constexpr std::size_t long_desc_width = 57;
constexpr std::size_t units_width = 18;
constexpr std::size_t catalog_width = 18;

/* ---- Colours, bell, prompt line, messages ---- */

void regularvideo() {
    con_set_color(regular_color);
    con_set_background(screen_background);
}

void intensevideo() {
    con_set_color(intense_color);
    con_set_background(screen_background);
}

void beep() { con_put_char(key_bell); }

void prompt(const std::string& prompt_line) {
    intensevideo();
    con_goto(2, prompt_row);
    con_clear_eol();
    con_put_text(prompt_line);
    regularvideo();
}

void error_message(const std::string& text) {
    con_set_color(error_color);
    con_goto(1, message_row);
    con_clear_eol();
    con_goto(2, message_row);
    con_put_text(text);
    beep();
    regularvideo();
}

/* ---- Set-up ---- */

void init_parms() {
    field = 1;
    con_text_mode();
    con_window(1, 1, screen_width, screen_height);
    tfilename.clear();
    first_input.clear();
    has_first_input = false;
}

void take_as_first_input(const std::string& name) {
    first_input = name;
    has_first_input = true;
}

/* ---- File prompt ---- */

// True when the file can be opened for reading. One that cannot be written is still
// taken: the walk says so and lets the user look at it.
static bool can_read(const std::string& name) {
    dos_reader reader;
    std::string error;
    if (!dos_open_read(name, reader, error)) return false;
    dos_close_read(reader);
    return true;
}

int getfile() {
    con_clear_window();
    regularvideo();
    con_goto(23, 2);
    con_put_text("File Name: ");
    prompt("Type in the name of the file to edit -- enter 'Quit' to terminate");
    filename = tfilename;
    for (;;) {
        con_goto(34, 2);
        con_clear_eol();
        intensevideo();
        con_put_text(tfilename);
        con_goto(34, 2);
        if (has_first_input) {
            // Shown as the line input would have echoed it.
            filename = first_input;
            has_first_input = false;
            con_put_text(filename);
        } else {
            filename = con_read_line(max_filename_length);
        }
        if (filename.empty()) filename = tfilename;
        filename = dos_upper(filename);
        tfilename = filename;
        // The name taken replaces the input whole, also where the offered name was longer.
        con_goto(34, 2);
        con_clear_eol();
        con_put_text(filename);
        if (filename.compare(0, 4, "QUIT") == 0) return -1;
        if (filename.empty() || !dos_exists(filename))
            // "teminate" (sic): the editor's own screen text, kept letter for letter as
            // its users have always seen it.
            error_message("File not found -- reenter or type 'Quit' to teminate");
        else if (!can_read(filename))
            error_message("Cannot open " + filename + " -- reenter or type 'Quit'");
        else
            break;
    }
    con_goto(2, message_row);
    con_clear_eol();
    prompt("");
    return 0;
}

/* ---- Header ---- */

// A header text: the line trimmed, and shortened to its field.
static std::string header_text(const std::string& text, std::size_t width) {
    std::string t = text;
    nospace(t);
    if (t.size() > width) {
        t.resize(width);
        nospace(t);
    }
    return t;
}

void layer_name() {
    if (starts_with_ignoring_case(buffer_line(3), "CATALOG")) return;
    if (!starts_with_ignoring_case(buffer_line(4), "CATALOG")) return;
    con_goto(12, 4);
    con_put_text("Layer Name: ");
    lay_name = header_text(buffer_line(0), lay_name_width);
    con_put_text(lay_name);
    buf_pos = 1;
}

void displylbls() {
    lay_name.clear();
    layer_name();
    con_goto(5, 5);
    con_put_text("Short Description: ");
    short_desc = header_text(buffer_line(buf_pos++), short_desc_width);
    con_goto(24, 5);
    con_put_text(short_desc);
    con_goto(6, 6);
    con_put_text("Long Description: ");
    long_desc = header_text(buffer_line(buf_pos++), long_desc_width);
    con_goto(24, 6);
    con_put_text(long_desc);
    con_goto(5, 8);
    con_put_text("Units: ");
    units = header_text(buffer_line(buf_pos++), units_width);
    con_goto(12, 8);
    con_put_text(units);
    con_goto(40, 8);
    con_put_text("Catalog: ");
    const std::string& catalog_line = buffer_line(buf_pos++);
    catalog = header_text(catalog_line.substr(nxtword(catalog_line, 0)), catalog_width);
    con_goto(50, 8);
    con_put_text(catalog);
}
