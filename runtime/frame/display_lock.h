// display_lock.h — the handshake that keeps the frame producer away from the
// screen pages while the program thread replaces them (requesting side).
#pragma once

#include <atomic>
#include <cstdint>

namespace basic_runtime {

// free, requested by the program thread, granted by the frame producer.
enum class display_lock_state : int32_t { free = 0, requested = 1, granted = 2 };

// The handshake's state, shared by the program thread and the frame producer.
struct display_handshake_state {
    std::atomic<display_lock_state> lock{display_lock_state::free};
    // Set once the frame producer runs; layout changes made before need no
    // handshake.
    std::atomic<int32_t> pipeline_started{0};
    // Set by the producer after each frame; cleared when the screen's layout
    // changes so that no frame of the old layout is reused.
    std::atomic<int32_t> frame_cache_valid{0};
};
extern display_handshake_state display_handshake;

// Starts a layout change: when auto display is on and the pipeline has started,
// requests the lock and waits for the grant. Always clears frame_cache_valid.
// Returns whether the lock was taken.
bool begin_layout_change();
// Ends a layout change begun with begin_layout_change.
void end_layout_change(bool taken);

}  // namespace basic_runtime
