// process.h — process-level services: ending the process, the executable's
// path and the current directory.
#pragma once

#include <string>

namespace basic_runtime {

// Ends the process at once with the status, from any thread: standard streams
// are flushed, no destructors or exit handlers run while other threads work.
[[noreturn]] void end_process(int status);
// A last step before the process ends (the file statements write out the
// output they still hold); it decides itself whether the calling thread may.
void set_before_process_end(void (*step)());

// Full path of the running executable ("" if it cannot be read).
std::string executable_path();

std::string current_directory();
bool change_directory(const std::string& path);

// Names the calling thread for process tools (at most 15 characters show).
void name_current_thread(const char* name);

// Sleeps the calling thread; 0 yields.
void sleep_ms(int milliseconds);

// Arithmetic faults (integer division by zero: the floating-point-exception
// signal). The thread that faults never goes on: inside the signal it runs
// `mark` (which must be safe there: atomics only) and then sleeps for good.
// `report` runs on a thread of this layer's own, so it waits on nothing the
// faulting thread may hold; it ends the process (if it returns, the process
// ends with status 0).
void catch_arithmetic_faults(void (*report)(), void (*mark)());

// Milliseconds of a monotonic clock since the first call in this process.
long long monotonic_ms();

// The calendar time: whole seconds since the epoch and the nanoseconds of the
// current second; false when the system has none.
bool calendar_time(long long& seconds, long& nanoseconds);

// Requests to end the program from outside it: SIGINT (Ctrl+C at the
// terminal), SIGTERM (kill, a service manager) and SIGHUP (the terminal went
// away). Once caught, a signal only notes itself; the runtime takes the notes.
enum stop_signal : int {
    stop_signal_interrupt = 1,
    stop_signal_terminate = 2,
    stop_signal_hang_up = 4,
};
void catch_stop_signals();
// Writes to a pipe whose reader has gone, or past the file-size limit,
// fail with EPIPE or EFBIG (an error at the statement) instead of ending
// the process with SIGPIPE or SIGXFSZ. Programs it starts get the default
// dispositions back.
void ignore_write_signals();
// The signals noted since the last call (stop_signal bits); the notes are cleared.
int take_stop_signals();

}  // namespace basic_runtime
