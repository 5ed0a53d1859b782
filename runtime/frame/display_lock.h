// display_lock.h — the handshake that keeps the frame producer away from the
// screen pages while the program thread replaces them (requesting side).
#pragma once

#include <atomic>
#include <cstdint>

namespace basic_runtime {

// free, requested by the program thread, granted by the frame producer.
enum class display_lock_state : int32_t { free = 0, requested = 1, granted = 2 };
extern std::atomic<display_lock_state> display_lock;
// Set once the frame producer runs; layout changes made before need no handshake.
extern std::atomic<int32_t> display_pipeline_started;
// Set by the producer after each frame; cleared when the screen's layout changes
// so that no frame of the old layout is reused.
extern std::atomic<int32_t> frame_cache_valid;

// Starts a layout change: when auto display is on and the pipeline has started,
// requests the lock and waits for the grant. Always clears frame_cache_valid.
// Returns whether the lock was taken.
bool begin_layout_change();
// Ends a layout change begun with begin_layout_change.
void end_layout_change(bool taken);

}  // namespace basic_runtime
