// The editor screen and the file prompt.
#include "screen.h"

#include "buffer.h"
#include "console.h"
#include "dos_case.h"
#include "dosfs.h"
#include "editor.h"
#include "handles.h"
#include "words.h"

#include <cerrno>
#include <cstring>

// The widths of the header fields. The long description begins at column 24, so 57
// characters reach the right edge of the screen; one more would wrap onto row 7.
constexpr std::size_t lay_name_width = 18;
constexpr std::size_t short_desc_width = 38;
constexpr std::size_t long_desc_width = 57;
constexpr std::size_t units_width = 18;
constexpr std::size_t catalog_width = 18;

/* ---- Colours, bell, prompt line, messages ---- */

void regular_video() {
    con_set_color(regular_color);
    con_set_background(screen_background);
}

void intense_video() {
    con_set_color(intense_color);
    con_set_background(screen_background);
}

void beep() { con_put_char(key_bell); }

void prompt(const std::string& prompt_line) {
    intense_video();
    con_goto(2, prompt_row);
    con_clear_eol();
    con_put_text(prompt_line);
    regular_video();
}

void show_note(const std::string& note, int color) {
    con_set_color(color);
    con_set_background(screen_background);
    con_goto(1, message_row);
    con_clear_eol();
    con_goto(2, message_row);
    con_put_text(note.substr(0, screen_width - 1));
    regular_video();
}

void error_message(const std::string& text) {
    show_note(text, error_color);
    beep();
}

/* ---- Set-up ---- */

void init_parms(editor_state& ed) {
    ed.field = 1;
    con_text_mode();
    con_window(1, 1, screen_width, screen_height);
    ed.last_name.clear();
}

void take_as_first_input(editor_state& ed, const std::string& name) {
    ed.first_input = name;
    ed.has_first_input = true;
}

/* ---- File prompt ---- */

// True when the file can be opened for reading. One that cannot be written is still
// taken: the walk says so and lets the user look at it.
// Without the memory to open it, the file is as good as too large.
static bool can_read(const std::string& name, bool& no_memory) {
    reader_handle file;
    std::string error;
    if (dos_open_read(name, file.reader, error)) return true;
    no_memory = error == std::strerror(ENOMEM);
    return false;
}

int get_file(editor_state& ed) {
    std::string& filename = ed.file.filename;
    con_clear_window();
    regular_video();
    con_goto(23, 2);
    con_put_text("File Name: ");
    prompt("Type in the name of the file to edit -- enter 'Quit' to terminate");
    if (!ed.prompt_note.empty()) {
        error_message(ed.prompt_note);
        ed.prompt_note.clear();
    }
    filename = ed.last_name;
    for (;;) {
        con_goto(34, 2);
        con_clear_eol();
        intense_video();
        con_put_text(ed.last_name);
        con_goto(34, 2);
        if (ed.has_first_input) {
            // Shown as the line input would have echoed it.
            filename = ed.first_input;
            ed.has_first_input = false;
            con_put_text(filename);
        } else {
            filename = con_read_line(max_filename_length);
        }
        if (filename.empty()) filename = ed.last_name;
        filename = dos_upper(filename);
        ed.last_name = filename;
        // The name taken replaces the input whole, also where the offered name was longer.
        con_goto(34, 2);
        con_clear_eol();
        con_put_text(filename);
        if (filename.compare(0, 4, "QUIT") == 0) return -1;
        if (filename.empty() || !dos_exists(filename))
            // "teminate" (sic): the editor's own screen text, kept letter for letter as
            // its users have always seen it.
            error_message("File not found -- reenter or type 'Quit' to teminate");
        else if (bool no_memory = false; !can_read(filename, no_memory))
            error_message(no_memory ? filename + " is too large for the memory left"
                                    : "Cannot open " + filename + " -- reenter or type 'Quit'");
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
    std::string shown = text;
    trim_end(shown);
    if (shown.size() > width) {
        shown.resize(width);
        trim_end(shown);
    }
    return shown;
}

void layer_name(editor_state& ed) {
    if (starts_with_ignoring_case(buffer_line(ed.file, 3), "CATALOG")) return;
    if (!starts_with_ignoring_case(buffer_line(ed.file, 4), "CATALOG")) return;
    con_goto(12, 4);
    con_put_text("Layer Name: ");
    ed.header.lay_name = header_text(buffer_line(ed.file, 0), lay_name_width);
    con_put_text(ed.header.lay_name);
    ed.file.buf_pos = 1;
}

void display_labels(editor_state& ed) {
    header_texts& header = ed.header;
    int& buf_pos = ed.file.buf_pos;
    header = {};
    layer_name(ed);
    con_goto(5, 5);
    con_put_text("Short Description: ");
    header.short_desc = header_text(buffer_line(ed.file, buf_pos++), short_desc_width);
    con_goto(24, 5);
    con_put_text(header.short_desc);
    con_goto(6, 6);
    con_put_text("Long Description: ");
    header.long_desc = header_text(buffer_line(ed.file, buf_pos++), long_desc_width);
    con_goto(24, 6);
    con_put_text(header.long_desc);
    con_goto(5, 8);
    con_put_text("Units: ");
    header.units = header_text(buffer_line(ed.file, buf_pos++), units_width);
    con_goto(12, 8);
    con_put_text(header.units);
    con_goto(40, 8);
    con_put_text("Catalog: ");
    const std::string& catalog_line = buffer_line(ed.file, buf_pos++);
    header.catalog = header_text(catalog_line.substr(next_word(catalog_line, 0)), catalog_width);
    con_goto(50, 8);
    con_put_text(header.catalog);
}
