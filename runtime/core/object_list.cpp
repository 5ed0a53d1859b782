// object_list.cpp — handle-addressed records in blocks that never move.
//
// Layout: the k-th block holds 2^k slots of `stride` bytes; slot 0 is never
// used, slots 1 to 2^k - 1 receive records in order. A slot is the caller's
// record, padding up to the record alignment, and the 32-bit trailing word
// in its last four bytes. Handle tables and free stacks keep entry 0 unused
// and grow to 2 * capacity + 2 entries.
#include "runtime/core/object_list.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "runtime/api/errors.h"

namespace basic_runtime {

namespace {

constexpr int32_t record_alignment = alignof(std::max_align_t);

std::atomic<list_block_allocator> block_allocator{nullptr};

void* allocate_block(size_t count, size_t size) {
    list_block_allocator allocator = block_allocator.load(std::memory_order_acquire);
    return allocator ? allocator(count, size) : std::calloc(count, size);
}

// The trailing word is read without locks by list_get on other threads.
std::atomic_ref<int32_t> trailing_word(const object_list* list, uint8_t* record) {
    return std::atomic_ref<int32_t>(
        *reinterpret_cast<int32_t*>(record + list->stride - sizeof(int32_t)));
}

void report_allocation_failure(const object_list* list) {
    alert_box("list_add: failed to allocate new buffer, structure size:");
    alert_box_number(list->stride);
}

// Makes the next block, twice the size of the current one. False when the
// block cannot be had; the list is then unchanged and a later add tries again.
bool add_block(object_list* list) {
    if (list->block_count == list_block_table_size) return false;
    size_t slots = 2 * static_cast<size_t>(list->block_capacity) + 2;
    auto* block = static_cast<uint8_t*>(allocate_block(slots, static_cast<size_t>(list->stride)));
    if (!block) return false;
    list->current_block = block;
    list->block_capacity = static_cast<int32_t>(slots - 1);
    list->used = 0;
    list->blocks[list->block_count++] = block;
    return true;
}

// Grows the handle table so it can hold `handle`. The new table is filled
// before it is published; the replaced one stays allocated for the life of
// the list, linked from entry 0 of its successor, because a lock-free reader
// may have fetched it at any time before.
bool grow_handle_table(object_list* list) {
    uint8_t** current = list->handle_table.load(std::memory_order_relaxed);
    size_t entries = 2 * static_cast<size_t>(list->handle_capacity) + 2;
    auto* table = static_cast<uint8_t**>(std::calloc(entries, sizeof(uint8_t*)));
    if (!table) return false;
    std::memcpy(table + 1, current + 1,
                static_cast<size_t>(list->handle_capacity) * sizeof(uint8_t*));
    table[0] = reinterpret_cast<uint8_t*>(current);
    list->previous_handle_table = current;
    list->handle_table.store(table, std::memory_order_release);
    list->handle_capacity = static_cast<int32_t>(entries - 1);
    return true;
}

// Grows the free stack; only ever touched under free_stack_lock, so the
// replaced stack can go at the next growth.
bool grow_free_stack(object_list* list) {
    size_t entries = 2 * static_cast<size_t>(list->free_capacity) + 2;
    auto* stack = static_cast<int32_t*>(std::calloc(entries, sizeof(int32_t)));
    if (!stack) return false;
    std::memcpy(stack, list->free_stack,
                (static_cast<size_t>(list->free_top) + 1) * sizeof(int32_t));
    std::free(list->previous_free_stack);
    list->previous_free_stack = list->free_stack;
    list->free_stack = stack;
    list->free_capacity = static_cast<int32_t>(entries - 1);
    return true;
}

}  // namespace

void list_wait(std::mutex* mutex) {
    if (mutex) mutex->lock();
}

void list_release(std::mutex* mutex) {
    if (mutex) mutex->unlock();
}

void set_list_block_allocator(list_block_allocator allocator) {
    block_allocator.store(allocator, std::memory_order_release);
}

object_list* new_list(int32_t record_size) {
    if (record_size < 0) record_size = 0;
    auto* list = new object_list{};
    list->record_size = record_size;
    // The record, then the trailing word, rounded up so every slot starts aligned.
    list->stride = (record_size + static_cast<int32_t>(sizeof(int32_t)) + record_alignment - 1) /
                   record_alignment * record_alignment;
    // The placeholder block has no slots: the first add makes the first real block.
    list->current_block = static_cast<uint8_t*>(std::calloc(1, sizeof(int32_t)));
    list->blocks[0] = list->current_block;
    list->block_count = 1;
    list->free_stack = static_cast<int32_t*>(std::calloc(1, sizeof(int32_t)));
    list->handle_table.store(static_cast<uint8_t**>(std::calloc(1, sizeof(uint8_t*))),
                             std::memory_order_relaxed);
    return list;
}

object_list* new_locked_list(int32_t record_size) {
    object_list* list = new_list(record_size);
    list->add_lock = new std::mutex;
    list->free_stack_lock = new std::mutex;
    return list;
}

int32_t list_add(object_list* list) {
    list_wait(list->add_lock);

    // A released handle first: its record is recycled in place. The stack is
    // only looked at under its lock, since list_remove may push meanwhile.
    list_wait(list->free_stack_lock);
    if (list->free_top > 0) {
        int32_t handle = list->free_stack[list->free_top--];
        uint8_t* record = list->handle_table.load(std::memory_order_relaxed)[handle];
        std::memset(record, 0, static_cast<size_t>(list->record_size));
        // Release: a reader that sees the handle also sees the cleared record.
        trailing_word(list, record).store(handle, std::memory_order_release);
        list_release(list->free_stack_lock);
        list_release(list->add_lock);
        return handle;
    }
    list_release(list->free_stack_lock);

    // A new handle. Everything that can fail comes before any change.
    int32_t highest = list->highest_handle.load(std::memory_order_relaxed);
    bool have_slot = highest < INT32_MAX &&
                     (list->used < list->block_capacity || add_block(list)) &&
                     (highest < list->handle_capacity || grow_handle_table(list));
    if (!have_slot) {
        report_allocation_failure(list);
        list_release(list->add_lock);
        return 0;
    }
    int32_t handle = highest + 1;
    uint8_t* record = list->current_block +
                      static_cast<size_t>(list->used + 1) * static_cast<size_t>(list->stride);
    list->used += 1;
    trailing_word(list, record).store(handle, std::memory_order_release);
    list->handle_table.load(std::memory_order_relaxed)[handle] = record;
    // Publishes the table entry to lock-free readers.
    list->highest_handle.store(handle, std::memory_order_release);

    list_release(list->add_lock);
    return handle;
}

int32_t list_remove(object_list* list, int32_t handle) {
    int32_t result = 0;
    list_wait(list->free_stack_lock);
    if (handle >= 1 && handle <= list->highest_handle.load(std::memory_order_acquire)) {
        uint8_t* record = list->handle_table.load(std::memory_order_acquire)[handle];
        std::atomic_ref<int32_t> word = trailing_word(list, record);
        if (word.load(std::memory_order_relaxed) != 0) {
            // Without room on the stack the record is still released, but its
            // handle is not handed out again.
            if (list->free_capacity >= list->free_top + 1 || grow_free_stack(list)) {
                list->free_stack[++list->free_top] = handle;
            }
            word.store(0, std::memory_order_release);
            result = -1;
        }
    }
    list_release(list->free_stack_lock);
    return result;
}

void* list_get(object_list* list, int32_t handle) {
    if (handle < 1 || handle > list->highest_handle.load(std::memory_order_acquire)) return nullptr;
    uint8_t* record = list->handle_table.load(std::memory_order_acquire)[handle];
    return trailing_word(list, record).load(std::memory_order_acquire) != 0 ? record : nullptr;
}

int32_t list_handle_of(object_list* list, const void* record) {
    return trailing_word(list, static_cast<uint8_t*>(const_cast<void*>(record)))
        .load(std::memory_order_acquire);
}

void delete_list(object_list* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->block_count; ++i) std::free(list->blocks[i]);
    // Every handle table ever used, newest first, linked through entry 0.
    uint8_t** table = list->handle_table.load(std::memory_order_acquire);
    while (table) {
        auto** replaced = reinterpret_cast<uint8_t**>(table[0]);
        std::free(table);
        table = replaced;
    }
    std::free(list->free_stack);
    std::free(list->previous_free_stack);
    delete list->add_lock;
    delete list->free_stack_lock;
    delete list;
}

}  // namespace basic_runtime
