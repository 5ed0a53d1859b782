// Zeroing blocks without writing their pages: exactly the block is zeroed,
// whatever its alignment, and the whole pages inside it are given back.
#include "runtime/platform/memory_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace basic_runtime;

namespace {

const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// Private anonymous pages, every byte 0xA5 (so every page is in memory).
class MemoryPages : public ::testing::Test {
  protected:
    static constexpr size_t pages = 16;
    void SetUp() override {
        void* mapped =
            mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(mapped, MAP_FAILED);
        base_ = static_cast<uint8_t*>(mapped);
        std::memset(base_, 0xA5, pages * page);
    }
    void TearDown() override { munmap(base_, pages * page); }

    // Which pages are in memory, read before any byte is looked at.
    std::vector<bool> resident() const {
        std::vector<unsigned char> state(pages);
        EXPECT_EQ(mincore(base_, pages * page, state.data()), 0);
        std::vector<bool> in_memory(pages);
        for (size_t i = 0; i < pages; ++i) in_memory[i] = (state[i] & 1) != 0;
        return in_memory;
    }

    uint8_t* base_ = nullptr;
};

TEST_F(MemoryPages, ZeroesExactlyTheBlockAndGivesBackItsWholePages) {
    const struct {
        size_t offset, size;
    } cases[] = {
        {0, 0},                          // nothing
        {100, 50},                       // inside one page
        {page - 10, 20},                 // across a page boundary, no whole page
        {page, page},                    // exactly one whole page
        {page, 3 * page},                // whole pages only
        {10, 4 * page},                  // partial, three whole pages, partial
        {page + 1, 5 * page - 2},        // both ends partial
        {0, MemoryPages::pages * page},  // the whole mapping
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << ", size " << c.size);
        std::memset(base_, 0xA5, pages * page);
        zero_memory_pages(base_ + c.offset, c.size);

        const std::vector<bool> in_memory = resident();
        for (size_t i = 0; i < pages; ++i) {
            const bool whole_page_inside =
                i * page >= c.offset && (i + 1) * page <= c.offset + c.size;
            if (whole_page_inside) { EXPECT_FALSE(in_memory[i]) << "page " << i << " was written"; }
        }
        for (size_t i = 0; i < pages * page; ++i) {
            const bool inside = i >= c.offset && i < c.offset + c.size;
            ASSERT_EQ(base_[i], inside ? 0 : 0xA5) << "byte " << i;
        }
    }
}

}  // namespace
