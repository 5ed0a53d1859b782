// clock.cpp — the millisecond clock every timing operation uses, and the
// time base of TIMER and the BIOS tick counter.
#include "runtime/core/clock.h"

#include <atomic>
#include <ctime>

#include "runtime/platform/process.h"

int64_t start_ms = 0;
int64_t midnight_ms_at_start = 0;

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

void init_time_base() {
    std::time_t now = std::time(nullptr);
    const bool calendar = now != static_cast<std::time_t>(-1);
    if (calendar) {
        // Read without sleeping until the second changes: the base starts on a whole second.
        const std::time_t first = now;
        while ((now = std::time(nullptr)) == first) {
        }
    }
    start_ms = clock_ms();
    std::tm local{};
    midnight_ms_at_start =
        calendar && localtime_r(&now, &local)
            ? (int64_t{local.tm_hour} * 3600 + local.tm_min * 60 + local.tm_sec) * 1000
            : 0;
}
