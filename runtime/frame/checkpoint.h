// checkpoint.h — the statement contract's internal state.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/runtime.h"

extern std::atomic<uint8_t> pause_requested;

// Runs due device, key and timer event handlers (skipped inside an error handler).
void event_dispatch();

// The program thread marks itself when it starts; critical-error reporting
// asks, since only that thread may stop the automatic display.
void mark_program_thread();
bool on_program_thread();
