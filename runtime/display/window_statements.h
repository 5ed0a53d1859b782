// window_statements.h — window operations other parts of the runtime trigger.
#pragma once

namespace basic_runtime {

// Alt+Enter: windowed → stretched → stretched smooth → square pixels →
// square pixels smooth → windowed.
void full_screen_cycle();

// Waits until the window exists, in 100 ms sleeps through the checkpoint, so
// events run meanwhile and a stop parks the program (with the screen hidden
// from the start, the window may never come). Program thread only.
void wait_for_window();

}  // namespace basic_runtime
