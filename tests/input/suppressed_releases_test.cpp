// The list of releases to swallow: free entries reused first, a top that
// never decreases, and a full list that records nothing.
#include "runtime/input/suppressed_releases.h"

#include <gtest/gtest.h>

using namespace basic_runtime;

namespace {

// Clearing the list before and after each test means every test starts with top -1 and no entries
// left over from another test.
class SuppressedReleases : public ::testing::Test {
  protected:
    void SetUp() override { clear_suppressed_releases(); }
    void TearDown() override { clear_suppressed_releases(); }
};

// The trace: three records fill entries 0, 1 and 2, so top is 2. Swallowing 'a' frees entry 1,
// which then reads 0. The next code, 0x3C00, goes into entry 1 rather than entry 3. Recording
// 0x3B00 again, while it still sits in entry 0, leaves the top at 2.
TEST_F(SuppressedReleases, FreeEntriesAreReusedAndTheTopStays) {
    // An empty list reports top -1 and swallows nothing.
    EXPECT_EQ(suppressed_releases_top(), -1);
    EXPECT_FALSE(release_filter(0x3B00));
    record_suppressed_release(0x3B00);
    record_suppressed_release('a');
    record_suppressed_release(0x4800);
    EXPECT_EQ(suppressed_releases_top(), 2);
    EXPECT_TRUE(release_filter('a'));
    EXPECT_EQ(suppressed_release_at(1), 0);
    EXPECT_FALSE(release_filter('a')) << "swallowed once only";
    EXPECT_TRUE(release_filter(0x4800));
    EXPECT_EQ(suppressed_releases_top(), 2) << "the top never decreases";
    record_suppressed_release(0x3C00);
    EXPECT_EQ(suppressed_release_at(1), 0x3C00) << "the first free entry";
    record_suppressed_release(0x3B00);
    EXPECT_EQ(suppressed_releases_top(), 2) << "a code recorded already takes no second entry";
    EXPECT_TRUE(release_filter(0x3B00));
    EXPECT_FALSE(release_filter(0x3B00));
}

// The list holds 256 entries. Code 1000 + i lands at index i, so index 255 holds 1255 and index
// 100 holds 1100.
TEST_F(SuppressedReleases, FullListRecordsNothing) {
    for (int32_t i = 0; i < 256; ++i) record_suppressed_release(1000 + i);
    EXPECT_EQ(suppressed_releases_top(), 255);
    EXPECT_EQ(suppressed_release_at(255), 1255);
    // With every entry taken, 7 is dropped and the top stays at 255.
    record_suppressed_release(7);
    EXPECT_FALSE(release_filter(7));
    EXPECT_EQ(suppressed_releases_top(), 255);
    // Swallowing 1100 frees index 100, the only free entry, so the next record goes there.
    EXPECT_TRUE(release_filter(1100));
    EXPECT_EQ(suppressed_release_at(100), 0);
    record_suppressed_release(7);
    EXPECT_EQ(suppressed_release_at(100), 7) << "a freed entry takes the next code";
    EXPECT_TRUE(release_filter(7));
}

}  // namespace
