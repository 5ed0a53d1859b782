// random_numbers.h — the state of RND: a 24-bit linear congruential generator.
#pragma once

#include <cstdint>

namespace basic_runtime {

constexpr uint32_t rnd_seed_at_start = 327680;  // 0x50000

// Current state, 24 significant bits (program thread only).
extern uint32_t rnd_seed;

}  // namespace basic_runtime
