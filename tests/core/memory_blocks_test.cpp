// Memory blocks: areas, address ranges, image pixels and variables, and the
// checks every access through a block passes.
#include "runtime/core/memory_blocks.h"
#include "runtime/api/errors.h"
#include "runtime/api/images.h"
#include "runtime/api/memory.h"
#include "runtime/api/program.h"
#include "runtime/api/screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/image_fixture.h"
#include "runtime/frame/checkpoint.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/scratch_areas.h"
#include "support/dialog_script.h"

using namespace basic_runtime;

namespace {

using bytes = std::vector<uint8_t>;

class MemoryBlock : public ImageFixture {
  protected:
    // An address at a distance from the block's first byte, without pointer
    // arithmetic outside any object.
    static void* at(const mem_block& block, int64_t distance) {
        // The sum is taken in uintptr_t, where wrap-around is defined, so distances such as -1 or
        // INT64_MIN give an address without forming a pointer outside any object. A negative
        // distance wraps to an address below offset.
        return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(block.offset) +
                                       static_cast<uintptr_t>(distance));
    }
    static bytes content(const mem_block& block) {
        return bytes(block.offset, block.offset + block.size);
    }
    // Copies exactly block.size bytes, so text must be at least that long; its terminating zero is
    // not copied when it lies past size.
    static void set_content(const mem_block& block, const char* text) {
        std::memcpy(block.offset, text, static_cast<size_t>(block.size));
    }
};

constexpr uint32_t none = 0;
// take_error returns the pending error as a number, so expected codes are converted the same way;
// none means that no error was pending.
constexpr uint32_t err(error_code code) { return number(code); }

// A fresh area is typed 16384 with one-byte elements and no image (-1). Its lock owns the area,
// points at the same memory and carries the id that is copied into lock_id. mem_alive answers -1
// while the block is alive and 0 once it is freed.
TEST_F(MemoryBlock, NewAreaDescribesItselfAndOwnsItsMemory) {
    mem_block block = mem_new(16);
    EXPECT_NE(block.offset, nullptr);
    EXPECT_EQ(block.size, 16);
    EXPECT_EQ(block.type, 16384);
    EXPECT_EQ(block.element_size, 1);
    EXPECT_EQ(block.image, -1);
    ASSERT_NE(block.lock, nullptr);
    EXPECT_EQ(block.lock_id, static_cast<uint64_t>(block.lock->id));
    EXPECT_EQ(block.lock->type, lock_owns_area);
    EXPECT_EQ(block.lock->pointer, block.offset);
    EXPECT_EQ(mem_alive(block), -1);
    mem_free(block);
    EXPECT_EQ(take_error(), none);
    EXPECT_EQ(mem_alive(block), 0);
}

// A range is inside when distance and length are not negative and distance + length is at most 16.
// So {16, 0} is an empty range at the end and passes, {17, 0} starts past the end, and {9, 8} ends
// at 17.
TEST_F(MemoryBlock, AccessInsideTheAreaGivesTheAddressAndOutsideIsRefused) {
    mem_block block = mem_new(16);
    // top is the distance from the block to the highest address. Distance top - 3 with length 8
    // therefore ends at UINTPTR_MAX + 5, which wraps round to address 4, and that must still be
    // refused.
    const uint64_t top = UINTPTR_MAX - reinterpret_cast<uintptr_t>(block.offset);
    const struct {
        int64_t distance, length;
        bool inside;
    } cases[] = {
        {0, 16, true},
        {15, 1, true},
        {16, 0, true},
        {0, 0, true},
        {8, 8, true},
        {16, 1, false},
        {0, 17, false},
        {9, 8, false},
        {-1, 1, false},
        {-1, 0, false},
        {17, 0, false},
        {4, -1, false},
        // Far above the block: the end of the range wraps around to low addresses.
        {static_cast<int64_t>(top - 3), 8, false},
        {INT64_MAX, 8, false},
        {INT64_MIN, 8, false},
    };
    for (const auto& c : cases) {
        void* address = at(block, c.distance);
        // An accepted access returns the very address that was passed in.
        void* got = mem_access(block, address, c.length);
        if (c.inside) {
            EXPECT_EQ(got, address) << c.distance << " +" << c.length;
            EXPECT_EQ(take_error(), none) << c.distance << " +" << c.length;
        } else {
            // A scratch area of its own, never the block's memory (it may
            // lie anywhere else, even right after the block).
            ASSERT_NE(got, nullptr);
            const auto* p = static_cast<const uint8_t*>(got);
            EXPECT_TRUE(p < block.offset || p >= block.offset + block.size)
                << c.distance << " +" << c.length;
            // Each refused access raises memory_region_out_of_range, and take_error clears it
            // before the next case.
            EXPECT_EQ(take_error(), err(error_code::memory_region_out_of_range))
                << c.distance << " +" << c.length;
        }
    }
    mem_free(block);
}

// A refused 8-byte access on a 4-byte block hands back 8 zeroed bytes apart from the block.
// Writing 0xFF through them leaves the block's 0x5A bytes alone.
TEST_F(MemoryBlock, RefusedAccessGetsAZeroedAreaOfItsOwn) {
    mem_block block = mem_new(4);
    std::memset(block.offset, 0x5A, 4);
    auto* scratch = static_cast<uint8_t*>(mem_access(block, block.offset, 8));
    EXPECT_EQ(take_error(), err(error_code::memory_region_out_of_range));
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(bytes(scratch, scratch + 8), bytes(8, 0));
    std::memset(scratch, 0xFF, 8);
    EXPECT_EQ(content(block), bytes(4, 0x5A));
    mem_free(block);
}

// An error already pending does not stop mem_access from answering. An access in range gives the
// address, one out of range gives a separate scratch area, and the range error does not replace
// file_not_found.
TEST_F(MemoryBlock, AccessWhileAnErrorIsPendingStillAnswersSafely) {
    mem_block block = mem_new(4);
    raise_error(error_code::file_not_found);
    EXPECT_EQ(mem_access(block, block.offset, 4), block.offset);
    void* scratch = mem_access(block, block.offset, 5);
    EXPECT_NE(scratch, nullptr);
    EXPECT_NE(scratch, block.offset);
    EXPECT_EQ(take_error(), err(error_code::file_not_found)) << "the first error stays";
    mem_free(block);
}

TEST_F(MemoryBlock, ScratchAreasAreFreedAtTheCheckpointAfterTheirStatement) {
    // Refused accesses end the program, unless an error that the program may
    // go on after came first in the statement: then it may run such
    // statements for ever (the error dialog answered Yes here; an error
    // handler alike) and must not pile up areas.
    DialogScript script(answer_yes);
    mem_block block = mem_new(4);
    // Scratch areas taken between two checkpoint calls are counted by scratch_areas_held and must
    // be gone after the next checkpoint.
    checkpoint(1, 0, nullptr);
    for (int pass = 0; pass < 100; ++pass) {
        // One statement: a file error, then two refused accesses written through.
        raise_error(error_code::file_not_found);
        *static_cast<uint8_t*>(mem_access(block, block.offset, 8)) = 1;
        *static_cast<uint8_t*>(mem_access(block, at(block, 4), 1)) = 2;
        // The two refused accesses in the statement hold two scratch areas, both written through,
        // until the checkpoint.
        ASSERT_EQ(scratch_areas_held(), 2u);
        checkpoint(2, 0, nullptr);
        ASSERT_EQ(scratch_areas_held(), 0u) << "after pass " << pass;
    }
    // One dialog is shown per pass, each answered Yes by the script, so all 100 statements run.
    EXPECT_EQ(script.shown.size(), 100u);
    mem_free(block);
}

// Death tests run in a process of their own: the box ends it.
TEST_F(MemoryBlock, RefusedAccessLongerThanAnyBlockEndsWithOutOfMemory) {
    // The responder exits with code 3 on any other dialog and answers OK otherwise. The test wants
    // exit code 0, so reaching _Exit(2) would mean that mem_access returned after a request of
    // INT32_MAX + 1 bytes.
    EXPECT_EXIT(
        {
            set_dialog_responder([](const DialogRequest& r) {
                if (r.caption != "Critical Error #18" || r.text != "Out of memory") std::_Exit(3);
                return int{answer_ok};
            });
            mem_block block = mem_new(4);
            mem_access(block, block.offset, int64_t{INT32_MAX} + 1);
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(0), "");
}

// A zero-size area still gets a non-null offset and a live lock that guards nothing. An empty
// access at its start is accepted, and freeing the area raises nothing.
TEST_F(MemoryBlock, EmptyAreaIsAliveAndFreesWithoutError) {
    mem_block block = mem_new(0);
    EXPECT_EQ(take_error(), none);
    EXPECT_NE(block.offset, nullptr);
    EXPECT_EQ(block.size, 0);
    EXPECT_EQ(block.lock->type, lock_guards_nothing);
    EXPECT_EQ(mem_alive(block), -1);
    EXPECT_EQ(mem_access(block, block.offset, 0), block.offset);
    EXPECT_EQ(take_error(), none);
    mem_free(block);
    EXPECT_EQ(take_error(), none);
    EXPECT_EQ(mem_alive(block), 0);
}

// The two makers report a negative size differently: mem_new with illegal_function_call and
// mem_over with invalid_memory_size. Both blocks have a null offset and size 0, and mem_free on
// them raises no error.
TEST_F(MemoryBlock, NegativeSizesAreRefused) {
    mem_block area = mem_new(-1);
    EXPECT_EQ(take_error(), err(error_code::illegal_function_call));
    EXPECT_EQ(area.offset, nullptr);
    EXPECT_EQ(area.size, 0);
    EXPECT_EQ(area.lock->type, lock_guards_nothing);

    int32_t word = 0;
    mem_block range = mem_over(&word, -4);
    EXPECT_EQ(take_error(), err(error_code::invalid_memory_size));
    EXPECT_EQ(range.offset, nullptr);
    EXPECT_EQ(range.size, 0);
    EXPECT_EQ(range.type, 0);
    mem_free(area);
    mem_free(range);
    EXPECT_EQ(take_error(), none);
}

// While an error is pending, both makers return an empty block of type 0 and raise nothing new;
// the overflow is still the error that take_error finds.
TEST_F(MemoryBlock, BlocksMadeWhileAnErrorIsPendingAreEmpty) {
    int32_t word = 0;
    raise_error(error_code::overflow);
    const mem_block blocks[] = {mem_new(8), mem_over(&word, 4)};
    for (const mem_block& block : blocks) {
        EXPECT_EQ(block.type, 0);
        EXPECT_EQ(block.offset, nullptr);
        EXPECT_EQ(block.size, 0);
    }
    EXPECT_EQ(take_error(), err(error_code::overflow));
    for (mem_block block : blocks) mem_free(block);
}

// mem_over types the block 16384 like mem_new but uses the caller's memory. buffer + 1 lies one
// byte before the block and is refused, and mem_free leaves the buffer alone.
TEST_F(MemoryBlock, OverAnAddressRangeOwnsNothing) {
    uint8_t buffer[8] = {};
    mem_block block = mem_over(buffer + 2, 4);
    EXPECT_EQ(block.offset, buffer + 2);
    EXPECT_EQ(block.size, 4);
    EXPECT_EQ(block.type, 16384);
    EXPECT_EQ(mem_access(block, buffer + 2, 4), buffer + 2);
    EXPECT_NE(mem_access(block, buffer + 1, 1), buffer + 1);
    EXPECT_EQ(take_error(), err(error_code::memory_region_out_of_range));
    mem_free(block);  // the buffer stays the caller's
    EXPECT_EQ(take_error(), none);
    EXPECT_EQ(mem_alive(block), 0);
}

// A copy shares the lock, so freeing the block kills the copy too. Freeing again gives
// memory_already_freed, and access through the dead copy gives memory_freed while still returning
// a usable scratch area.
TEST_F(MemoryBlock, FreedBlocksAndTheirCopiesAreDead) {
    mem_block block = mem_new(8);
    const mem_block copy = block;
    mem_free(block);
    EXPECT_EQ(take_error(), none);

    mem_free(block);
    EXPECT_EQ(take_error(), err(error_code::memory_already_freed));
    EXPECT_EQ(mem_alive(copy), 0);
    // Its memory is gone: the answer is a scratch area, perhaps at the same address.
    EXPECT_NE(mem_access(copy, copy.offset, 1), nullptr);
    EXPECT_EQ(take_error(), err(error_code::memory_freed));
    mem_block copy_to_free = copy;
    mem_free(copy_to_free);
    EXPECT_EQ(take_error(), err(error_code::memory_already_freed));
}

TEST_F(MemoryBlock, AReusedLockRecordDoesNotReviveOldBlocks) {
    mem_block old_block = mem_new(8);
    const mem_block old_copy = old_block;
    mem_free(old_block);
    mem_block fresh = mem_new(8);
    // The fresh block gets the very lock record the old one had, yet the old block and its copy
    // stay dead, so liveness does not rest on the lock pointer alone.
    ASSERT_EQ(fresh.lock, old_copy.lock) << "released records are reused first";
    EXPECT_EQ(mem_alive(fresh), -1);
    EXPECT_EQ(mem_alive(old_block), 0);
    EXPECT_EQ(mem_alive(old_copy), 0);
    mem_access(old_copy, old_copy.offset, 1);
    EXPECT_EQ(take_error(), err(error_code::memory_freed));
    mem_free(fresh);
}

// An all-zero block counts as never made: every operation raises memory_not_initialized, and
// mem_copy names which side is blank, or both.
TEST_F(MemoryBlock, UninitialisedBlocksAreRefusedEverywhere) {
    mem_block blank{};
    mem_block area = mem_new(8);
    EXPECT_EQ(mem_alive(blank), 0);
    mem_access(blank, nullptr, 0);
    EXPECT_EQ(take_error(), err(error_code::memory_not_initialized));
    const uint8_t pattern = 1;
    mem_fill(blank, nullptr, 1, &pattern, 1);
    EXPECT_EQ(take_error(), err(error_code::memory_not_initialized));
    mem_free(blank);
    EXPECT_EQ(take_error(), err(error_code::memory_not_initialized));
    mem_copy(blank, nullptr, 1, blank, nullptr);
    EXPECT_EQ(take_error(), err(error_code::both_memories_not_initialized));
    mem_copy(area, area.offset, 1, blank, nullptr);
    EXPECT_EQ(take_error(), err(error_code::destination_memory_not_initialized));
    mem_copy(blank, nullptr, 1, area, area.offset);
    EXPECT_EQ(take_error(), err(error_code::source_memory_not_initialized));
    // A variable block without a lock is never initialised either.
    int32_t word = 0;
    // mem_of_variable with a null lock gives a block that is refused like the blank one.
    mem_access(mem_of_variable(&word, 4, 0, 4, nullptr), &word, 4);
    EXPECT_EQ(take_error(), err(error_code::memory_not_initialized));
    mem_free(area);
}

// The expected bytes for the 14-byte block work out as follows. {2, 12, 8} writes 1..8 at 2..9 and
// then 1..4 at 10..13. {0, 10, 3} repeats 1, 2, 3 and stops after one more 1. {1, 3, 8} uses only
// the pattern's first 3 bytes, and a length of 0 writes nothing.
TEST_F(MemoryBlock, FillRepeatsThePatternFromItsFirstByte) {
    const uint8_t pattern[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const struct {
        int64_t start, length, pattern_length;
        bytes expected;  // the whole 14-byte block afterwards, cleared to 0 first
    } cases[] = {
        {0, 14, 1, bytes(14, 1)},
        {2, 12, 8, {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4}},
        {0, 10, 3, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 0, 0, 0, 0}},
        {1, 3, 8, {0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {13, 1, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {0, 14, 5, {1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4}},
        {5, 0, 4, bytes(14, 0)},
    };
    mem_block block = mem_new(14);
    for (const auto& c : cases) {
        std::memset(block.offset, 0, 14);
        mem_fill(block, at(block, c.start), c.length, pattern, c.pattern_length);
        EXPECT_EQ(take_error(), none) << c.start << " +" << c.length;
        EXPECT_EQ(content(block), c.expected)
            << c.start << " +" << c.length << " pattern " << c.pattern_length;
        // The raw form writes the same bytes without a block.
        std::memset(block.offset, 0, 14);
        // mem_fill_raw takes an address and no block, so no block checks apply, yet it must write
        // the same bytes.
        mem_fill_raw(at(block, c.start), c.length, pattern, c.pattern_length);
        EXPECT_EQ(content(block), c.expected) << "raw " << c.start << " +" << c.length;
    }
    mem_free(block);
}

// 1000 is not a multiple of 3, so the fill ends at byte 999 with pattern[0], one byte into a new
// cycle.
TEST_F(MemoryBlock, LargeFillKeepsTheCycle) {
    const uint8_t pattern[] = {10, 20, 30};
    mem_block block = mem_new(1000);
    mem_fill(block, block.offset, 1000, pattern, 3);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(block.offset[i], pattern[i % 3]) << i;
    mem_free(block);
}

// The cases fix the order of the checks: a blank block, then a freed one, then a negative length
// or a pattern length not above 0 (even when the start, as at 100, is also out of range), then the
// range. {4, INT64_MAX} and {INT64_MAX, INT64_MAX} must be refused although start + length
// overflows 64 bits.
TEST_F(MemoryBlock, FillChecksInOrder) {
    const uint8_t pattern[] = {9, 9};
    mem_block alive_block = mem_new(8);
    mem_block dead = mem_new(8);
    const mem_block dead_copy = dead;
    mem_free(dead);
    mem_block blank{};
    const struct {
        const mem_block* block;
        int64_t start, length, pattern_length;
        error_code expected;
    } cases[] = {
        {&blank, 0, -1, 0, error_code::memory_not_initialized},
        {&dead_copy, 0, -1, 0, error_code::memory_freed},
        {&alive_block, 100, -1, 2, error_code::invalid_memory_size},
        {&alive_block, 100, 1, 0, error_code::invalid_memory_size},
        {&alive_block, 0, 4, -2, error_code::invalid_memory_size},
        {&alive_block, 0, 9, 2, error_code::memory_region_out_of_range},
        {&alive_block, 8, 1, 1, error_code::memory_region_out_of_range},
        {&alive_block, -1, 2, 1, error_code::memory_region_out_of_range},
        {&alive_block, 4, INT64_MAX, 2, error_code::memory_region_out_of_range},
        {&alive_block, INT64_MAX, INT64_MAX, 2, error_code::memory_region_out_of_range},
        {&alive_block, -8, 16, 2, error_code::memory_region_out_of_range},
    };
    std::memset(alive_block.offset, 0, 8);
    for (const auto& c : cases) {
        mem_fill(*c.block, at(*c.block, c.start), c.length, pattern, c.pattern_length);
        EXPECT_EQ(take_error(), number(c.expected)) << c.start << " +" << c.length;
    }
    // No failing fill wrote anything, so the block is still all zeros.
    EXPECT_EQ(content(alive_block), bytes(8, 0));
    mem_free(alive_block);
}

TEST_F(MemoryBlock, TypedFillsRepeatTheValuesBytes) {
    // These are the 10 bytes of 1.0 as an 80-bit extended value. The expected 40 bytes hold the
    // value at 0 and its first 8 bytes at 32, with zeros in between.
    const bytes extended_one = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    bytes extended_twice(40, 0);
    std::copy(extended_one.begin(), extended_one.end(), extended_twice.begin());
    std::copy(extended_one.begin(), extended_one.begin() + 8, extended_twice.begin() + 32);
    // Each typed fill repeats the value's little-endian bytes and cuts the last copy at the
    // length. So 0x0102 over 5 bytes gives 2, 1, 2, 1, 2, 0x01020304 over 6 gives 4, 3, 2, 1, 4,
    // 3, and the offset fill over 9 gives an 8-byte value and then its first byte.
    const struct {
        const char* name;
        void (*fill)(mem_block, void*, int64_t);
        void (*fill_raw)(void*, int64_t);
        int64_t length;
        bytes expected;
    } cases[] = {
        {"byte",
         [](mem_block b, void* a, int64_t n) { mem_fill_byte(b, a, n, -2); },
         [](void* a, int64_t n) { mem_fill_raw_byte(a, n, -2); },
         3,
         {0xFE, 0xFE, 0xFE}},
        {"integer",
         [](mem_block b, void* a, int64_t n) { mem_fill_integer(b, a, n, 0x0102); },
         [](void* a, int64_t n) { mem_fill_raw_integer(a, n, 0x0102); },
         5,
         {2, 1, 2, 1, 2}},
        {"long",
         [](mem_block b, void* a, int64_t n) { mem_fill_long(b, a, n, 0x01020304); },
         [](void* a, int64_t n) { mem_fill_raw_long(a, n, 0x01020304); },
         6,
         {4, 3, 2, 1, 4, 3}},
        {"integer64",
         [](mem_block b, void* a, int64_t n) { mem_fill_integer64(b, a, n, -256); },
         [](void* a, int64_t n) { mem_fill_raw_integer64(a, n, -256); },
         10,
         {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0xFF}},
        {"single",
         [](mem_block b, void* a, int64_t n) { mem_fill_single(b, a, n, 1.0f); },
         [](void* a, int64_t n) { mem_fill_raw_single(a, n, 1.0f); },
         6,
         {0, 0, 0x80, 0x3F, 0, 0}},
        {"double",
         [](mem_block b, void* a, int64_t n) { mem_fill_double(b, a, n, -2.0); },
         [](void* a, int64_t n) { mem_fill_raw_double(a, n, -2.0); },
         9,
         {0, 0, 0, 0, 0, 0, 0, 0xC0, 0}},
        {"extended", [](mem_block b, void* a, int64_t n) { mem_fill_extended(b, a, n, 1.0L); },
         [](void* a, int64_t n) { mem_fill_raw_extended(a, n, 1.0L); }, 40, extended_twice},
        {"offset",
         [](mem_block b, void* a, int64_t n) { mem_fill_offset(b, a, n, 0x0102); },
         [](void* a, int64_t n) { mem_fill_raw_offset(a, n, 0x0102); },
         9,
         {2, 1, 0, 0, 0, 0, 0, 0, 2}},
    };
    mem_block block = mem_new(48);
    for (const auto& c : cases) {
        std::memset(block.offset, 0xAA, 48);
        c.fill(block, block.offset, c.length);
        EXPECT_EQ(take_error(), none) << c.name;
        bytes expected = c.expected;
        // Bytes past the fill keep the 0xAA marker, so any overrun shows up.
        expected.resize(48, 0xAA);
        EXPECT_EQ(content(block), expected) << c.name;
        std::memset(block.offset, 0xAA, 48);
        c.fill_raw(block.offset, c.length);
        EXPECT_EQ(content(block), expected) << "raw " << c.name;
        // One byte beyond the block is refused before anything is written.
        std::memset(block.offset, 0xAA, 48);
        // Starting at 48 - length + 1 puts the range's end one byte past the block; the fill must
        // be refused with every byte still 0xAA.
        c.fill(block, at(block, 48 - c.length + 1), c.length);
        EXPECT_EQ(take_error(), err(error_code::memory_region_out_of_range)) << c.name;
        EXPECT_EQ(content(block), bytes(48, 0xAA)) << c.name;
    }
    mem_free(block);
}

// Copies within one block behave like memmove. {0, 2, 6} copies 012345 onto 2..7, giving
// 0101234589, and {3, 7, 3} copies 345 onto 7..9.
TEST_F(MemoryBlock, CopyBetweenOverlappingRangesMovesTheBytes) {
    const struct {
        int64_t from, to, length;
        const char* expected;
    } cases[] = {
        {0, 2, 6, "0101234589"}, {2, 0, 6, "2345676789"}, {0, 0, 10, "0123456789"},
        {3, 7, 3, "0123456345"}, {4, 1, 0, "0123456789"},
    };
    mem_block block = mem_new(10);
    for (const auto& c : cases) {
        set_content(block, "0123456789");
        mem_copy(block, at(block, c.from), c.length, block, at(block, c.to));
        EXPECT_EQ(take_error(), none) << c.from << " -> " << c.to;
        EXPECT_EQ(std::string(block.offset, block.offset + 10), c.expected)
            << c.from << " -> " << c.to;
    }
    mem_free(block);
}

TEST_F(MemoryBlock, CopyBetweenBlocks) {
    mem_block source = mem_new(4), destination = mem_new(6);
    set_content(source, "abcd");
    set_content(destination, "......");
    // The three bytes from source offset 1 (bcd) land at destination offset 2.
    mem_copy(source, at(source, 1), 3, destination, at(destination, 2));
    EXPECT_EQ(take_error(), none);
    EXPECT_EQ(std::string(destination.offset, destination.offset + 6), "..bcd.");
    mem_free(source);
    mem_free(destination);
}

// The order is freed blocks (both, source or destination), then a negative length, then the
// ranges. both_regions_out_of_range comes when each side fails, as {1, 1, 8} does, since 1 + 8
// runs past the 8 bytes.
TEST_F(MemoryBlock, CopyReportsTheFirstFailureInItsOrder) {
    mem_block source = mem_new(8), destination = mem_new(8);
    mem_block dead = mem_new(8);
    const mem_block dead_copy = dead;
    mem_free(dead);
    // far is INT64_MAX, so far + 4 or 1 + far would overflow in 64 bits; the copy must still be
    // refused rather than wrap back into range.
    const int64_t far = INT64_MAX;
    const struct {
        const mem_block *from, *to;
        int64_t from_at, to_at, length;
        error_code expected;
    } cases[] = {
        {&dead_copy, &dead_copy, 0, 0, -1, error_code::both_memories_freed},
        {&dead_copy, &destination, 0, 0, 1, error_code::source_memory_freed},
        {&source, &dead_copy, 0, 0, 1, error_code::destination_memory_freed},
        {&source, &destination, 99, 99, -1, error_code::invalid_memory_size},
        {&source, &destination, 4, 0, 5, error_code::source_region_out_of_range},
        {&source, &destination, 0, 4, 5, error_code::destination_region_out_of_range},
        {&source, &destination, 1, 1, 8, error_code::both_regions_out_of_range},
        {&source, &destination, -1, 0, 1, error_code::source_region_out_of_range},
        {&source, &destination, 0, -1, 1, error_code::destination_region_out_of_range},
        // Lengths and distances where a sum in 64 bits would wrap.
        {&source, &destination, 1, 0, far, error_code::both_regions_out_of_range},
        {&source, &destination, far, 0, 4, error_code::source_region_out_of_range},
        {&source, &destination, 0, far, 4, error_code::destination_region_out_of_range},
        {&source, &destination, -4, 0, 4, error_code::source_region_out_of_range},
    };
    set_content(source, "ssssssss");
    set_content(destination, "dddddddd");
    for (const auto& c : cases) {
        mem_copy(*c.from, at(*c.from, c.from_at), c.length, *c.to, at(*c.to, c.to_at));
        EXPECT_EQ(take_error(), number(c.expected))
            << c.from_at << " -> " << c.to_at << " +" << c.length;
    }
    // No failing copy wrote a byte to the destination.
    EXPECT_EQ(std::string(destination.offset, destination.offset + 8), "dddddddd");
    mem_free(source);
    mem_free(destination);
}

// With an error pending, fill, raw fill and copy do nothing, mem_alive answers 0 even for a live
// block, and mem_free does not free it. Once take_error clears the error, the block is alive
// again.
TEST_F(MemoryBlock, NothingHappensWhileAnErrorIsPending) {
    mem_block block = mem_new(4);
    set_content(block, "abcd");
    const uint8_t pattern = 'x';
    raise_error(error_code::overflow);
    mem_fill(block, block.offset, 4, &pattern, 1);
    mem_fill_raw(block.offset, 4, &pattern, 1);
    mem_copy(block, block.offset, 2, block, at(block, 2));
    EXPECT_EQ(mem_alive(block), 0);
    mem_free(block);
    EXPECT_EQ(take_error(), err(error_code::overflow));
    EXPECT_EQ(std::string(block.offset, block.offset + 4), "abcd");
    EXPECT_EQ(mem_alive(block), -1) << "the block was not freed";
    mem_free(block);
}

// An image block covers the pixel buffer, with size width × height × bytes per pixel (3 × 2 × 4 =
// 24 for mode 32) and type 3200 plus bytes per pixel. It shares the image's own lock, which guards
// the image.
TEST_F(MemoryBlock, ImageBlockCoversThePixels) {
    const struct {
        int32_t mode, width, height;
        int32_t bytes_per_pixel;
    } cases[] = {{32, 3, 2, 4}, {256, 5, 3, 1}, {13, 4, 4, 1}};
    for (const auto& c : cases) {
        const int32_t h = new_image(c.width, c.height, c.mode, 1);
        mem_block block = mem_of_image(h, 1);
        EXPECT_EQ(take_error(), none) << c.mode;
        EXPECT_EQ(block.offset, record(h).pixels) << c.mode;
        EXPECT_EQ(block.size, c.width * c.height * c.bytes_per_pixel) << c.mode;
        EXPECT_EQ(block.type, 3200 + c.bytes_per_pixel) << c.mode;
        EXPECT_EQ(block.element_size, c.bytes_per_pixel) << c.mode;
        EXPECT_EQ(block.image, h) << c.mode;
        EXPECT_EQ(block.lock, record(h).image_lock) << c.mode;
        EXPECT_EQ(block.lock->type, lock_guards_image) << c.mode;
        EXPECT_EQ(mem_alive(block), -1) << c.mode;
        free_image(h, 1);
    }
}

TEST_F(MemoryBlock, ImageBlockWithoutAHandleIsTheDestinationAndPagesGoBySlot) {
    // Handle 0 with 0 as the second argument names the destination, and the block's image field is
    // then the negated destination slot.
    mem_block destination = mem_of_image(0, 0);
    EXPECT_EQ(take_error(), none);
    EXPECT_EQ(destination.image, -image_table.destination_slot);
    EXPECT_EQ(destination.offset, image_table.destination_image->pixels);
    // The start-up screen is 80 x 25 text cells of two bytes.
    EXPECT_EQ(destination.size, 80 * 25 * 2);
    EXPECT_EQ(destination.type, 3202);

    // Handle 1 with 1 as the second argument reaches page 1, whose handle the block carries.
    mem_block page_one = mem_of_image(1, 1);
    EXPECT_EQ(take_error(), none);
    EXPECT_EQ(page_one.image, handle_of_page(1));
    EXPECT_EQ(page_one.offset, page(1).pixels);
}

TEST_F(MemoryBlock, WritesThroughAnImageBlockReachThePixels) {
    const int32_t h = new_image(4, 2, 256, 1);
    mem_block block = mem_of_image(h, 1);
    *static_cast<uint8_t*>(mem_access(block, at(block, 4 + 3), 1)) = 9;
    // Distance 4 + 3 is row 1, column 3 of the 4-wide one-byte image, which byte_at reads back;
    // distance 8 is one past its 4 × 2 bytes.
    EXPECT_EQ(take_error(), none);
    EXPECT_EQ(byte_at(record(h), 3, 1), 9);
    mem_access(block, at(block, 8), 1);
    EXPECT_EQ(take_error(), err(error_code::memory_region_out_of_range));
    free_image(h, 1);
}

// Both blocks hold the image's lock and id. mem_free on the first kills only that block and leaves
// the lock, whose id is still the record's image_lock_id, for the second.
TEST_F(MemoryBlock, BlocksOfOneImageShareItsLockWhichMemFreeKeeps) {
    const int32_t h = new_image(2, 2, 32, 1);
    mem_block first = mem_of_image(h, 1);
    mem_block second = mem_of_image(h, 1);
    EXPECT_EQ(first.lock, second.lock);
    EXPECT_EQ(first.lock_id, second.lock_id);
    mem_free(first);
    EXPECT_EQ(take_error(), none);
    EXPECT_EQ(mem_alive(first), 0);
    EXPECT_EQ(mem_alive(second), -1);
    EXPECT_EQ(static_cast<uint64_t>(second.lock->id), record(h).image_lock_id);
    free_image(h, 1);
}

// Freeing the image kills every block over it, and a copy out of one of them reports
// source_memory_freed.
TEST_F(MemoryBlock, FreeingTheImageKillsItsBlocks) {
    const int32_t h = new_image(2, 2, 32, 1);
    const mem_block first = mem_of_image(h, 1), second = mem_of_image(h, 1);
    free_image(h, 1);
    EXPECT_EQ(mem_alive(first), 0);
    EXPECT_EQ(mem_alive(second), 0);
    mem_access(first, first.offset, 4);
    EXPECT_EQ(take_error(), err(error_code::memory_freed));
    uint8_t outside[4] = {};
    mem_copy(first, first.offset, 4, mem_over(outside, 4), outside);
    EXPECT_EQ(take_error(), err(error_code::source_memory_freed));
}

TEST_F(MemoryBlock, BlockOfAFreedImageStaysDeadWhenItsSlotHoldsAnotherImage) {
    const int32_t h = new_image(2, 2, 32, 1);
    const mem_block old_block = mem_of_image(h, 1);
    free_image(h, 1);
    // The new image takes the same handle; its fresh block is alive while the block of the freed
    // image stays dead.
    ASSERT_EQ(new_image(2, 2, 32, 1), h) << "the slot is reused";
    mem_block fresh = mem_of_image(h, 1);
    EXPECT_EQ(mem_alive(fresh), -1);
    EXPECT_EQ(mem_alive(old_block), 0);
    mem_access(old_block, old_block.offset, 4);
    EXPECT_EQ(take_error(), err(error_code::memory_freed));
    free_image(h, 1);
}

TEST_F(MemoryBlock, NewPixelsOfAnImageKillItsOldBlocks) {
    // WIDTH on a user image that serves as the screen gives it a new buffer.
    const int32_t h = new_image(320, 200, 256, 1);
    screen(h);
    const mem_block old_block = mem_of_image(h, 1);
    // WIDTH with 40 columns and 12 rows on the 320 × 200 screen image gives it new pixels at 320 ×
    // 192. Blocks over the old pixels die, and a new block covers the 320 × 192 one-byte pixels.
    text_width(0, 40, 12, width_columns_given | width_rows_given);
    ASSERT_EQ(take_error(), none);
    ASSERT_EQ(record(h).height, 192);
    EXPECT_EQ(mem_alive(old_block), 0);
    mem_access(old_block, old_block.offset, 1);
    EXPECT_EQ(take_error(), err(error_code::memory_freed));
    const mem_block fresh = mem_of_image(h, 1);
    EXPECT_EQ(fresh.offset, record(h).pixels);
    EXPECT_EQ(fresh.size, 320 * 192);
    EXPECT_EQ(mem_alive(fresh), -1);
}

// The freed handle and the negative ones all fail with invalid_handle and give the same failed
// block: a null offset, size 0, type 0, no image, and a non-null lock that is not alive. Access
// through it then reports memory_freed, and freeing it reports memory_already_freed.
TEST_F(MemoryBlock, BadImageHandlesGiveTheFailedBlock) {
    const int32_t h = new_image(2, 2, 32, 1);
    free_image(h, 1);
    for (int32_t handle : {h, -1, -16777216, INT32_MIN}) {
        mem_block block = mem_of_image(handle, 1);
        EXPECT_EQ(take_error(), err(error_code::invalid_handle)) << handle;
        EXPECT_EQ(block.offset, nullptr);
        EXPECT_EQ(block.size, 0);
        EXPECT_EQ(block.lock_id, 1073741821u);
        EXPECT_NE(block.lock, nullptr);
        EXPECT_EQ(block.type, 0);
        EXPECT_EQ(block.element_size, 0);
        EXPECT_EQ(block.image, -1);
        EXPECT_EQ(mem_alive(block), 0);
        mem_access(block, nullptr, 0);
        EXPECT_EQ(take_error(), err(error_code::memory_freed)) << handle;
        mem_free(block);
        EXPECT_EQ(take_error(), err(error_code::memory_already_freed)) << handle;
    }
}

// 4 × 65535 × 65535 bytes exceed INT32_MAX, so the block's size is capped at INT32_MAX. The record
// is put back to 2 × 2 before free_image.
TEST_F(MemoryBlock, ImageLargerThanTheLongestBlockIsReachableUpToIt) {
    // 4 x 65535 x 65535 bytes: only the record's size fields are enlarged.
    const int32_t h = new_image(2, 2, 32, 1);
    image_record& r = record(h);
    r.width = 65535;
    r.height = 65535;
    const mem_block block = mem_of_image(h, 1);
    r.width = 2;
    r.height = 2;
    EXPECT_EQ(take_error(), none);
    EXPECT_EQ(block.size, INT32_MAX);
    free_image(h, 1);
}

// A variable block keeps the type 5 and element size 8 it was given and lives with the scope's
// lock. mem_free kills this block only and leaves the scope's id, so the copy stays alive until
// free_lock releases the scope.
TEST_F(MemoryBlock, VariableBlockLivesWithItsScope) {
    lock_record* scope = new_lock();
    scope->type = lock_guards_scope;
    double variable = 0;
    mem_block block = mem_of_variable(&variable, 8, 5, 8, scope);
    const mem_block copy = block;
    EXPECT_EQ(block.offset, reinterpret_cast<uint8_t*>(&variable));
    EXPECT_EQ(block.size, 8);
    EXPECT_EQ(block.type, 5);
    EXPECT_EQ(block.element_size, 8);
    EXPECT_EQ(block.image, -1);
    EXPECT_EQ(mem_alive(block), -1);
    mem_fill_double(block, &variable, 8, 2.5);
    EXPECT_EQ(variable, 2.5);
    const int64_t scope_id = scope->id;
    mem_free(block);
    EXPECT_EQ(take_error(), none);
    EXPECT_EQ(scope->id, scope_id) << "the scope's lock is not released";
    EXPECT_EQ(mem_alive(block), 0);
    EXPECT_EQ(mem_alive(copy), -1);
    free_lock(scope);
    EXPECT_EQ(mem_alive(copy), 0);
}

}  // namespace
