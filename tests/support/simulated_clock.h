// simulated_clock.h — a time source for tests. Time moves only when the code
// under test sleeps through it (by exactly the time asked) or when the test
// advances it, so waits, timers and clock-driven display are exact under any
// load. One clock at a time; the destructor brings the real clock back.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>

#include "runtime/frame/clock.h"

using namespace basic_runtime;

class SimulatedClock {
  public:
    explicit SimulatedClock(int64_t initial_ms = 1000) {
        now_ = initial_ms;
        actions_.clear();
        set_time_source(&source_);
    }
    ~SimulatedClock() {
        set_time_source(nullptr);
        actions_.clear();
    }
    SimulatedClock(const SimulatedClock&) = delete;
    SimulatedClock& operator=(const SimulatedClock&) = delete;

    int64_t now() const { return now_.load(); }
    void set(int64_t ms) { now_ = ms; }
    // Moves time on, running the actions whose time comes on the way.
    void advance(int64_t ms) { move_to(now_ + ms); }
    // Runs the action once, when time first reaches at_ms.
    void at(int64_t at_ms, std::function<void()> action) {
        actions_.emplace(at_ms, std::move(action));
    }

  private:
    static void move_to(int64_t target) {
        while (!actions_.empty() && actions_.begin()->first <= target) {
            auto action = std::move(actions_.begin()->second);
            now_ = std::max(now_.load(), actions_.begin()->first);
            actions_.erase(actions_.begin());
            action();
        }
        now_ = target;
    }
    static int64_t now_ms() { return now_; }
    static void sleep_ms(int ms) { move_to(now_ + ms); }

    // Atomic: a thread other than the test's may read the clock meanwhile.
    static inline std::atomic<int64_t> now_{0};
    static inline std::multimap<int64_t, std::function<void()>> actions_;
    static constexpr time_source source_{now_ms, sleep_ms};
};
