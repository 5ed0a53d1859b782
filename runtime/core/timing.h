// timing.h — internals of TIMER and of the delay and frame-limit operations.
#pragma once

#include <cstdint>

namespace basic_runtime {

// TIMER's value at a clock reading (ms): seconds since local midnight, rounded
// to steps of the accuracy (1/18.2 s and narrowed to single precision when no
// accuracy is given). Raises error 5 and gives 0 for an accuracy that is not
// above 0.
double timer_at(int64_t now_ms, double accuracy, int32_t given);

// Forgets the last frame time, so the next frame_limit starts a new cadence.
void reset_frame_limit();

}  // namespace basic_runtime
