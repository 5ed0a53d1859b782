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
