// display_lock.cpp — requesting side of the display_lock handshake.
#include "runtime/frame/display_lock.h"

#include <thread>

#include "runtime/frame/housekeeping_flags.h"
#include "runtime/frame/lifecycle.h"

namespace basic_runtime {

display_handshake_state display_handshake;

bool begin_layout_change() {
    bool taken = false;
    // Only the program thread requests the lock: held already means held by an
    // enclosing change, which also releases it.
    if (display_handshake.lock.load(std::memory_order_acquire) == display_lock_state::free &&
        housekeeping_flags.auto_display.load(std::memory_order_relaxed) !=
            auto_display_state::off &&
        display_handshake.pipeline_started.load(std::memory_order_acquire) != 0) {
        auto expected = display_lock_state::free;
        display_handshake.lock.compare_exchange_strong(expected, display_lock_state::requested,
                                                       std::memory_order_acq_rel);
        // The producer grants at the start or end of a production. Once auto
        // display is off the producer no longer runs there, so waiting would
        // never end and is not needed; nor once shutdown has begun.
        while (display_handshake.lock.load(std::memory_order_acquire) !=
                   display_lock_state::granted &&
               housekeeping_flags.auto_display.load(std::memory_order_relaxed) !=
                   auto_display_state::off &&
               lifecycle.stopping.load(std::memory_order_relaxed) == 0) {
            std::this_thread::yield();
        }
        taken = true;
    }
    display_handshake.frame_cache_valid.store(0, std::memory_order_relaxed);
    return taken;
}

void end_layout_change(bool taken) {
    if (taken) display_handshake.lock.store(display_lock_state::free, std::memory_order_release);
}

}  // namespace basic_runtime
