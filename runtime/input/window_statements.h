// window_statements.h — window operations other parts of the runtime trigger.
#pragma once

namespace basic_runtime {

// Alt+Enter: windowed → stretched → stretched smooth → square pixels →
// square pixels smooth → windowed.
void full_screen_cycle();

}  // namespace basic_runtime
