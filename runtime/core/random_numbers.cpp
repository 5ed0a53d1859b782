// random_numbers.cpp — RND and RANDOMIZE.
#include "runtime/core/random_numbers.h"

#include <bit>

#include "runtime/api/input.h"
#include "runtime/api/numbers.h"
#include "runtime/api/strings.h"
#include "runtime/api/text.h"
#include "runtime/frame/error_codes.h"

namespace basic_runtime {

uint32_t rnd_seed = rnd_seed_at_start;

namespace {

// The high half of a seed's double bit pattern, folded onto its low 16 bits.
uint32_t seed_hash(double seed) {
    uint32_t h = static_cast<uint32_t>(std::bit_cast<uint64_t>(seed) >> 32);
    return h ^ (h >> 16);
}

}  // namespace

float rnd_function(float x, int32_t given) {
    if (error_pending()) return 0;
    if (!given) x = 1;
    if (x != 0) {
        if (x < 0) {
            // A negative argument restarts from a state made from its bit pattern.
            const uint32_t bits = std::bit_cast<uint32_t>(x);
            rnd_seed = (bits & 0xFFFFFF) + (bits >> 24);
        }
        rnd_seed = (rnd_seed * 16598013u + 12820163u) & 0xFFFFFF;
    }
    return static_cast<float>(rnd_seed / 16777216.0);
}

void randomize_statement(double seed, int32_t kind) {
    if (error_pending()) return;
    switch (kind) {
        case 1:  // RANDOMIZE seed: keeps the low byte of the current state
            rnd_seed = ((seed_hash(seed) & 0xFFFF) << 8) | (rnd_seed & 0xFF);
            return;
        case 3:  // RANDOMIZE USING seed: the low byte of the starting state
            rnd_seed = ((seed_hash(seed) & 0xFFFF) << 8) | (rnd_seed_at_start & 0xFF);
            return;
        default: {
            // RANDOMIZE alone asks the user for the seed.
            print_string(string_from_text("Random-number seed (-32768 to 32767)? "), 0);
            int16_t value = 0;
            input_targets[1] = {16, &value};
            input_statement(1, 1);
            rnd_seed =
                ((static_cast<uint32_t>(static_cast<uint16_t>(value))) << 8) | (rnd_seed & 0xFF);
            return;
        }
    }
}

}  // namespace basic_runtime
