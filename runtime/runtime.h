// runtime.h — the one header a compiled BASIC program includes.
//
// It declares every runtime operation compiled code may call, and the few
// process-wide flags that the statement contract reads directly. Internal
// headers of the runtime stay internal; nothing here exposes them.
//
// Everything of the runtime lives in the namespace basic_runtime, so that the
// names a translator generates cannot collide with it. A compiled program
// defines basic_runtime::main_routine and calls the operations qualified or
// after `using namespace basic_runtime;`.
#pragma once

#include <atomic>
#include <cstdint>

namespace basic_runtime {

// ---------------------------------------------------------------------------
// Program frame: entry, statement contract, end of program
// ---------------------------------------------------------------------------

// Process entry: brings the runtime up, starts the program thread (which runs
// main_routine) and turns the calling thread into the window thread.
// Does not return.
int runtime_start(int argc, char** argv);

// Provided by the compiled program; runs on the program thread.
void main_routine();

// Flags of the statement contract. Other threads set event_flag; the
// checkpoint clears it and sets retry_flag when a statement must run again.
extern std::atomic<int32_t> event_flag;
extern std::atomic<int32_t> retry_flag;
extern std::atomic<int32_t> retry_request;
extern std::atomic<int32_t> checkpoint_suppressed;
extern std::atomic<int32_t> gl_scope_active;

// Error waiting for the checkpoint: its number, or no_error.
constexpr uint32_t no_error = 0;
extern std::atomic<uint32_t> pending_error;

void checkpoint(int32_t line, int32_t include_line, const char* include_file);

// Statement wrapper and loop head: after a statement (or on entry of a loop
// pass) call the checkpoint when event_flag is set; true means "run the
// statement again" (or "evaluate the loop condition again").
inline bool after_statement(int32_t line) {
    if (event_flag.load(std::memory_order_relaxed) == 0) return false;
    checkpoint(line, 0, nullptr);
    return retry_flag.load(std::memory_order_relaxed) != 0;
}

// A WHILE loop is entered when its condition holds or an error is pending.
inline bool loop_condition(bool condition) {
    return condition || pending_error.load(std::memory_order_relaxed) != no_error;
}

[[noreturn]] void end_statement();
// Ends the process at once with the status (no shutdown).
[[noreturn]] void runtime_exit(int32_t status);
[[noreturn]] void park_program_thread();

// At the entry of every compiled program: when CHAIN started it, takes the
// screen over from the chaining program.
void chain_restore();

// Restart of the compiled program from the top: the program's own variables
// are reset by the caller; this resets the runtime's side.
void restart_program();

// Handlers of device, key and timer events are compiled routines named by a
// handler id; a program that arms events installs the routine that runs them.
using event_handler_runner = void (*)(int32_t handler_id, int64_t value);
void set_event_handler_runner(event_handler_runner runner);

// Event sources, switched by an event_action: ON, OFF, STOP, and for a
// timer slot the release of the slot.
enum event_action : int32_t { event_on = 1, event_off = 2, event_stop = 3, event_free = 4 };
void arm_key_event(int32_t slot, int32_t handler, int64_t value);
void switch_key_event(int32_t slot, int32_t action);
// Bit of arm_device_event's `passed`.
constexpr int32_t arm_device_given = 1;
// Bits of switch_device_event's `passed`.
enum switch_device_passed : int32_t { switch_code_given = 1, switch_device_given = 2 };
void arm_device_event(int32_t code, int32_t handler, int64_t value, int32_t device,
                      int32_t passed);
void switch_device_event(int32_t code, int32_t action, int32_t device, int32_t passed);

// Lock pool: 64-bit ids that change on every reuse.
struct lock_record {
    int64_t id;      // 0 = free
    int32_t type;    // a lock_kind
    void* pointer;   // the guarded block
};
// What a lock record guards. A compiled routine guards its variables'
// memory blocks with a scope lock.
enum lock_kind : int32_t {
    lock_guards_nothing = 0,
    lock_owns_area = 1,  // the area at `pointer`, freed with the record
    lock_guards_image = 2,
    lock_guards_scope = 3,
};
lock_record* new_lock();
void free_lock(lock_record* record);

// Storage of the compiled program's variables; never moved.
void* arena_alloc(int64_t n);
void arena_release_to(void* mark);

// Exit polling: the first call leaves close requests to the program; returns
// and clears the close-request bits (1 close button, 2 break key).
int32_t exit_function();

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

void raise_error(int32_t number);
// Division by zero in the program's arithmetic ends the program with the
// critical "Division by zero" box; the compiled routine installs this first.
void trap_division_by_zero();
int32_t err_function();
double erl_function();
int32_t error_place_line();
int32_t error_place_include_line();
struct rt_string;
rt_string* error_place_include_file();

// State a program with its own error handler uses.
extern std::atomic<int32_t> error_handler_set;
extern std::atomic<int32_t> in_error_handler;
extern std::atomic<int32_t> error_jump_flag;
extern double erl_source;

// Message boxes. style is the buttons, with message_system_modal for a box
// that stays above other windows; the answer is the button chosen, in the
// classic message-box values (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore,
// 6 Yes, 7 No).
enum message_style : int32_t {
    message_ok = 0,
    message_ok_cancel = 1,
    message_abort_retry_ignore = 2,
    message_yes_no_cancel = 3,
    message_yes_no = 4,
    message_retry_cancel = 5,
    message_buttons = 0xF,  // the bits that choose the buttons
    message_system_modal = 0x1000,
};
int32_t show_message(const char* text, const char* caption, int32_t style);
void alert_box(const char* text);
void alert_box_number(int32_t number);

// ---------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------

struct rt_string {
    uint8_t* characters;       // first byte of the text, no terminator
    int32_t length;
    uint8_t in_low_area;       // characters live in the low string area
    uint8_t temporary;
    uint8_t fixed;             // fixed-length: storage belongs to the caller
    uint8_t external;          // characters belong to someone else
    uint8_t* low_descriptor;   // {length, offset} words in the default data segment, or null
    uint16_t low_descriptor_offset;
    int32_t list_index;        // slot in the main or low string list
    int32_t temp_index;        // slot in the temporary list, 0 = not registered
    void* field_link;          // FIELD binding, or null
};

extern rt_string* shared_empty_string;
extern rt_string* space_string;

rt_string* string_new(int32_t length, int32_t temporary);
rt_string* string_new_low(int32_t length, int32_t temporary);
rt_string* string_from_text(const char* text);
rt_string* string_from_bytes(const void* bytes, int32_t length);
rt_string* string_wrap_fixed(void* storage, int32_t length, int32_t temporary);
rt_string* string_make_temp(rt_string* s);
void string_free(rt_string* s);
rt_string* string_assign(rt_string* dest, rt_string* src);
void string_swap(rt_string* a, rt_string* b);
// The temporary-string mark to note on routine entry, and the release after a statement.
int32_t temp_mark();
int32_t release_temporaries(int32_t mark, int32_t value);

rt_string* string_concat(rt_string* a, rt_string* b);
rt_string* string_ucase(rt_string* s);
rt_string* string_lcase(rt_string* s);
rt_string* string_chr(int32_t code);
rt_string* string_left(rt_string* s, int32_t n);
rt_string* string_right(rt_string* s, int32_t n);
// Bit of MID$'s and INSTR's `passed`: the length (MID$) or the start (INSTR) given.
constexpr int32_t string_optional_given = 1;
rt_string* string_mid(rt_string* s, int32_t start, int32_t n, int32_t passed);
void string_mid_statement(rt_string* dest, int32_t start, int32_t n, rt_string* src,
                          int32_t passed);
rt_string* string_ltrim(rt_string* s);
rt_string* string_rtrim(rt_string* s);
rt_string* string_space(int32_t n);
rt_string* string_repeat(int32_t n, int32_t byte);
int32_t string_instr(int32_t start, rt_string* s, rt_string* pattern, int32_t passed);
int32_t string_asc(rt_string* s);
int32_t string_asc_at(rt_string* s, int32_t position);
void string_lset(rt_string* dest, rt_string* src);
void string_rset(rt_string* dest, rt_string* src);

int32_t string_equal(rt_string* a, rt_string* b);
int32_t string_not_equal(rt_string* a, rt_string* b);
int32_t string_less(rt_string* a, rt_string* b);
int32_t string_less_equal(rt_string* a, rt_string* b);
int32_t string_greater(rt_string* a, rt_string* b);
int32_t string_greater_equal(rt_string* a, rt_string* b);

// Byte packing (little-endian). Readers raise error 5 and return 0 on a short string.
rt_string* mk_i8(int8_t value);
rt_string* mk_u8(uint8_t value);
rt_string* mk_i16(int16_t value);   // MKI$
rt_string* mk_u16(uint16_t value);
rt_string* mk_i32(int32_t value);   // MKL$
rt_string* mk_u32(uint32_t value);
rt_string* mk_i64(int64_t value);
rt_string* mk_u64(uint64_t value);
rt_string* mk_single(float value);  // MKS$
rt_string* mk_double(double value); // MKD$
rt_string* mk_extended(long double value);
rt_string* mk_bits(int64_t value, int32_t bits);
int8_t cv_i8(rt_string* s);
uint8_t cv_u8(rt_string* s);
int16_t cv_i16(rt_string* s);       // CVI
uint16_t cv_u16(rt_string* s);
int32_t cv_i32(rt_string* s);       // CVL
uint32_t cv_u32(rt_string* s);
int64_t cv_i64(rt_string* s);
uint64_t cv_u64(rt_string* s);
float cv_single(rt_string* s);      // CVS
double cv_double(rt_string* s);     // CVD
long double cv_extended(rt_string* s);
int64_t cv_bits_signed(rt_string* s, int32_t bits);
uint64_t cv_bits_unsigned(rt_string* s, int32_t bits);

// ---------------------------------------------------------------------------
// Timing
// ---------------------------------------------------------------------------

// Milliseconds since process start, monotonic.
int64_t clock_ms();

// ---------------------------------------------------------------------------
// Images, pages and screen modes
// ---------------------------------------------------------------------------

// Image handles: -s names the image in slot s, 0 and up name screen pages
// (created on first use). `given` says whether the optional handle was passed;
// without one an operation works on the destination image.

enum screen_passed : int32_t {
    screen_mode_given = 1,
    screen_colour_switch_given = 2,
    screen_active_page_given = 4,
    screen_visual_page_given = 8,
};
void screen_mode(int32_t mode, int32_t colour_switch, int32_t active_page, int32_t visual_page,
                 int32_t fifth, int32_t passed);
// device 0 the screen, 2 the printer.
enum width_flags : int32_t { width_columns_given = 1, width_rows_given = 2 };
void text_width(int32_t device, int32_t columns, int32_t rows, int32_t flags);
// Restart from the top: text screen 80 x 25 on page 0, default palette, colours 7 on 0.
void reset_screen();

// A new image (-1 when it cannot be made); without a mode it takes the
// destination's mode, palette, font and colours.
int32_t new_image(int32_t width, int32_t height, int32_t mode, int32_t mode_given);
int32_t copy_image(int32_t handle, int32_t mode, int32_t mode_given);
void free_image(int32_t handle, int32_t given);
// Frees every image that is not a screen page.
void free_user_images();
void set_source(int32_t handle);
void set_destination(int32_t handle);
int32_t source_handle();
int32_t destination_handle();
int32_t display_handle();
void copy_page(int32_t source, int32_t destination);

// Blending of 32-bit images.
void blend_on(int32_t handle, int32_t given);
void blend_off(int32_t handle, int32_t given);
int32_t blend_state(int32_t handle, int32_t given);  // -1 when blending
// The transparent ("clear") colour of an image.
enum clear_colour_flags : int32_t {
    transparent_none_form = 1,  // the form without a colour: no transparent colour
    transparent_colour_given = 2,
    transparent_handle_given = 4,
};
void set_clear_colour(uint32_t colour, int32_t handle, int32_t flags);
int32_t clear_colour_of(int32_t handle, int32_t given);
enum alpha_flags : int32_t {
    alpha_colour1_given = 1,
    alpha_handle_given = 2,
    alpha_colour2_given = 4,
};
void set_alpha(int32_t alpha, uint32_t colour1, uint32_t colour2, int32_t handle, int32_t flags);

// Image attributes.
int32_t image_width(int32_t handle, int32_t given);
int32_t image_height(int32_t handle, int32_t given);
int32_t pixel_size(int32_t handle, int32_t given);  // 0 text, 1 indexed, 4 32-bit
uint32_t default_colour(int32_t handle, int32_t given);
uint32_t background_colour(int32_t handle, int32_t given);
int32_t image_font(int32_t handle, int32_t given);
// kind 1 fill the background, 2 keep it, 3 only the background.
void set_text_fill_mode(int32_t kind, int32_t handle, int32_t given);
int32_t text_fill_mode_of(int32_t handle, int32_t given);

// Palettes and colour values.
uint32_t palette_colour(int32_t index, int32_t handle, int32_t given);
void set_palette_colour(int32_t index, uint32_t colour, int32_t handle, int32_t given);
// Without a source the source image, without a destination the destination image.
enum copy_palette_flags : int32_t { palette_source_given = 1, palette_destination_given = 2 };
void copy_palette(int32_t source, int32_t destination, int32_t flags);
uint32_t rgb_colour(int32_t red, int32_t green, int32_t blue, int32_t handle, int32_t given);
uint32_t rgba_colour(int32_t red, int32_t green, int32_t blue, int32_t alpha, int32_t handle,
                     int32_t given);
int32_t alpha_of(uint32_t colour, int32_t handle, int32_t given);
int32_t red_of(uint32_t colour, int32_t handle, int32_t given);
int32_t green_of(uint32_t colour, int32_t handle, int32_t given);
int32_t blue_of(uint32_t colour, int32_t handle, int32_t given);

// ---------------------------------------------------------------------------
// Graphics
// ---------------------------------------------------------------------------

enum view_passed : int32_t {
    view_coordinates_given = 1,
    view_screen_form = 2,  // VIEW SCREEN: coordinates stay absolute
    view_fill_given = 4,
    view_border_given = 8,
};
void graphics_view(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill_colour,
                   uint32_t border_colour, int32_t passed);
enum window_passed : int32_t { window_coordinates_given = 1, window_screen_form = 2 };
void graphics_window(float x1, float y1, float x2, float y2, int32_t passed);
enum point_passed : int32_t { point_step = 1, point_colour_given = 2 };
void graphics_pset(float x, float y, uint32_t colour, int32_t passed);
void graphics_preset(float x, float y, uint32_t colour, int32_t passed);
// form 1: the pixel at (a, b); form 0: cursor coordinate a (0-3).
double point_function(float a, float b, int32_t form);
// box: what LINE draws between the corners.
enum line_form : int32_t { line_segment = 0, line_box = 1, line_filled_box = 2 };
enum line_passed : int32_t {
    line_start_given = 1,
    line_end_step = 2,
    line_start_step = 4,
    line_colour_given = 8,
    line_style_given = 16,
};
void graphics_line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t box,
                   int32_t style, int32_t passed);
enum circle_passed : int32_t {
    circle_step = 1,
    circle_colour_given = 2,
    circle_start_given = 4,
    circle_end_given = 8,
    circle_aspect_given = 16,
};
void graphics_circle(double x, double y, double radius, uint32_t colour, double start, double end,
                     double aspect, int32_t passed);
enum clear_passed : int32_t { clear_method_given = 1, clear_colour_given = 2 };
void clear_screen(int32_t method, uint32_t colour, int32_t passed);
// PAINT: flood fill of the 4-connected region around the point, bounded by the
// border colour and the view.
enum paint_passed : int32_t {
    paint_step = 1,
    paint_colour_given = 2,
    paint_border_given = 4,
    paint_background_given = 8,  // not supported: error 5
};
void graphics_paint(float x, float y, uint32_t paint_colour, uint32_t border_colour,
                    uint32_t background, int32_t passed);
// PAINT with a tile pattern string (1-64 bytes) in place of the paint colour;
// the border defaults to the foreground colour. Indexed graphics images only.
void graphics_paint_tile(float x, float y, rt_string* tile, uint32_t border_colour,
                         uint32_t background, int32_t passed);

// ---------------------------------------------------------------------------
// Display
// ---------------------------------------------------------------------------

// The display statement: with auto display on, waits until the next frame has
// been closed; otherwise makes the frame on the calling thread.
void display_now();
// Before a fatal message: shows the screen's last state once more, then
// leaves auto display off. Does nothing while the screen is hidden.
void stop_auto_display();
void auto_display_on();

// Unicode code point drawn for a character code (0-255) by loaded fonts;
// error 5 for a code point outside 0-65535 or a code outside 0-255.
void set_codepage_entry(int32_t code_point, int32_t character);
int32_t codepage_entry(int32_t character);

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------

void set_window_title(rt_string* title);
// Title and visibility (1 show, other values hide) of the text console of a
// program translated with one; nothing otherwise.
void set_console_title(rt_string* title);
void console_visibility(int32_t mode);
// The window is hidden or shown; a program that starts hidden opens its
// window when it first shows the screen.
void hide_screen();
void show_screen();
int32_t screen_hidden_function();  // -1 while hidden
// Top-left corner of the window's frame on the desktop.
int32_t window_x_function();
int32_t window_y_function();
// mode 1 centres the window on the desktop, 2 moves it to (x, y); 0 and 3
// raise error 5. Does nothing in full screen.
void move_window(int32_t x, int32_t y, int32_t mode);
// mode 0 or 2 full screen stretched, 1 windowed, 3 full screen with square
// pixels; options bit 0 smooths the picture.
void full_screen(int32_t mode, int32_t options);
int32_t full_screen_function();  // 0 windowed, 1 stretched, 2 square pixels
// mode 1 lets the user resize the window, 2 makes it follow the screen's size
// again; scaling 0 off, 1 stretch, 2 smooth stretch.
enum resize_passed : int32_t { resize_mode_given = 1, resize_scaling_given = 2 };
void resize_setting(int32_t mode, int32_t scaling, int32_t passed);
// -1 once after each resize by the user (only while resizing is allowed).
int32_t resize_event_function();
int32_t resize_width_function();
int32_t resize_height_function();
// Size of the window area the screen is drawn in.
int32_t view_width_function();
int32_t view_height_function();
// Layers by position, back to front: 1 software screen, 2 hardware layer,
// 3 second hardware layer, 4 OpenGL layer, 0 none. The preset form takes
// 1 (OpenGL layer behind), 2 (OpenGL layer on top), 3 (OpenGL layer only).
void set_display_order(int32_t first, int32_t second, int32_t third, int32_t fourth);
void set_display_order_preset(int32_t preset);
// A left click at the desktop pixel (x, y), and typing on the desktop.
void screen_click(int32_t x, int32_t y);
void screen_print(rt_string* text);

// ---------------------------------------------------------------------------
// Hardware images
// ---------------------------------------------------------------------------

// A hardware image made from a 32-bit image's pixels; its handle, or -1.
int32_t hardware_image_copy(int32_t handle);
// Releases a hardware image; the graphics card keeps it until no frame
// still being shown can draw it.
void hardware_image_free(int32_t handle);
// Queues a draw of the source rectangle of a hardware image onto the
// destination rectangle (inclusive pixels; reversed corners mirror) of the
// hardware layer (destination 0), the second hardware layer (1) or another
// hardware image. smooth: linear filtering. Drawn with the next frame.
void hardware_image_put(int32_t source, int32_t destination, float dx1, float dy1, float dx2,
                        float dy2, float sx1, float sy1, float sx2, float sy2, int32_t smooth);

// ---------------------------------------------------------------------------
// Timing
// ---------------------------------------------------------------------------

// TIMER: seconds since local midnight, in steps of 1/18.2 s (single precision)
// without an accuracy, else in steps of the accuracy (error 5 when not above 0).
double timer_function(double accuracy, int32_t given);
// Waits the seconds (0 to 2,147,483.647, else error 5), running events meanwhile.
void delay_seconds(double seconds);
// Holds a loop to `rate` passes per second (a pass at most every minute, else error 5).
void frame_limit(double rate);
// SLEEP: until a key press or a handled timer event, or at most `seconds` when
// given and above 0.
void sleep_statement(int32_t seconds, int32_t given);

// ON TIMER slots. Slot 0 exists from start-up; new_timer hands out others.
int32_t new_timer();
void free_timer(int32_t slot);
// The handler runs with `value` every `interval` seconds while the slot is on.
void arm_timer(int32_t slot, double interval, int32_t handler, int64_t value);
// Any event_action; without a slot given, slot 0.
void switch_timer(int32_t slot, int32_t action, int32_t given);

// action 1: automatic rate; action 2: `rate` redisplays per second (1 and up,
// at most 200 used).
void display_rate_setting(int32_t action, double rate);

// DATE$ ("MM-DD-YYYY") and TIME$ ("HH:MM:SS") of the local calendar.
rt_string* date_text();
rt_string* time_text();

// kind 1: RANDOMIZE seed; 3: RANDOMIZE USING seed (restarts the sequence);
// other kinds: RANDOMIZE without a seed.
void randomize_statement(double seed, int32_t kind);
// RND: the next number in [0, 1); x = 0 repeats the last, x < 0 restarts
// from x. Without x given, as x = 1.
float rnd_function(float x, int32_t given);

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

// PRINT and STR$ text of numbers (temporaries). Signed values start with a
// space or a minus sign, unsigned ones with a space. Singles show up to 7
// significant digits, doubles and extended values up to 16 (exponent letter
// D); fixed form unless the exponent is too large or the value too small.
rt_string* format_i8(int8_t value);
rt_string* format_i16(int16_t value);
rt_string* format_i32(int32_t value);
rt_string* format_i64(int64_t value);
rt_string* format_u8(uint8_t value);
rt_string* format_u16(uint16_t value);
rt_string* format_u32(uint32_t value);
rt_string* format_u64(uint64_t value);
rt_string* format_single(float value);
rt_string* format_double(double value);
rt_string* format_extended(long double value);

// VAL. Frees a temporary argument; error 6 for a based constant (&H, &O, &B)
// with too many digits.
long double text_to_number(rt_string* s);

// HEX$ and OCT$. A negative value shows `width_hint` digits (hex) or bits
// (octal) when they hold it; the floating forms round to the nearest integer
// and raise error 6 from a magnitude of 2^63.
rt_string* hex_text(int64_t value, int32_t width_hint);
rt_string* oct_text(int64_t value, int32_t width_hint);
rt_string* hex_text_float(long double value);
rt_string* oct_text_float(long double value);

// PRINT USING: formats one value at the next field of `pattern` from
// `position` (0 for the first value), appending to `output`, and answers the
// position for the next value. `value` is a string value or null for none;
// a temporary value is freed, the pattern never. Error 13 for a value of the
// wrong kind for its field, error 5 for a pattern without a field.
int32_t format_using(rt_string* pattern, int32_t position, rt_string* output, rt_string* value);
int32_t format_using_i64(rt_string* pattern, int32_t position, rt_string* output, int64_t value);
int32_t format_using_u64(rt_string* pattern, int32_t position, rt_string* output, uint64_t value);
int32_t format_using_single(rt_string* pattern, int32_t position, rt_string* output, float value);
int32_t format_using_double(rt_string* pattern, int32_t position, rt_string* output, double value);
int32_t format_using_extended(rt_string* pattern, int32_t position, rt_string* output,
                              long double value);

// Math functions that check their argument: LOG and SQR raise error 5 outside
// their domain, EXP error 6 beyond the largest result of its type (the single
// form's result is narrowed by the caller).
double math_log(double x);
double math_exp_single(double x);
long double math_exp_double(long double x);
double math_sqr(double x);
long double math_int(long double x);  // largest integer <= x
long double math_fix(long double x);  // x rounded toward zero

// Microsoft Binary Format packing (MKSMBF$, MKDMBF$, CVSMBF, CVDMBF). Error 5
// when a value has no MBF form or a string is too short or holds MBF bits a
// double cannot keep.
rt_string* mk_smbf(float value);
rt_string* mk_dmbf(double value);
float cv_smbf(rt_string* s);
double cv_dmbf(rt_string* s);

// ---------------------------------------------------------------------------
// Text output
// ---------------------------------------------------------------------------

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
// LOCATE.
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
// VIEW PRINT; flags 0 means without rows.
void view_print(int32_t top, int32_t bottom, int32_t flags);
// COLOR.
enum colour_flags : int32_t {
    colour_foreground_given = 1,
    colour_background_given = 2,
    colour_border_given = 4,
};
void set_colours(uint32_t foreground, uint32_t background, uint32_t border, int32_t flags);
// kind 2: control characters print as their symbols; other kinds: they act.
void control_chars_statement(int32_t kind);
// LPRINT and LPOS(n).
void printer_print(rt_string* text, int32_t new_line);
int32_t printer_pos(int32_t n);
// Width in pixels (characters on text images) the text would take.
int32_t print_width(rt_string* text, int32_t handle, int32_t given);
// KEY ON, KEY OFF, KEY LIST, and the redraw of the soft-key line.
void key_line_show();
void key_line_hide();
void key_line_refresh();
void key_list();

// ---------------------------------------------------------------------------
// Fonts
// ---------------------------------------------------------------------------

// Without an image handle given, the destination.
constexpr int32_t font_handle_given = 1;
void set_font(int32_t font, int32_t handle, int32_t flags);
// Without a font given: the destination's font.
int32_t font_width_of(int32_t font, int32_t given);
int32_t font_height_of(int32_t font, int32_t given);
// A font handle (32 and up), -1 when the font cannot be loaded, 0 on error.
int32_t load_font(rt_string* file_name, int32_t size, rt_string* options, int32_t options_given);
void free_font(int32_t font);
// Text at a pixel position.
enum print_at_flags : int32_t { print_at_step = 1, print_at_handle_given = 2 };
void print_at(float x, float y, rt_string* text, int32_t handle, int32_t flags);

// ---------------------------------------------------------------------------
// Keyboard input statements and ports
// ---------------------------------------------------------------------------

// INKEY$: one key from the type-ahead buffer, "" when none, CHR$(0) + scan
// code for extended keys.
rt_string* inkey_string();

// Targets of INPUT, filled by the compiled statement in entries 1 to n before
// it calls input_statement. type: bits 0-8 size in bits; 0x1000000 validate
// only; 0x10000000 unsigned; 0x20000000 floating point; 0x40000000 string
// (address of an rt_string), with 0x200 on target 1 for LINE INPUT.
struct input_target {
    int32_t type;
    void* address;
};
// A line holds at most 255 characters, so at most 256 fields.
constexpr int32_t input_target_limit = 256;
extern input_target input_targets[input_target_limit + 1];
constexpr int32_t input_type_validate_only = 0x1000000;
constexpr int32_t input_type_unsigned = 0x10000000;
constexpr int32_t input_type_float = 0x20000000;
constexpr int32_t input_type_string = 0x40000000;
constexpr int32_t input_type_line = 0x200;

// INPUT / LINE INPUT from the keyboard (the prompt is already printed).
void input_statement(int32_t n, int32_t new_line);
// Set by a compiled program that runs its own code while INPUT waits.
extern void (*input_wait_hook)();

// READ from the program's DATA text; position is the byte offset of the next
// item, advanced past it and its comma. An item that cannot be read leaves
// the position at its start.
void read_data_number(const uint8_t* text, int32_t length, int32_t* position, void* address,
                      int32_t type);
void read_data_string(const uint8_t* text, int32_t length, int32_t* position, rt_string* variable);

// INP and WAIT on the emulated ports 0x60, 0x3C9 and 0x3DA.
int32_t read_port(int32_t port);
void wait_port(int32_t port, int32_t and_mask, int32_t xor_mask, int32_t xor_given);

// ---------------------------------------------------------------------------
// Files and devices
// ---------------------------------------------------------------------------

// OPEN name FOR mode [ACCESS access] [lock] AS #n [LEN = length]: mode,
// access and lock as below, each 0 when not given (the mode is then RANDOM);
// length -1 when not given. The name may be a path, "SCRN:" or "COMn:options".
enum open_mode : int32_t {
    open_mode_not_given = 0,
    open_random = 1,
    open_binary = 2,
    open_input = 3,
    open_output = 4,
    open_append = 5,
};
enum open_access : int32_t {
    open_access_not_given = 0,
    open_read_write = 1,
    open_read = 2,
    open_write = 3,
};
enum open_lock : int32_t {
    open_lock_not_given = 0,
    open_shared = 1,
    open_lock_read_write = 2,
    open_lock_read = 3,
    open_lock_write = 4,
};
void file_open(rt_string* name, int32_t mode, int32_t access, int32_t lock, int32_t n,
               int64_t length);
// OPEN mode$, #n, name [, length]: the first letter of mode$ (R, B, I, O, A).
void file_open_old(rt_string* mode, int32_t n, rt_string* name, int64_t length);
// CLOSE #n (an unbound number is ignored) and CLOSE without numbers.
void file_close(int32_t n);
void file_close_all();
// FREEFILE.
int32_t free_file();
// PRINT #n, one item: its text, then what follows it.
enum file_print_flags : int32_t {
    file_print_space = 1,     // one trailing space
    file_print_comma = 2,     // on to the next print zone of 14 columns
    file_print_new_line = 4,  // CR LF
};
void file_print(int32_t n, rt_string* text, int32_t flags);
// INPUT #n into a string or a numeric variable (type as for input_targets),
// LINE INPUT #n.
void file_input_string(int32_t n, rt_string* variable);
void file_input_number(int32_t n, void* address, int32_t type);
void file_line_input(int32_t n, rt_string* variable);
// INPUT$(count [, #n]): from the file when file_given, else from the keyboard.
rt_string* input_chars(int32_t count, int32_t n, int32_t file_given);
// GET and PUT #n [, position], variable: a variable of `size` bytes (numbers,
// records, fixed-length strings), or a string variable. position is a record
// (RANDOM) or a byte (BINARY), from 1.
void file_get(int32_t n, int64_t position, int32_t given, void* address, int64_t size);
void file_put(int32_t n, int64_t position, int32_t given, const void* address, int64_t size);
void file_get_string(int32_t n, int64_t position, int32_t given, rt_string* variable);
void file_put_string(int32_t n, int64_t position, int32_t given, rt_string* value);
// FIELD #n, width AS variable, ...: field_begin, then field_add per item.
void field_begin(int32_t n);
void field_add(rt_string* variable, int64_t width);
// GET and PUT #n [, record] without a variable: the record buffer.
void field_get(int32_t n, int64_t record, int32_t record_given);
void field_put(int32_t n, int64_t record, int32_t record_given);
// SEEK #n, position; SEEK(n); LOC(n); LOF(n); EOF(n) (-1 at the end).
void file_seek(int32_t n, int64_t position);
int64_t file_seek_position(int32_t n);
int64_t file_loc(int32_t n);
int64_t file_lof(int32_t n);
int32_t file_eof(int32_t n);
// LOCK and UNLOCK #n [, start [TO end]].
enum lock_flags : int32_t { lock_start_given = 1, lock_end_given = 2 };
void file_lock(int32_t n, int64_t start, int64_t end, int32_t flags);
void file_unlock(int32_t n, int64_t start, int64_t end, int32_t flags);
// CHAIN target: writes the screen into a state file, starts the other
// program (a path, with or without ".bas" or ".exe", and its arguments) and
// ends this one in order; error 53 when it cannot be started.
void chain_statement(rt_string* target);
// DEF SEG [= segment]: the segment of PEEK, POKE, BSAVE and BLOAD.
void select_segment(int64_t segment, int32_t given);
// BSAVE name, offset, length and BLOAD name [, offset] in the current segment.
void bsave(rt_string* name, int64_t offset, int64_t length);
void bload(rt_string* name, int64_t offset, int32_t offset_given);

// ---------------------------------------------------------------------------
// Keyboard
// ---------------------------------------------------------------------------

// The next value of the key-hit queue: a press gives its key code, a release
// the negated code; 0 when the queue is empty. Never raises an error.
int32_t read_key_code();

// -1 while the key with this code is held, else 0; error 5 for a code below 1.
int32_t query_key_down(int32_t code);

// ---------------------------------------------------------------------------
// File system and environment
// ---------------------------------------------------------------------------

// KILL pattern: deletes the files whose names match the pattern's last part
// ("*" any run of characters, "?" one character) in its directory part;
// error 53 when none is deleted, 55 when one cannot be deleted.
void kill_files(rt_string* file_pattern);
// NAME old AS new; never replaces an existing file. Errors 53, 64, 75, 5.
void name_file(rt_string* old_name, rt_string* new_name);
// MKDIR (75 when it exists, else 76), RMDIR (75 when not empty, else 76),
// CHDIR (76).
void make_dir(rt_string* path);
void remove_dir(rt_string* path);
void change_dir(rt_string* path);
// FILES [pattern] (the pattern given when `given` is not 0): the current
// directory, the matching entries and the free bytes, on the destination.
void files_statement(rt_string* file_pattern, int32_t given);
// -1 when the path names a file (a directory), else 0.
int32_t file_exists(rt_string* path);
int32_t dir_exists(rt_string* path);
// ENVIRON$(name), ENVIRON$(n) (error 5 for n below 1), ENVIRON "name=value".
rt_string* environ_value(rt_string* name);
rt_string* environ_entry(int64_t n);
void environ_set(rt_string* text);
// "[LINUX][64BIT]".
rt_string* os_string();
// The current directory, and the one the program was started in.
rt_string* current_dir();
rt_string* start_dir();
// A special folder of the user by its classic name ("DOCUMENTS", "MUSIC",
// "DESKTOP", "APPDATA", ...), ending in "/".
rt_string* special_folder(rt_string* word);
// The clipboard's text, and putting text on it (up to a zero byte); neither
// looks at a pending error.
rt_string* clipboard_get();
void clipboard_set(rt_string* text);

// ---------------------------------------------------------------------------
// External programs
// ---------------------------------------------------------------------------

// Bits of the flag word of the hidden and don't-wait SHELL statements: the
// other of the two options (hidden and not waiting, either way), and whether
// the command argument was given.
enum shell_flags : int32_t { shell_other_option = 1, shell_command_given = 2 };
// SHELL [command$] and SHELL(command$): the command shown, waited for; the
// function answers its exit code. No command (given 0) or an empty one opens
// an interactive shell.
void shell_statement(rt_string* command, int32_t given);
int32_t shell_function(rt_string* command, int32_t given);
// The hidden statement and function: waited for, no output shown; error 5
// for an empty command.
void shell_hidden(rt_string* command, int32_t flags);
int32_t shell_hidden_function(rt_string* command);
// The don't-wait statement (no command: an interactive shell in a terminal)
// and the hidden don't-wait statement (error 5 for an empty command).
void shell_no_wait(rt_string* command, int32_t flags);
void shell_hidden_no_wait(rt_string* command, int32_t flags);
// Starts the program of the command line in place of this one, which then
// stops; error 53 when it cannot be started.
void run_program(rt_string* program_command);

// ---------------------------------------------------------------------------
// Memory blocks
// ---------------------------------------------------------------------------

// A stretch of raw memory together with the lock record that guards it. The
// block is alive while lock->id still equals lock_id: releasing the memory
// changes the record's id, so a stale block is refused instead of touching
// freed memory. Blocks are plain values; copies share the lock.
struct mem_block {
    uint8_t* offset;     // first byte
    int32_t size;        // bytes
    uint64_t lock_id;    // the lock's id when the block was made
    lock_record* lock;   // null: the block was never initialised
    int32_t type;        // 16384 areas, 3200 + bytes per pixel images, the compiler's for variables
    int32_t element_size;
    int32_t image;       // the image handle of an image block, else -1
};

// A fresh area of `size` bytes (not cleared); size 0 gives an empty block
// that is alive, and an area that cannot be had gives size 0 without an error.
mem_block mem_new(int32_t size);
// An existing address range; the block owns nothing.
mem_block mem_over(void* address, int32_t size);
// The pixels of an image: the destination image unless a handle is given.
// Every block over one image shares the image's lock, which dies with it.
mem_block mem_of_image(int32_t handle, int32_t given);
// A variable's storage under the lock of the routine that owns it.
mem_block mem_of_variable(void* address, int32_t size, int32_t type, int32_t element_size,
                          lock_record* lock);
// Releases the block's area (if it owns one) and kills this copy of it.
void mem_free(mem_block& block);
// -1 while the block is alive, else 0.
int32_t mem_alive(mem_block block);
// The address itself when length bytes from it lie inside the alive block;
// otherwise the error is raised and a zero-filled scratch area of length bytes
// comes back, so the read or write that follows touches nothing of the program's.
void* mem_access(mem_block block, void* address, int64_t length);
// Fills length bytes at address with the pattern repeated from its first byte.
void mem_fill(mem_block block, void* address, int64_t length, const void* pattern,
              int64_t pattern_length);
void mem_fill_raw(void* address, int64_t length, const void* pattern, int64_t pattern_length);
// Copies length bytes between two blocks; the ranges may overlap.
void mem_copy(mem_block source, void* source_address, int64_t length, mem_block destination,
              void* destination_address);
// Fills with one value as the pattern: validated over a block, and raw.
// Extended values repeat as 32-byte patterns (the 10-byte value, then zeros).
void mem_fill_byte(mem_block block, void* address, int64_t length, int8_t value);
void mem_fill_integer(mem_block block, void* address, int64_t length, int16_t value);
void mem_fill_long(mem_block block, void* address, int64_t length, int32_t value);
void mem_fill_integer64(mem_block block, void* address, int64_t length, int64_t value);
void mem_fill_single(mem_block block, void* address, int64_t length, float value);
void mem_fill_double(mem_block block, void* address, int64_t length, double value);
void mem_fill_extended(mem_block block, void* address, int64_t length, long double value);
void mem_fill_offset(mem_block block, void* address, int64_t length, intptr_t value);
void mem_fill_raw_byte(void* address, int64_t length, int8_t value);
void mem_fill_raw_integer(void* address, int64_t length, int16_t value);
void mem_fill_raw_long(void* address, int64_t length, int32_t value);
void mem_fill_raw_integer64(void* address, int64_t length, int64_t value);
void mem_fill_raw_single(void* address, int64_t length, float value);
void mem_fill_raw_double(void* address, int64_t length, double value);
void mem_fill_raw_extended(void* address, int64_t length, long double value);
void mem_fill_raw_offset(void* address, int64_t length, intptr_t value);

// ---------------------------------------------------------------------------
// Block get and put
// ---------------------------------------------------------------------------

// The program array is passed as its first byte to use and the number of
// bytes available from there; nothing beyond them is read or written.
enum get_flags : int32_t {
    get_first_step = 1,
    get_second_step = 2,
    get_outside_allowed = 4,  // corners may lie off the image: those pixels take the outside colour
};
void graphics_get(float x1, float y1, float x2, float y2, void* array, int64_t array_bytes,
                  uint32_t outside_colour, int32_t flags);
enum put_action : int32_t {
    put_xor = 0,
    put_pset = 1,
    put_preset = 2,
    put_and = 3,
    put_or = 4,
    put_xor_too = 5,
};
// Any flag bit above put_clip says that colour is a transparent colour.
enum put_flags : int32_t { put_step = 1, put_clip = 2, put_transparent = ~3 };
void graphics_put(float x, float y, const void* array, int64_t array_bytes, int32_t action,
                  uint32_t colour, int32_t flags);

// ---------------------------------------------------------------------------
// Palette statement
// ---------------------------------------------------------------------------

// PALETTE attribute, colour on the destination image, the colour in the terms
// of its screen mode's adapter; without arguments (given 0) the mode's default
// palette comes back.
void palette_set(int32_t attribute, int32_t colour, int32_t given);
// PALETTE USING: one colour per attribute from the array elements at
// `elements` (byte_count bytes of the array from there on), each 16 or 32
// bits wide; -1 leaves an attribute as it is.
void palette_using(const void* elements, int64_t byte_count, int32_t element_bits);

// ---------------------------------------------------------------------------
// Key traps and soft keys
// ---------------------------------------------------------------------------

// KEY n, text$. n = 1-10, 30, 31 (F1-F10, F11, F12): the soft key's text,
// which the key then types (shorter than 16 characters, else error 5).
// n = 15-29: a user-defined key for ON KEY(n): the last character is the PC
// scan code, the OR of the others the shift flags (1-3 Shift, 4 Ctrl, 8 Alt,
// 32 Num Lock on, 64 Caps Lock on, 128 an extended key); an empty text
// clears the key. Any other n: error 5, nothing changes.
void key_assign(int32_t n, rt_string* text);

// ---------------------------------------------------------------------------
// Mouse, input devices, STICK and STRIG
// ---------------------------------------------------------------------------

// Mouse-message queues. The reading functions use the queue given (`given`
// non-zero) or else the default queue; an invalid handle is error 258. They
// read the current message, which mouse_input steps forward (-1 when it
// moved, 0 when no newer message waits).
int32_t mouse_input(int32_t queue, int32_t given);
// Page coordinates: a pixel on graphics pages, a 1-based column or row with
// a fraction on text pages.
float mouse_x(int32_t queue, int32_t given);
float mouse_y(int32_t queue, int32_t given);
// n: 1 left, 2 right, 3 middle; -1 while down.
int32_t mouse_button(int32_t n, int32_t queue, int32_t given);
// -1 a step up, 1 a step down, else 0.
int32_t mouse_wheel(int32_t queue, int32_t given);
float mouse_movement_x(int32_t queue, int32_t given);
float mouse_movement_y(int32_t queue, int32_t given);
// A new queue that receives the mouse's messages from now on; its messages
// can be passed on to the queue that received them before.
int32_t mouse_queue_open();
void mouse_queue_pass(int32_t queue);
void mouse_queue_close(int32_t queue);

// The pointer: shown with a shape ("DEFAULT", "LINK", "TEXT", "CROSSHAIR",
// "VERTICAL", "HORIZONTAL", "TOPLEFT_BOTTOMRIGHT", "TOPRIGHT_BOTTOMLEFT", in
// any case; the last one chosen when none is given), hidden, or moved to a
// page position.
void mouse_show(rt_string* shape, int32_t given);
void mouse_hide();
void mouse_move(float x, float y);
// The mouse driver's interrupt 0x33 on the emulated registers AX to DX.
void mouse_interrupt(int32_t number);

// Input devices, numbered from 1 (1 the keyboard, 2 the mouse).
int32_t devices_function();
rt_string* device_name(int32_t device, int32_t given);
// Without a device: selects the device with the oldest unread change, makes
// that change current and answers its number (0 when none). With one:
// selects it and answers -1 when a change was made current, else 0.
int32_t device_input(int32_t device, int32_t given);
// Element n (1 when not given) of the selected device's current state.
int32_t device_button(int32_t n, int32_t given);
int32_t device_button_change(int32_t n, int32_t given);  // -1 went down, 1 went up
float device_axis(int32_t n, int32_t given);
float device_wheel(int32_t n, int32_t given);
// The device's number of buttons, axes and wheels (the selected one when not given).
int32_t device_last_button(int32_t device, int32_t given);
int32_t device_last_axis(int32_t device, int32_t given);
int32_t device_last_wheel(int32_t device, int32_t given);

// STICK(n) and STRIG(n) of game controllers; `given` says the controller was passed.
int32_t stick_function(int32_t n, int32_t controller, int32_t given);
int32_t strig_function(int32_t n, int32_t controller, int32_t given);

// ---------------------------------------------------------------------------
// Turtle drawing
// ---------------------------------------------------------------------------

// DRAW: runs the drawing-language commands of the string on the destination
// image. Error 5 for a malformed command, 6 when X substrings nest deeper than
// 8192 or run too long; lines drawn before an error stay, the cursor does not move.
void graphics_draw(rt_string* commands);

}  // namespace basic_runtime
