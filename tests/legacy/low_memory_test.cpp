// PEEK and POKE over the emulated memory: DEF SEG's segment, the offset
// range and its wrapping, and the BIOS words other threads keep there (the
// tick counter, the keyboard flags and type-ahead buffer) at their classic
// addresses.
#include "runtime/legacy/low_memory.h"

#include <gtest/gtest.h>

#include "runtime/api/memory.h"
#include "runtime/frame/clock.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/housekeeping_flags.h"
#include "runtime/frame/key_codes.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/input/keyboard.h"
#include "runtime/session/housekeeping.h"
#include "support/simulated_clock.h"

using namespace basic_runtime;

namespace {

class LowMemory : public ::testing::Test {
  protected:
    void SetUp() override {
        pending_error = no_error;
        select_segment(0, 0);
    }
    void TearDown() override {
        pending_error = no_error;
        select_segment(0, 0);
    }
    static int32_t peek_at(int64_t segment, int64_t offset) {
        select_segment(segment, 1);
        return peek_byte(offset);
    }
};

TEST_F(LowMemory, PokeAndPeekInTheDefaultDataSegment) {
    poke_byte(0x10, 0x1A5);  // only the low 8 bits are stored
    EXPECT_EQ(low_memory[0x510], 0xA5);
    EXPECT_EQ(peek_byte(0x10), 0xA5);
    poke_byte(-0x10000, 7);  // -65,536 is offset 0
    EXPECT_EQ(low_memory[0x500], 7);
    EXPECT_EQ(pending_error.load(), no_error);
}

TEST_F(LowMemory, SegmentMinusOneIsFFFFAndOffsetMinusOneIsFFFF) {
    select_segment(-1, 1);
    EXPECT_EQ(current_segment, 0xFFFF);
    poke_byte(-1, 0x5C);
    EXPECT_EQ(low_memory[0xFFFF0 + 0xFFFF], 0x5C) << "FFFF:FFFF, the highest address";
    EXPECT_EQ(peek_byte(65535), 0x5C);
    EXPECT_EQ(pending_error.load(), no_error);
}

TEST_F(LowMemory, OffsetsAndSegmentsOutsideTheRangeOverflow) {
    for (const int64_t offset : {int64_t{65536}, int64_t{-65537}}) {
        SCOPED_TRACE(offset);
        pending_error = no_error;
        EXPECT_EQ(peek_byte(offset), 0);
        EXPECT_EQ(pending_error.load(), number(error_code::overflow));
        pending_error = no_error;
        poke_byte(offset, 1);
        EXPECT_EQ(pending_error.load(), number(error_code::overflow));
    }
    pending_error = no_error;
    select_segment(65536, 1);
    EXPECT_EQ(pending_error.load(), number(error_code::overflow));
}

TEST_F(LowMemory, NothingHappensWhileAnErrorIsPending) {
    low_memory[0x520] = 9;
    pending_error = number(error_code::illegal_function_call);
    EXPECT_EQ(peek_byte(0x20), 0);
    poke_byte(0x20, 1);
    EXPECT_EQ(low_memory[0x520], 9);
}

// The housekeeping loop's cycles, driven one at a time while a simulated
// clock moves on: the tick counter at 0000:046C goes up.
TEST_F(LowMemory, ThePeekedTickCounterAdvancesWithTheHousekeepingLoop) {
    SimulatedClock clock(10000);
    process_clock.start_ms = 10000;
    process_clock.midnight_ms_at_start = 3600000;  // 1:00, 65,520 ticks
    housekeeping_flags.auto_display = auto_display_state::off;
    lifecycle.stop_requested = 0;
    lifecycle.close_request = 0;
    housekeeping_state state;
    auto peeked_ticks = [] {
        return peek_at(0, 0x46C) | peek_at(0, 0x46D) << 8 | peek_at(0, 0x46E) << 16;
    };
    ASSERT_EQ(housekeeping_cycle(state, shell_wait::none), cycle_end::next);
    const int32_t first = peeked_ticks();
    EXPECT_EQ(first, 65520);
    // A tick is about 55 ms; the cycles come 100 ms apart.
    for (int i = 0; i < 4; ++i) {
        clock.advance(100);
        ASSERT_EQ(housekeeping_cycle(state, shell_wait::none), cycle_end::next);
    }
    const int32_t later = peeked_ticks();
    EXPECT_GT(later, first);
    EXPECT_EQ(later, 65527) << "3,600,400 ms x 0.0182 = 65,527.3";
    housekeeping_flags.auto_display = auto_display_state::on;
}

TEST_F(LowMemory, KeyboardFlagsAndBufferArePeekedAtTheirClassicAddresses) {
    reset_keyboard();
    key_press(key_code::left_shift);
    EXPECT_EQ(peek_at(0, 0x417) & 0x02, 0x02) << "left Shift held";
    key_press('A');
    // The buffer runs from 0x41E; head and tail are offsets from 0x400.
    const int32_t head = peek_at(0, 0x41A) | peek_at(0, 0x41B) << 8;
    const int32_t tail = peek_at(0, 0x41C) | peek_at(0, 0x41D) << 8;
    EXPECT_EQ(head, 0x1E);
    EXPECT_EQ(tail, 0x20);
    EXPECT_EQ(peek_at(0x40, head), 'A') << "character";
    EXPECT_EQ(peek_at(0x40, head + 1), 30) << "scan code of the A key";
    key_release('A');
    key_release(key_code::left_shift);
    EXPECT_EQ(peek_at(0, 0x417) & 0x02, 0);
    reset_keyboard();
}

}  // namespace
