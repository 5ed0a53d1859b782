// clock.cpp — the millisecond clock every timing operation uses, and the
// time base of TIMER and the BIOS tick counter.
#include "runtime/frame/clock.h"
#include "runtime/api/timing.h"

#include <atomic>
#include <ctime>

#include "runtime/platform/process.h"

namespace basic_runtime {

clock_state process_clock;

namespace {
std::atomic<const time_source*> installed_source{nullptr};
}

void set_time_source(const time_source* source) {
    installed_source.store(source, std::memory_order_release);
}

int64_t clock_ms() {
    const time_source* source = installed_source.load(std::memory_order_acquire);
    return source != nullptr ? source->now_ms() : monotonic_ms();
}

void wait_ms(int milliseconds) {
    const time_source* source = installed_source.load(std::memory_order_acquire);
    if (source != nullptr)
        source->sleep_ms(milliseconds);
    else
        sleep_ms(milliseconds);
}

void set_time_base(int64_t now_ms, bool calendar, int64_t calendar_seconds, int32_t nanoseconds) {
    // The base is the beginning of the current calendar second: the clock
    // read that far back. TIMER and the BIOS ticks then change with the
    // calendar's seconds, with no wait for the next one to begin.
    process_clock.start_ms = calendar ? now_ms - nanoseconds / 1000000 : now_ms;
    std::tm local{};
    const auto seconds = static_cast<std::time_t>(calendar_seconds);
    process_clock.midnight_ms_at_start =
        calendar && localtime_r(&seconds, &local)
            ? (int64_t{local.tm_hour} * 3600 + local.tm_min * 60 + local.tm_sec) * 1000
            : 0;
}

void init_time_base() {
    long long seconds = 0;
    long nanoseconds = 0;
    const bool calendar = calendar_time(seconds, nanoseconds);
    set_time_base(clock_ms(), calendar, seconds, static_cast<int32_t>(nanoseconds));
}

}  // namespace basic_runtime
