// descriptor_transfer.cpp — the stop check shared by every wait on a
// descriptor, and the failures of non-blocking transfers.
#include "runtime/platform/descriptor_transfer.h"

#include <atomic>

namespace basic_runtime {

namespace {
std::atomic<bool (*)()> cancel_check{nullptr};
}  // namespace

void set_wait_cancel(bool (*cancelled)()) {
    cancel_check.store(cancelled, std::memory_order_release);
}

bool wait_cancelled() {
    const auto cancelled = cancel_check.load(std::memory_order_acquire);
    return cancelled && cancelled();
}

file_failure transfer_failure_of(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return file_failure::denied;
        case ENOSPC:
        case EFBIG:
        case EDQUOT: return file_failure::disk_full;
        default: return file_failure::io_error;
    }
}

}  // namespace basic_runtime
