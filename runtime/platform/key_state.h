// key_state.h — the lock toggles and held modifier keys as the X server
// sees them.
#pragma once

namespace basic_runtime {

struct lock_key_state {
    bool available = false;  // false without an X display: nothing on or held
    bool caps_lock_on = false;
    bool num_lock_on = false;
    bool scroll_lock_on = false;
    bool scroll_lock_held = false;
    bool left_shift_held = false;
    bool right_shift_held = false;
    bool left_ctrl_held = false;
    bool right_ctrl_held = false;
    bool left_alt_held = false;
    bool right_alt_held = false;
};

// Reads the Xkb lock indicators and the held keys on the runtime's own display
// connection (opened on first use). Safe from any thread.
lock_key_state read_lock_key_state();
// The three lock toggles alone (nothing counts as held): the cheaper read for
// watching them. The server is asked only after it reported a change of the
// keyboard indicators; otherwise the last reading is answered.
lock_key_state read_lock_toggles();

}  // namespace basic_runtime
