// descriptor_transfer.h — moving bytes through descriptors that can make the
// caller wait (pipes, FIFOs, terminals, serial ports): they are kept
// non-blocking, and every wait is a poll in slices of at most 100 ms that
// ends early when the program is stopping.
#pragma once

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>

#include "runtime/platform/files.h"

namespace basic_runtime {

using steady_clock = std::chrono::steady_clock;

// The check that ends waits early (the program is stopping); every wait of
// this layer looks at it at least every wait_slice_ms.
void set_wait_cancel(bool (*cancelled)());
bool wait_cancelled();
constexpr int wait_slice_ms = 100;

// The failure a transfer's errno stands for.
file_failure transfer_failure_of(int error);

// How much a transfer must move before it answers.
enum class transfer_goal {
    all,   // count bytes, or up to the deadline or the other end's close
    some,  // at least one byte, or up to the deadline or the other end's close
};

// Moves bytes with `step` (a read or a write on a non-blocking descriptor,
// given the offset reached and the piece's size) until the goal is met or
// the deadline passes (none: no limit; already passed: what can be moved at
// once). A step of 0 bytes means the other end has gone and ends the
// transfer. Bytes already moved are answered even when a failure ends the
// transfer (the failure is set beside them); a wait ended by wait_cancelled
// sets `interrupted`.
template <typename Step>
int64_t transfer_waiting(int descriptor, int64_t count,
                         std::optional<steady_clock::time_point> deadline, short ready_event,
                         transfer_goal goal, Step step, file_failure& failure) {
    failure = file_failure::none;
    int64_t done = 0;
    bool hung_up = false;
    while (done < count) {
        if (goal == transfer_goal::some && done > 0) break;
        const auto piece = static_cast<size_t>(std::min<int64_t>(count - done, int64_t{1} << 30));
        const auto n = static_cast<int64_t>(step(done, piece));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n == 0) break;  // the other end has gone
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            failure = transfer_failure_of(errno);
            return done;
        }
        if (hung_up) break;  // poll reported an error or hang-up, yet nothing moves
        int wait_ms = wait_slice_ms;
        if (deadline) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - steady_clock::now())
                    .count();
            if (left <= 0) break;
            wait_ms = static_cast<int>(std::min<int64_t>(left, wait_slice_ms));
        }
        pollfd watch{descriptor, ready_event, 0};
        const int ready = ::poll(&watch, 1, wait_ms);
        if (ready < 0) {
            if (errno == EINTR) continue;
            failure = transfer_failure_of(errno);
            return done;
        }
        if (ready == 0) {
            if (wait_cancelled()) {
                failure = file_failure::interrupted;
                return done;
            }
            continue;  // the deadline decides at the top of the loop
        }
        if ((watch.revents & ready_event) == 0) hung_up = true;
    }
    return done;
}

}  // namespace basic_runtime
