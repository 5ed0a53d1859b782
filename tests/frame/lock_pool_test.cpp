// Lock records: ids that never repeat, and reuse of released records.
#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

// Death tests run in a fresh process, so the id counter is at its start there.
TEST(LockPool, FirstIdHandedOutIs1073741824) {
    EXPECT_EXIT(std::_Exit(new_lock()->id == 1073741824 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(LockPool, ReleasedRecordIsReusedFirstWithANewId) {
    lock_record* a = new_lock();
    const int64_t first_id = a->id;
    free_lock(a);
    EXPECT_EQ(a->id, 0);
    lock_record* b = new_lock();
    EXPECT_EQ(b, a);
    EXPECT_GT(b->id, first_id);
    free_lock(b);
}

TEST(LockPool, RecordsStayPutAcrossManyBlocks) {
    std::vector<lock_record*> records;
    for (int i = 0; i < 25000; ++i) {
        records.push_back(new_lock());
        records.back()->type = lock_guards_image;
        records.back()->pointer = &records;
    }
    for (size_t i = 1; i < records.size(); ++i) ASSERT_GT(records[i]->id, records[i - 1]->id);
    for (lock_record* r : records) {
        ASSERT_EQ(r->pointer, &records);
        free_lock(r);
    }
}

TEST(LockPool, AnAreaLockFreesItsGuardedBlock) {
    lock_record* r = new_lock();
    r->type = lock_owns_area;
    r->pointer = std::malloc(64);  // freed with the record (checked by the sanitizer builds)
    free_lock(r);
    EXPECT_EQ(r->pointer, nullptr);
    r->type = lock_guards_nothing;
}

}  // namespace
