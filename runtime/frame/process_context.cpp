// process_context.cpp — the process's context as it is before start-up.
#include "runtime/frame/process_context.h"
#include "runtime/api/types.h"

namespace basic_runtime {

process_context_state process_context;

}  // namespace basic_runtime
