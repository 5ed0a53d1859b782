// runtime.h — the one header a compiled BASIC program includes.
//
// It declares every runtime operation compiled code may call, and the few
// process-wide flags that the statement contract reads directly. Internal
// headers of the runtime stay internal; nothing here exposes them.
#pragma once

#include <atomic>
#include <cstdint>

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

// Error waiting for the checkpoint (0 = none).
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
    return condition || pending_error.load(std::memory_order_relaxed) != 0;
}

[[noreturn]] void end_statement();
// Ends the process at once with the status (no shutdown).
[[noreturn]] void runtime_exit(int32_t status);
[[noreturn]] void park_program_thread();

// Restart of the compiled program from the top: the program's own variables
// are reset by the caller; this resets the runtime's side.
void restart_program();

// Handlers of device, key and timer events are compiled routines named by a
// handler id; a program that arms events installs the routine that runs them.
using event_handler_runner = void (*)(int32_t handler_id, int64_t value);
void set_event_handler_runner(event_handler_runner runner);

// Event sources. action: 1 on, 2 off, 3 stop.
void arm_key_event(int32_t slot, int32_t handler, int64_t value);
void switch_key_event(int32_t slot, int32_t action);
// passed: bit 0 = device number given.
void arm_device_event(int32_t code, int32_t handler, int64_t value, int32_t device,
                      int32_t passed);
// passed: bit 0 = code given, bit 1 = device number given.
void switch_device_event(int32_t code, int32_t action, int32_t device, int32_t passed);

// Lock pool: 64-bit ids that change on every reuse.
struct lock_record {
    int64_t id;      // 0 = free
    int32_t type;    // 1 guards a memory block freed with the record, 3 a routine's scope
    void* pointer;   // the guarded block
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

// Message boxes. style and result use the classic message-box values
// (buttons in the low 4 bits, 0x1000 system modal; 1 OK, 2 Cancel, 6 Yes, 7 No).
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
// passed: bit 0 = length given.
rt_string* string_mid(rt_string* s, int32_t start, int32_t n, int32_t passed);
void string_mid_statement(rt_string* dest, int32_t start, int32_t n, rt_string* src,
                          int32_t passed);
rt_string* string_ltrim(rt_string* s);
rt_string* string_rtrim(rt_string* s);
rt_string* string_space(int32_t n);
rt_string* string_repeat(int32_t n, int32_t byte);
// passed: bit 0 = start given.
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

// passed: bit 0 mode, bit 1 colour switch, bit 2 active page, bit 3 visual page.
void screen_mode(int32_t mode, int32_t colour_switch, int32_t active_page, int32_t visual_page,
                 int32_t fifth, int32_t passed);
// device 0 the screen, 2 the printer. flags: bit 0 columns given, bit 1 rows given.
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
// flags: bit 0 no-colour form, bit 1 colour given, bit 2 handle given.
void set_clear_colour(uint32_t colour, int32_t handle, int32_t flags);
int32_t clear_colour_of(int32_t handle, int32_t given);
// flags: bit 0 colour1 given, bit 1 handle given, bit 2 colour2 given.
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
// flags: bit 0 source given (else the source image), bit 1 destination given.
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

// passed: bit 0 coordinates, bit 1 SCREEN form, bit 2 fill colour, bit 3 border colour.
void graphics_view(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill_colour,
                   uint32_t border_colour, int32_t passed);
// passed: bit 0 coordinates, bit 1 SCREEN form.
void graphics_window(float x1, float y1, float x2, float y2, int32_t passed);
// passed: bit 0 STEP, bit 1 colour.
void graphics_pset(float x, float y, uint32_t colour, int32_t passed);
void graphics_preset(float x, float y, uint32_t colour, int32_t passed);
// form 1: the pixel at (a, b); form 0: cursor coordinate a (0-3).
double point_function(float a, float b, int32_t form);
// box: 0 line, 1 box, 2 filled box. passed: bit 0 first point, bit 1 second
// point STEP, bit 2 first point STEP, bit 3 colour, bit 4 style.
void graphics_line(float x1, float y1, float x2, float y2, uint32_t colour, int32_t box,
                   int32_t style, int32_t passed);
// passed: bit 0 STEP, bit 1 colour, bit 2 start, bit 3 end, bit 4 aspect.
void graphics_circle(double x, double y, double radius, uint32_t colour, double start, double end,
                     double aspect, int32_t passed);
// passed: bit 0 method, bit 1 colour.
void clear_screen(int32_t method, uint32_t colour, int32_t passed);
