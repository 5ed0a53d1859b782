// program.h — the frame of a compiled program: process entry, the statement
// contract every statement follows, the end and restart of the program, and
// handing over to another program (CHAIN, RUN).
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// --- Entry -------------------------------------------------------------------

// Process entry: brings the runtime up, starts the program thread (which runs
// main_routine) and turns the calling thread into the window thread.
// Does not return.
int runtime_start(int argc, char** argv);

// Provided by the compiled program; runs on the program thread.
void main_routine();

// At the entry of every compiled program: when CHAIN started it, takes the
// screen over from the chaining program.
void chain_restore();

// --- The statement contract --------------------------------------------------

// Set by other threads when the program thread must stop at its next
// checkpoint (an event, an error, a pause or a stop).
extern std::atomic<int32_t> event_flag;
// Set by the checkpoint when the statement it ended must run again.
extern std::atomic<int32_t> retry_flag;
// Set by the program's error handler when it resumes at the failed statement;
// the checkpoint turns it into retry_flag.
extern std::atomic<int32_t> retry_request;
// Set while INPUT runs the program's wait hook: checkpoints return at once.
extern std::atomic<int32_t> checkpoint_suppressed;
// Set while the window thread runs the program's OpenGL drawing routine: no
// events run, and END is critical error 271.
extern std::atomic<int32_t> gl_scope_active;

// Error waiting for the checkpoint: its number, or no_error.
constexpr uint32_t no_error = 0;
extern std::atomic<uint32_t> pending_error;

// Runs events, error dialogs or handlers, pauses and stops at the end of the
// statement on `line` (include_line and include_file: its place in an
// included file, 0 and null otherwise).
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

// --- End, restart, exit polling ----------------------------------------------

// END, STOP and SYSTEM: closes every file (saying what could not be written),
// waits for a key ("Press any key to continue") and stops the program in order;
// error 271 inside the OpenGL drawing routine.
[[noreturn]] void end_statement();
// Ends the process at once with the status (no shutdown).
[[noreturn]] void runtime_exit(int32_t status);
// Holds the program thread for good while the runtime stops.
[[noreturn]] void park_program_thread();

// RUN without a program: restart of the compiled program from the top. The
// program's own variables are reset by the caller; this closes the files,
// frees the images, the key events and the error handler.
void restart_program();

// The exit function: the first call leaves close requests to the program;
// answers and clears the close-request bits (1 close button, 2 break key).
int32_t exit_function();

// --- Another program ---------------------------------------------------------

// CHAIN target: writes the screen into a state file, starts the other
// program (a path, with or without ".bas" or ".exe", and its arguments) and
// ends this one in order; error 53 when it cannot be started.
void chain_statement(rt_string* target);
// RUN program$: starts the program of the command line in place of this one,
// which then stops; error 53 when it cannot be started.
void run_program(rt_string* program_command);

// --- Variables' storage ------------------------------------------------------

// Storage of `n` bytes for the compiled program's variables; never moved.
void* arena_alloc(int64_t n);
// Gives back everything allocated after `mark` (an earlier arena_alloc result).
void arena_release_to(void* mark);

}  // namespace basic_runtime
