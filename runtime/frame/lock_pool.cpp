// lock_pool.cpp — pooled lock records whose ids change on every reuse, so a
// stale reference to a released record is detectable.
#include <cstdlib>
#include <memory>
#include <vector>

#include "runtime/api/memory.h"
#include "runtime/frame/lock_pool.h"

namespace basic_runtime {

namespace {
constexpr size_t block_records = 10000;

std::vector<std::unique_ptr<lock_record[]>> blocks;
size_t used_in_block = block_records;  // forces the first block on first use
std::vector<lock_record*> free_stack = [] {
    std::vector<lock_record*> stack;
    stack.reserve(1000);
    return stack;
}();
int64_t id_counter = first_lock_id - 1;
}  // namespace

lock_record* new_lock() {
    lock_record* record;
    if (!free_stack.empty()) {
        record = free_stack.back();
        free_stack.pop_back();
    } else {
        if (used_in_block == block_records) {
            blocks.push_back(std::make_unique<lock_record[]>(block_records));
            used_in_block = 0;
        }
        record = &blocks.back()[used_in_block++];
    }
    record->id = ++id_counter;
    return record;
}

void free_lock(lock_record* record) {
    record->id = 0;
    if (record->type == lock_owns_area) {
        std::free(record->pointer);
        record->pointer = nullptr;
    }
    free_stack.push_back(record);  // the stack doubles when full
}

}  // namespace basic_runtime
