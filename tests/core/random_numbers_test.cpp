// RND and RANDOMIZE: the 24-bit generator and its seeding rules.
#include "runtime/core/random_numbers.h"
#include "runtime/frame/error_codes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/image/screen_state.h"
#include "runtime/input/keyboard.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

// The generator, written out: state' = (state x 16,598,013 + 12,820,163) mod 2^24.
uint32_t advance(uint32_t state) {
    // The product is formed in 64 bits because a 24-bit state times the 24-bit multiplier needs up
    // to 48 bits. The modulus then brings the result below 2^24, so it fits back in 32 bits.
    return static_cast<uint32_t>((uint64_t{state} * 16598013 + 12820163) % 16777216);
}
// Divides by 2^24, so every 24-bit state maps into [0, 1). For example, state 8388608 gives 0.5.
// The quotient is narrowed to float because the tests compare it exactly with rnd_function's float
// results.
float value_of(uint32_t state) { return static_cast<float>(state / 16777216.0); }

std::vector<float> expected_sequence(uint32_t state, int n) {
    std::vector<float> values;
    // The state is advanced before each value is taken, so the first entry is the number after
    // `state`, not `state` itself. The assignment inside the call carries the new state into the
    // next iteration.
    for (int i = 0; i < n; ++i) values.push_back(value_of(state = advance(state)));
    return values;
}

std::vector<float> draw(int n) {
    std::vector<float> values;
    // An argument of 0 with flag 0 steps the generator like an RND with no argument, as the
    // advancing test checks against the written-out sequence.
    for (int i = 0; i < n; ++i) values.push_back(rnd_function(0, 0));
    return values;
}

// The state RANDOMIZE makes from a seed: the high word of its double, folded.
uint32_t seed_word(double seed) {
    uint64_t bits;
    // Copying into an integer reads the double's bit pattern without breaking aliasing rules.
    std::memcpy(&bits, &seed, sizeof bits);
    const uint32_t high = static_cast<uint32_t>(bits >> 32);
    // XOR folds the top 16 bits of the high word onto its low 16, and the mask keeps 16 bits. For
    // example, 1.0 has high word 0x3FF00000, which folds to 0x3FF0.
    return (high ^ (high >> 16)) & 0xFFFF;
}

// The seed and the pending error are process-wide, so they are reset both before and after every
// test. A value left behind would shift the next test's sequence or block its calls.
class Rnd : public ::testing::Test {
  protected:
    void SetUp() override {
        rnd_seed = rnd_seed_at_start;
        pending_error = 0;
    }
    void TearDown() override {
        rnd_seed = rnd_seed_at_start;
        pending_error = 0;
    }
};

// In a fresh process: the same first numbers in every run.
TEST(RndAtStartUp, TheFirstThreeNumbersFollowFromTheStartingState) {
    // The block runs in a child process, so the generator is seen in its untouched starting state
    // whatever earlier tests drew. The exit code carries the result back.
    EXPECT_EXIT(
        {
            const std::vector<float> expected = expected_sequence(327680, 3);
            bool same = true;
            for (float e : expected) same = same && rnd_function(1, 1) == e;
            std::_Exit(same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(Rnd, WithoutAnArgumentOrWithAPositiveOneItAdvances) {
    // 327680 is the starting state: the zero test reads it back before any draw.
    const std::vector<float> expected = expected_sequence(327680, 6);
    EXPECT_EQ(rnd_function(0, 0), expected[0]);
    EXPECT_EQ(rnd_function(1, 1), expected[1]);
    // A positive argument other than 1 advances the same way.
    EXPECT_EQ(rnd_function(123.5f, 1), expected[2]);
    EXPECT_EQ(draw(3), std::vector<float>(expected.begin() + 3, expected.end()));
    // Every value must lie in [0, 1), which the division by 2^24 gives for any 24-bit state.
    for (float v : expected) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
    }
}

TEST_F(Rnd, ZeroRepeatsTheLastNumber) {
    // An argument of 0 with flag 1 returns the current state's value without advancing. Before any
    // draw, that value comes from the starting state.
    EXPECT_EQ(rnd_function(0, 1), value_of(327680)) << "before any RND: the starting state";
    const float first = rnd_function(1, 1);
    EXPECT_EQ(rnd_function(0, 1), first);
    EXPECT_EQ(rnd_function(0, 1), first);
    // The repeats did not move the state, so the next draw is still the second number of the
    // sequence.
    EXPECT_EQ(rnd_function(1, 1), expected_sequence(327680, 2)[1]);
}

TEST_F(Rnd, ANegativeArgumentRestartsFromItsBitPattern) {
    for (float x : {-1.0f, -0.5f, -12345.678f, -3.0e38f}) {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        // The state is the low 24 bits of the float's pattern plus its top byte. For example,
        // -1.0f is 0xBF800000, giving 0x800000 + 0xBF = 0x8000BF.
        const uint32_t state = (bits & 0xFFFFFF) + (bits >> 24);
        const std::vector<float> expected = expected_sequence(state, 3);
        // Drawing first moves the state away, so a match proves the negative argument restarts the
        // sequence rather than continuing it.
        draw(5);
        EXPECT_EQ(rnd_function(x, 1), expected[0]) << x;
        EXPECT_EQ(draw(2), std::vector<float>(expected.begin() + 1, expected.end())) << x;
        // Repeating the same negative argument restarts the same sequence.
        EXPECT_EQ(rnd_function(x, 1), expected[0]) << "again: " << x;
    }
}

TEST_F(Rnd, RandomizeWithASeedKeepsTheLowByteOfTheState) {
    for (double seed : {0.0, 1.0, -1.0, 12345.678, -32768.0, 1e10}) {
        // The old low byte 0x56 is set so it can be seen surviving the reseed.
        rnd_seed = 0x123456;
        randomize_statement(seed, 1);
        // The folded seed word fills bits 8 to 23, and the old low byte stays. For seed 0.0 the
        // state becomes 0x000056.
        const uint32_t state = (seed_word(seed) << 8) | 0x56;
        EXPECT_EQ(rnd_seed, state) << seed;
        EXPECT_EQ(draw(3), expected_sequence(state, 3)) << seed;
    }
}

TEST_F(Rnd, RandomizeUsingRestartsTheSequenceOfItsSeed) {
    for (double seed : {0.0, 5.0, -7.25, 65535.0}) {
        draw(4);
        // With flag 3 the low byte becomes zero, so the same seed gives the same sequence whatever
        // was drawn before.
        randomize_statement(seed, 3);
        const std::vector<float> first = draw(5);
        EXPECT_EQ(first, expected_sequence(seed_word(seed) << 8, 5)) << seed;
        // A plain RANDOMIZE keeps whatever low byte the draws left. The later flag-3 call must
        // still reproduce `first`.
        randomize_statement(seed, 1);  // a plain RANDOMIZE in between
        draw(7);
        randomize_statement(seed, 3);
        EXPECT_EQ(draw(5), first) << seed;
    }
}

// RANDOMIZE alone asks for the seed on the screen and reads it as a 16-bit
// integer: -2 is 0xFFFE, and the low byte of the state stays.
TEST_F(Rnd, RandomizeWithoutASeedAsksForIt) {
    // The screen and keyboard are initialised so the prompt can be drawn and the typed answer
    // read.
    init_images();
    reset_keyboard();
    // These keys are queued before the call: '-', '2' and Enter (13) answer the prompt.
    for (int32_t key : {int32_t{'-'}, int32_t{'2'}, int32_t{13}}) {
        key_press(key);
        key_release(key);
    }
    rnd_seed = 0xABCDEF;
    // With flag 2 the seed comes from the prompt, and the 99 passed in plays no part in the
    // resulting state.
    randomize_statement(99, 2);
    // The answer -2 as a 16-bit value is 0xFFFE, placed in bits 8 to 23 above the kept low byte
    // 0xEF.
    EXPECT_EQ(rnd_seed, 0xFFFEEFu);
    const std::string shown = "Random-number seed (-32768 to 32767)? -2";
    std::string row;
    // Reads screen row 1 column by column, covering the prompt followed by the echoed answer.
    for (int column = 1; column <= static_cast<int>(shown.size()); ++column)
        row += static_cast<char>(screen_char(1, column, 0, 0));
    EXPECT_EQ(row, shown);
    EXPECT_EQ(cursor_row_of(), 2) << "the answer ends its line";
    // Clears the keyboard so no leftover key reaches a later test.
    reset_keyboard();
}

TEST_F(Rnd, NothingChangesWhileAnErrorIsPending) {
    pending_error = number(error_code::overflow);
    // While an error is pending, RND returns 0.
    EXPECT_EQ(rnd_function(1, 1), 0.0f);
    randomize_statement(5, 3);
    // RANDOMIZE leaves the seed alone while an error is pending.
    EXPECT_EQ(rnd_seed, rnd_seed_at_start);
    pending_error = 0;
    // After clearing, the first draw is the sequence's first number, which shows the blocked RND
    // did not advance.
    EXPECT_EQ(rnd_function(1, 1), expected_sequence(327680, 1)[0]);
}

}  // namespace
