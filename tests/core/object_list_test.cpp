// object_list_test.cpp — handles, record recycling, stable records, locking.
#include "runtime/core/object_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/dialog_script.h"

using namespace basic_runtime;

namespace {

// Lets list_ptr free a list through delete_list when it goes out of scope, including when an
// ASSERT leaves a test early.
struct ListDeleter {
    void operator()(object_list* list) const { delete_list(list); }
};
using list_ptr = std::unique_ptr<object_list, ListDeleter>;

// One list configuration for the parameterised tests. The name becomes the test-name suffix,
// locked chooses new_locked_list, and record_size is the byte count of each record; 0 is allowed.
struct ListKind {
    const char* name;
    bool locked;
    int32_t record_size;
};

// Printed by the test framework in place of the raw bytes of the parameter.
[[maybe_unused]] void PrintTo(const ListKind& kind, std::ostream* out) { *out << kind.name; }

list_ptr make_list(const ListKind& kind) {
    return list_ptr(kind.locked ? new_locked_list(kind.record_size) : new_list(kind.record_size));
}

// Every byte of a record gets a value that depends on the handle and the offset.
uint8_t pattern_byte(int32_t handle, int32_t offset) {
    // The bytes depend on both handle and offset, with handles 31 apart at each offset, so records
    // of different handles hold different contents. The cast keeps only the low eight bits.
    return static_cast<uint8_t>(handle * 31 + offset * 7 + 1);
}

void fill_record(void* record, int32_t size, int32_t handle) {
    auto* bytes = static_cast<uint8_t*>(record);
    for (int32_t i = 0; i < size; ++i) bytes[i] = pattern_byte(handle, i);
}

bool record_holds_pattern(const void* record, int32_t size, int32_t handle) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    for (int32_t i = 0; i < size; ++i) {
        if (bytes[i] != pattern_byte(handle, i)) return false;
    }
    return true;
}

bool record_is_zero(const void* record, int32_t size) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    for (int32_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Behaviour common to every record size, with and without locks
// ---------------------------------------------------------------------------

class ObjectListKinds : public ::testing::TestWithParam<ListKind> {};

// A fresh list numbers handles from 1 with no gaps. Each new record reads as zero, and
// list_handle_of maps the record pointer back to its handle.
TEST_P(ObjectListKinds, HandlesCountUpFromOneWithZeroFilledRecords) {
    list_ptr list = make_list(GetParam());
    for (int32_t expected = 1; expected <= 5; ++expected) {
        int32_t handle = list_add(list.get());
        ASSERT_EQ(handle, expected);
        void* record = list_get(list.get(), handle);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record_is_zero(record, GetParam().record_size));
        EXPECT_EQ(list_handle_of(list.get(), record), handle);
    }
}

// list_remove returns -1 when it releases a live handle. Afterwards list_get gives null and
// list_handle_of on the old record gives 0. Reuse hands back the same record address, zeroed in
// place, while the neighbouring record keeps its bytes.
TEST_P(ObjectListKinds, ReleasedHandleIsReusedWithItsRecordClearedInPlace) {
    const int32_t size = GetParam().record_size;
    list_ptr list = make_list(GetParam());
    ASSERT_EQ(list_add(list.get()), 1);
    ASSERT_EQ(list_add(list.get()), 2);
    void* first = list_get(list.get(), 1);
    void* second = list_get(list.get(), 2);
    fill_record(first, size, 1);
    fill_record(second, size, 2);

    EXPECT_EQ(list_remove(list.get(), 1), -1);
    EXPECT_EQ(list_get(list.get(), 1), nullptr);
    EXPECT_EQ(list_handle_of(list.get(), first), 0);

    ASSERT_EQ(list_add(list.get()), 1);
    EXPECT_EQ(list_get(list.get(), 1), first);
    EXPECT_TRUE(record_is_zero(first, size));
    EXPECT_EQ(list_handle_of(list.get(), first), 1);
    // The neighbour was not touched by the clearing.
    EXPECT_TRUE(record_holds_pattern(second, size, 2));
    EXPECT_EQ(list_handle_of(list.get(), second), 2);

    // With the free stack empty again, numbering resumes above the highest.
    EXPECT_EQ(list_add(list.get()), 3);
}

// A second remove of the same handle returns 0 and must not push the handle again. Otherwise the
// next two adds would both return it.
TEST_P(ObjectListKinds, RemovingTwiceReleasesOnce) {
    list_ptr list = make_list(GetParam());
    list_add(list.get());
    int32_t handle = list_add(list.get());
    list_add(list.get());
    EXPECT_EQ(list_remove(list.get(), handle), -1);
    EXPECT_EQ(list_remove(list.get(), handle), 0);
    EXPECT_EQ(list_get(list.get(), handle), nullptr);
    // Released only once: one reuse, then a fresh handle.
    EXPECT_EQ(list_add(list.get()), handle);
    EXPECT_EQ(list_add(list.get()), 4);
}

// Zero, negative numbers and numbers above the highest issued handle, including the int32
// extremes, give null from list_get and 0 from list_remove, on an empty list and on a filled one.
TEST_P(ObjectListKinds, InvalidHandlesGiveNullAndRemoveNothing) {
    list_ptr list = make_list(GetParam());
    for (int32_t handle : {0, 1, -1, 2}) {
        EXPECT_EQ(list_get(list.get(), handle), nullptr) << "empty list, handle " << handle;
        EXPECT_EQ(list_remove(list.get(), handle), 0) << "empty list, handle " << handle;
    }
    for (int i = 0; i < 3; ++i) list_add(list.get());
    for (int32_t handle : {0, -1, -3, INT32_MIN, 4, 5, 1000, INT32_MAX}) {
        EXPECT_EQ(list_get(list.get(), handle), nullptr) << "handle " << handle;
        EXPECT_EQ(list_remove(list.get(), handle), 0) << "handle " << handle;
    }
    // None of that disturbed the live records or the numbering.
    for (int32_t handle = 1; handle <= 3; ++handle)
        EXPECT_NE(list_get(list.get(), handle), nullptr);
    EXPECT_EQ(list_add(list.get()), 4);
}

// Released handles are reused last-in first-out: removing 2, 7, 4, 5 gives back 5, 4, 7, 2. Only
// then does numbering continue at 9, past the eight already issued.
TEST_P(ObjectListKinds, MostRecentlyReleasedHandleIsReusedFirst) {
    list_ptr list = make_list(GetParam());
    for (int i = 0; i < 8; ++i) list_add(list.get());
    for (int32_t handle : {2, 7, 4, 5}) ASSERT_EQ(list_remove(list.get(), handle), -1);
    std::vector<int32_t> handles;
    for (int i = 0; i < 6; ++i) handles.push_back(list_add(list.get()));
    EXPECT_EQ(handles, (std::vector<int32_t>{5, 4, 7, 2, 9, 10}));
}

// Records never move as the list grows, since each stays at the address first returned. Every
// record is aligned to max_align_t, and no record's bytes are overwritten by later adds.
TEST_P(ObjectListKinds, ThousandRecordsStayPutAndKeepTheirContents) {
    const int32_t size = GetParam().record_size;
    list_ptr list = make_list(GetParam());
    std::vector<void*> records(1001, nullptr);
    for (int32_t expected = 1; expected <= 1000; ++expected) {
        int32_t handle = list_add(list.get());
        ASSERT_EQ(handle, expected);
        records[handle] = list_get(list.get(), handle);
        ASSERT_NE(records[handle], nullptr);
        ASSERT_TRUE(record_is_zero(records[handle], size)) << "handle " << handle;
        ASSERT_EQ(reinterpret_cast<uintptr_t>(records[handle]) % alignof(std::max_align_t), 0u);
        fill_record(records[handle], size, handle);
    }
    for (int32_t handle = 1; handle <= 1000; ++handle) {
        ASSERT_EQ(list_get(list.get(), handle), records[handle]) << "handle " << handle;
        ASSERT_TRUE(record_holds_pattern(records[handle], size, handle)) << "handle " << handle;
        ASSERT_EQ(list_handle_of(list.get(), records[handle]), handle);
    }
}

// Releasing the 150 even handles in rising order and reusing them gives them back from 300 down to
// 2, each on its old record and zeroed. The 150 odd records are never disturbed.
TEST_P(ObjectListKinds, ChurnKeepsLiveRecordsAndRecyclesReleasedOnes) {
    // Releases and reuses many records, including enough at once to grow the
    // free stack several times, and checks that no live record is disturbed.
    const int32_t size = GetParam().record_size;
    list_ptr list = make_list(GetParam());
    std::vector<void*> records(301, nullptr);
    for (int32_t handle = 1; handle <= 300; ++handle) {
        ASSERT_EQ(list_add(list.get()), handle);
        records[handle] = list_get(list.get(), handle);
        fill_record(records[handle], size, handle);
    }
    for (int32_t handle = 2; handle <= 300; handle += 2)
        ASSERT_EQ(list_remove(list.get(), handle), -1);
    for (int32_t handle = 1; handle <= 300; ++handle) {
        void* record = list_get(list.get(), handle);
        if (handle % 2 == 0) {
            ASSERT_EQ(record, nullptr) << "handle " << handle;
        } else {
            ASSERT_EQ(record, records[handle]) << "handle " << handle;
            ASSERT_TRUE(record_holds_pattern(record, size, handle)) << "handle " << handle;
        }
    }
    // Reuse hands the even handles back, last released first, same records.
    for (int32_t expected = 300; expected >= 2; expected -= 2) {
        int32_t handle = list_add(list.get());
        ASSERT_EQ(handle, expected);
        ASSERT_EQ(list_get(list.get(), handle), records[handle]);
        ASSERT_TRUE(record_is_zero(records[handle], size));
    }
    EXPECT_EQ(list_add(list.get()), 301);
}

// The sizes cover an empty record, a single byte, odd sizes that need padding and a large one.
// Both list kinds are run, locked with two sizes.
INSTANTIATE_TEST_SUITE_P(
    ObjectList, ObjectListKinds,
    ::testing::Values(ListKind{"Unlocked4", false, 4}, ListKind{"Unlocked0", false, 0},
                      ListKind{"Unlocked1", false, 1}, ListKind{"Unlocked13", false, 13},
                      ListKind{"Unlocked24", false, 24}, ListKind{"Unlocked100", false, 100},
                      ListKind{"Locked16", true, 16}, ListKind{"Locked13", true, 13}),
    [](const ::testing::TestParamInfo<ListKind>& param_info) {
        // Uses the configuration's own name so each instantiation shows as, for example,
        // ObjectList/ObjectListKinds.Test/Unlocked13.
        return std::string(param_info.param.name);
    });

// ---------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------

TEST(ObjectListLayout, BlocksDoubleAndRecordsSitOneStrideApart) {
    // The stride leaves at least four bytes beyond the 12-byte record and is a multiple of
    // max_align_t. Block 0 is a placeholder that holds no records.
    list_ptr list(new_list(12));
    EXPECT_GE(list->stride, 12 + 4);
    EXPECT_EQ(list->stride % alignof(std::max_align_t), 0);
    EXPECT_EQ(list->block_count, 1);  // the placeholder only

    // Blocks hold 1, 3, 7, ... records: 1 + 3 + 7 + 15 = 26 records in four blocks.
    for (int i = 0; i < 26; ++i) list_add(list.get());
    // After 26 adds, four record blocks of 1, 3, 7 and 15 are full, so used equals the last
    // capacity. The 27th add opens a fifth block of 31.
    EXPECT_EQ(list->block_count, 5);
    EXPECT_EQ(list->block_capacity, 15);
    EXPECT_EQ(list->used, 15);
    list_add(list.get());
    EXPECT_EQ(list->block_count, 6);
    EXPECT_EQ(list->block_capacity, 31);

    // Within a block, consecutive handles take consecutive slots after slot 0.
    struct Run {
        int32_t first, last, block;
    };
    // Slot 0 of each block is skipped, so the first handle of a block sits one stride in. For
    // example, handles 5 to 11 in block 3 sit at 1 to 7 strides from the block start.
    for (Run run : {Run{1, 1, 1}, Run{2, 4, 2}, Run{5, 11, 3}, Run{12, 26, 4}, Run{27, 27, 5}}) {
        auto* block = list->blocks[run.block];
        for (int32_t handle = run.first; handle <= run.last; ++handle) {
            auto* record = static_cast<uint8_t*>(list_get(list.get(), handle));
            EXPECT_EQ(record - block, static_cast<ptrdiff_t>(handle - run.first + 1) * list->stride)
                << "handle " << handle;
        }
    }
}

// ---------------------------------------------------------------------------
// Failure to get a block
// ---------------------------------------------------------------------------

std::atomic<int> blocks_to_refuse{0};

// Fails the next blocks_to_refuse requests and then falls back to calloc, so blocks that are
// handed out come zero-filled.
void* refusing_allocator(size_t count, size_t size) {
    if (blocks_to_refuse.load() > 0) {
        blocks_to_refuse.fetch_sub(1);
        return nullptr;
    }
    return std::calloc(count, size);
}

// The first record block holds one record, so the second add needs a new block. When that block is
// refused, the add returns 0 and shows two alerts: the message, then the stride. No handle is used
// up, so the next add still gets 2.
TEST(ObjectListFailure, RefusedBlockShowsTwoAlertsAndALaterAddRecovers) {
    DialogScript dialogs;
    set_list_block_allocator(refusing_allocator);
    list_ptr list(new_list(20));
    ASSERT_EQ(list_add(list.get()), 1);  // fills the first block

    blocks_to_refuse = 1;
    EXPECT_EQ(list_add(list.get()), 0);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].caption, "Alert");
    EXPECT_EQ(dialogs.shown[0].text, "list_add: failed to allocate new buffer, structure size:");
    EXPECT_EQ(dialogs.shown[1].text, std::to_string(list->stride));
    EXPECT_EQ(list_get(list.get(), 2), nullptr);

    // Nothing was issued, so the next successful add continues the numbering.
    EXPECT_EQ(list_add(list.get()), 2);
    EXPECT_EQ(list_add(list.get()), 3);
    EXPECT_NE(list_get(list.get(), 1), nullptr);
    EXPECT_EQ(dialogs.shown.size(), 2u);
    set_list_block_allocator(nullptr);
}

// ---------------------------------------------------------------------------
// Concurrency on a locked list
// ---------------------------------------------------------------------------

TEST(ObjectListConcurrency, AddRemoveAndLockFreeReadersAgree) {
    // One thread adds, another removes what it is handed, a third reads every
    // handle with list_get meanwhile. The live set stays large enough for the
    // handle table, the blocks and the free stack to grow during the run.
    constexpr int32_t record_size = 24;
    // Handles can never exceed the number of adds, so total_adds bounds every valid handle and
    // sizes the live flags.
    constexpr int total_adds = 6000;
    constexpr int32_t handle_limit = total_adds;
    // Caps the queue so the adder waits once the remover falls 256 handles behind.
    constexpr size_t queue_limit = 256;
    list_ptr list(new_locked_list(record_size));

    std::mutex queue_mutex;
    std::deque<int32_t> to_remove;
    std::atomic<bool> adding_done{false};
    std::atomic<bool> removing_done{false};
    // One flag per handle, set while the handle is issued and not yet released. The adder's
    // exchange returning true means a live handle was issued twice.
    std::vector<std::atomic<bool>> live(handle_limit + 1);
    std::atomic<int> failures{0};

    std::thread adder([&] {
        for (int i = 0; i < total_adds; ++i) {
            int32_t handle = list_add(list.get());
            if (handle < 1 || handle > handle_limit || live[handle].exchange(true)) {
                failures.fetch_add(1);
                break;
            }
            void* record = list_get(list.get(), handle);
            if (!record || !record_is_zero(record, record_size)) failures.fetch_add(1);
            if (record) fill_record(record, record_size, handle);
            // Keeps every third record of the first half, hands the others
            // over; waits while the remover is far behind.
            if (i % 3 == 0 && i < total_adds / 2) continue;
            for (;;) {
                {
                    std::lock_guard lock(queue_mutex);
                    if (to_remove.size() < queue_limit) {
                        to_remove.push_back(handle);
                        break;
                    }
                }
                std::this_thread::yield();
            }
        }
        adding_done = true;
    });

    std::thread remover([&] {
        for (;;) {
            int32_t handle = 0;
            {
                std::lock_guard lock(queue_mutex);
                if (!to_remove.empty()) {
                    handle = to_remove.front();
                    to_remove.pop_front();
                }
            }
            // The remover stops only when adding is done and the queue is empty, checked under the
            // mutex. Because adding_done is set after the last push, no handle can arrive after
            // this check.
            if (handle == 0) {
                if (adding_done) {
                    std::lock_guard lock(queue_mutex);
                    if (to_remove.empty()) break;
                }
                std::this_thread::yield();
                continue;
            }
            void* record = list_get(list.get(), handle);
            if (!record || !record_holds_pattern(record, record_size, handle))
                failures.fetch_add(1);
            // The flag is cleared before list_remove. The adder may get this handle back as soon
            // as it is released, and a flag still set then would count as a false double issue.
            live[handle] = false;
            if (list_remove(list.get(), handle) != -1) failures.fetch_add(1);
        }
        removing_done = true;
    });

    // The reader takes no queue lock and scans one handle past each end of the valid range.
    // Out-of-range handles must give null.
    std::thread reader([&] {
        std::vector<void*> seen(handle_limit + 2, nullptr);
        while (!removing_done) {
            for (int32_t handle = -1; handle <= handle_limit + 1; ++handle) {
                void* record = list_get(list.get(), handle);
                if (!record) continue;
                if (handle < 1 || handle > handle_limit) {
                    failures.fetch_add(1);
                    continue;
                }
                // A handle always names the same record, and a record is
                // never named by another handle.
                if (seen[handle] && seen[handle] != record) failures.fetch_add(1);
                seen[handle] = record;
                int32_t word = list_handle_of(list.get(), record);
                // The record may have been released between the two calls, so 0 is accepted as
                // well as the handle itself.
                if (word != handle && word != 0) failures.fetch_add(1);
            }
        }
    });

    adder.join();
    remover.join();
    reader.join();
    EXPECT_EQ(failures.load(), 0);

    // Everything handed over was released; what is left is exactly the records
    // the adder kept.
    int32_t highest = list->highest_handle.load();
    // More than 100 handles shows that the list really grew during the run. After that, exactly
    // the handles still flagged live must have records, and each must still hold its pattern.
    EXPECT_GT(highest, 100);
    for (int32_t handle = 1; handle <= highest; ++handle) {
        void* record = list_get(list.get(), handle);
        EXPECT_EQ(record != nullptr, live[handle].load()) << "handle " << handle;
        if (record) {
            EXPECT_TRUE(record_holds_pattern(record, record_size, handle)) << "handle " << handle;
        }
    }
}

}  // namespace
