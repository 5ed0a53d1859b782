// bench_rate.h — the timing loop the benchmarks share.
#pragma once

#include <chrono>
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
    return done / elapsed;
}
