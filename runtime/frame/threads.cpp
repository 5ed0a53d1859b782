// threads.cpp — which of the runtime's threads the caller is.
#include "runtime/frame/threads.h"

namespace basic_runtime {

std::atomic<int32_t> worker_threads_started{0};

namespace {
thread_local runtime_thread this_thread = runtime_thread::other;
}  // namespace

void set_current_thread(runtime_thread which) { this_thread = which; }

runtime_thread current_thread() { return this_thread; }

}  // namespace basic_runtime
