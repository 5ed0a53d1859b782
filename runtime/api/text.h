// text.h — text on the destination image: PRINT and its relatives, the text
// cursor and view, COLOR, the soft-key line, the printer, and fonts.
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// --- PRINT -------------------------------------------------------------------

// PRINT on the destination image at its text cursor; new_line 1 ends the
// line. A temporary argument is freed.
void print_string(rt_string* text, int32_t new_line);
// The comma separator of PRINT: on to the next print zone.
void print_comma();
// TAB(n) and SPC(n) for the target the compiled PRINT statement named below.
rt_string* tab_string(int32_t n);
rt_string* spc_string(int32_t n);
// Set by the compiled PRINT statement for its target: the screen (1, 0, 0),
// a file (2, file number, 0) or the printer (1, 0, 1).
extern int32_t print_newline_length;
extern int32_t print_file_number;
extern int32_t printer_output;
// Control characters. kind 2: they print as their symbols; other kinds: they act.
void control_chars_statement(int32_t kind);
// Width in pixels (characters on text images) the text would take.
int32_t print_width(rt_string* text, int32_t handle, int32_t given);

// --- Cursor, view, colours ---------------------------------------------------

// LOCATE [row] [, column] [, cursor] [, first line, last line of the cursor's shape].
enum locate_flags : int32_t {
    locate_row_given = 1,
    locate_column_given = 2,
    locate_cursor_given = 4,
    locate_first_line_given = 8,
    locate_last_line_given = 16,
};
void locate(int32_t row, int32_t column, int32_t cursor_shown, int32_t first_line,
            int32_t last_line, int32_t flags);
int32_t cursor_row_of();           // CSRLIN
int32_t cursor_col_of(int32_t n);  // POS(n)
// The SCREEN function: the character (or with the colour flag its colour) at
// a text position of the source image.
int32_t screen_char(int32_t row, int32_t column, int32_t colour_flag, int32_t flag_given);
// VIEW PRINT [top TO bottom]; flags 0 means without rows (the whole screen).
void view_print(int32_t top, int32_t bottom, int32_t flags);
// COLOR [foreground] [, background] [, border].
enum colour_flags : int32_t {
    colour_foreground_given = 1,
    colour_background_given = 2,
    colour_border_given = 4,
};
void set_colours(uint32_t foreground, uint32_t background, uint32_t border, int32_t flags);

// --- The soft-key line -------------------------------------------------------

// KEY ON, KEY OFF, KEY LIST, and the redraw of the soft-key line.
void key_line_show();
void key_line_hide();
void key_line_refresh();
void key_list();

// --- The printer -------------------------------------------------------------

// LPRINT and LPOS(n): text to the printer's page, and its column.
void printer_print(rt_string* text, int32_t new_line);
int32_t printer_pos(int32_t n);

// --- Fonts -------------------------------------------------------------------

// The font an image prints with; without an image handle given, the destination's.
constexpr int32_t font_handle_given = 1;
void set_font(int32_t font, int32_t handle, int32_t flags);
// A font's character width and height: the built-in fonts 8, 14 and 16 or a
// loaded one (error 258 for another); without a font given, the destination's.
int32_t font_width_of(int32_t font, int32_t given);
int32_t font_height_of(int32_t font, int32_t given);
// A font handle (32 and up), -1 when the font cannot be loaded, 0 on error.
int32_t load_font(rt_string* file_name, int32_t size, rt_string* options, int32_t options_given);
// Frees a loaded font; error 258 for a font that is not loaded, 5 for a font
// an image uses.
void free_font(int32_t font);
// Text at a pixel position.
enum print_at_flags : int32_t { print_at_step = 1, print_at_handle_given = 2 };
void print_at(float x, float y, rt_string* text, int32_t handle, int32_t flags);

}  // namespace basic_runtime
