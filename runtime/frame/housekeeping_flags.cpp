// housekeeping_flags.cpp — the flags the housekeeping loop shares with the
// other threads, in their start-up state.
#include "runtime/frame/housekeeping_flags.h"

namespace basic_runtime {

std::atomic<auto_display_state> auto_display{auto_display_state::on};
std::atomic<int32_t> frame_tick_count{0};
std::atomic<shell_wait> shell_running{shell_wait::none};
std::atomic<int32_t> retrace_latched{0};
std::atomic<int32_t> in_retrace{0};

}  // namespace basic_runtime
