// handler_log.h — an event-handler runner for tests that records every run.
#pragma once

#include <cstdint>
#include <vector>

struct handled {
    int32_t handler;
    int64_t value;
};

// Runs recorded by record_handler, in order; each test binary file has its own log.
namespace {
std::vector<handled> runs;
[[maybe_unused]] void record_handler(int32_t handler, int64_t value) {
    runs.push_back({handler, value});
}
}  // namespace
