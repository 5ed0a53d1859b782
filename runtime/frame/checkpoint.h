// checkpoint.h — the statement contract's internal state.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/runtime.h"

extern std::atomic<uint8_t> pause_requested;

// Runs due device, key and timer event handlers (skipped inside an error handler).
void event_dispatch();
