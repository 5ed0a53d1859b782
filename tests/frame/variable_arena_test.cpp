// The variable arena: 8-byte steps, growth into larger blocks, storage that never moves.
#include "runtime/frame/variable_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

// Requests of 1, 8 and 4 bytes each take one 8-byte step, so with a at the base, b sits at base +
// 8 and c at base + 16. The modulo check requires the first allocation after init_variable_arena
// to be 8-byte aligned.
TEST(VariableArena, SmallRequestsAdvanceByEightBytes) {
    init_variable_arena();
    auto* a = static_cast<uint8_t*>(arena_alloc(1));
    auto* b = static_cast<uint8_t*>(arena_alloc(8));
    auto* c = static_cast<uint8_t*>(arena_alloc(4));
    EXPECT_EQ(b - a, 8);
    EXPECT_EQ(c - b, 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
}

TEST(VariableArena, ARequestThatDoesNotFitStartsABlockAtLeastTwiceAsLarge) {
    init_variable_arena();
    auto* early = static_cast<float*>(arena_alloc(4));
    *early = 1.5f;
    const size_t old_size = arena_block_size();
    // A request as large as the whole block cannot fit after the 8 bytes already used, so the
    // arena opens a new block. The early float checks that the old block keeps its storage.
    auto* big = static_cast<uint8_t*>(arena_alloc(static_cast<int64_t>(old_size)));
    std::memset(big, 0xAB, old_size);
    EXPECT_GE(arena_block_size(), 2 * old_size);
    EXPECT_EQ(*early, 1.5f) << "earlier storage stays valid";
    auto* next = static_cast<uint8_t*>(arena_alloc(8));
    // The next request lands old_size bytes past big, so the new block continues handing out
    // storage in order from where big began.
    EXPECT_EQ(next - big, static_cast<ptrdiff_t>(old_size));
}

// Releasing to a mark in the current block makes the next allocation return that same address. A
// pointer from outside the block rewinds to the block's start, which lies at or before mark.
TEST(VariableArena, ReleaseToAMarkInsideTheBlockReusesTheStorage) {
    init_variable_arena();
    void* mark = arena_alloc(16);
    arena_alloc(64);
    arena_release_to(mark);
    EXPECT_EQ(arena_alloc(8), mark);
    int outside = 0;
    arena_release_to(&outside);  // not in the block: back to the block's start
    void* start = arena_alloc(8);
    EXPECT_LE(start, mark);
}

}  // namespace
