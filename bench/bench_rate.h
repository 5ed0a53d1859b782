// bench_rate.h — the timing loop the benchmarks share.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

// Runs body(i) for i = 0, 1, 2, ... in growing batches until at least
// min_seconds have passed; answers calls per second.
inline double rate(const std::function<void(long)>& body, double min_seconds = 1.0) {
    using clock_type = std::chrono::steady_clock;
    long done = 0, batch = 16;
    const auto start = clock_type::now();
    double elapsed = 0;
    while (elapsed < min_seconds) {
        for (long i = 0; i < batch; ++i) body(done + i);
        done += batch;
        elapsed = std::chrono::duration<double>(clock_type::now() - start).count();
        if (elapsed < min_seconds / 10) batch *= 2;
    }
    return static_cast<double>(done) / elapsed;
}

// Seconds of CPU time the calling thread has used.
inline double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// As rate, but counting the calling thread's CPU time, which other load on
// the machine disturbs less than the wall clock.
inline double cpu_rate(const std::function<void(long)>& body, double min_seconds = 1.0) {
    long done = 0, batch = 16;
    const double start = thread_cpu_seconds();
    double elapsed = 0;
    while (elapsed < min_seconds) {
        for (long i = 0; i < batch; ++i) body(done + i);
        done += batch;
        elapsed = thread_cpu_seconds() - start;
        if (elapsed < min_seconds / 10) batch *= 2;
    }
    return static_cast<double>(done) / elapsed;
}

// One figure as "name: value unit", rounded to a whole number.
inline void print_figure(const char* name, double value, const char* unit) {
    std::printf("%s: %.0f %s\n", name, value, unit);
    std::fflush(stdout);
}

// cpu_rate of ours and of theirs in three alternating rounds of a second
// each, keeping each one's best: the least disturbed figures.
struct rate_pair {
    double ours = 0, theirs = 0;
};
inline rate_pair best_alternating_rates(const std::function<void(long)>& ours,
                                        const std::function<void(long)>& theirs) {
    rate_pair best;
    for (int round = 0; round < 3; ++round) {
        best.ours = std::max(best.ours, cpu_rate(ours, 1.0));
        best.theirs = std::max(best.theirs, cpu_rate(theirs, 1.0));
    }
    return best;
}
