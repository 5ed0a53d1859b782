// housekeeping_flags.cpp — the flags the housekeeping loop shares with the
// other threads, in their start-up state.
#include "runtime/frame/housekeeping_flags.h"

namespace basic_runtime {

housekeeping_flags_state housekeeping_flags;

}  // namespace basic_runtime
