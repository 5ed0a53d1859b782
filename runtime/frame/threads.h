// threads.h — the runtime's threads: which one the caller is, and whether
// the worker threads run yet.
#pragma once

#include <atomic>
#include <cstdint>

namespace basic_runtime {

enum class runtime_thread { other, window, program, timer, housekeeping };

// Each of the runtime's threads says which it is once, as it starts.
void set_current_thread(runtime_thread which);
runtime_thread current_thread();

// Set by start-up just before it starts the program, timer and housekeeping threads.
extern std::atomic<int32_t> worker_threads_started;

}  // namespace basic_runtime
