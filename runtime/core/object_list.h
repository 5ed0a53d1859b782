// object_list.h — fixed-size records named by small positive handles.
//
// Records are carved from zero-filled blocks that never move, so a record
// pointer stays valid for the life of the list; released handles are reused
// before new ones, most recently released first. Each record slot ends with a
// 32-bit trailing word holding the record's handle (0 once released).
//
// Locked lists (new_locked_list) may be used from several threads: list_add
// holds add_lock throughout and takes free_stack_lock inside it only when it
// reuses a handle; list_remove takes free_stack_lock only. list_get takes no
// lock at all: the handle table is published with release/acquire, and
// replaced handle tables are kept allocated, so a reader holding an old table
// still reads valid entries.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace basic_runtime {

constexpr int32_t list_block_table_size = 63;

struct object_list {
    int32_t record_size;           // bytes of the caller's record
    int32_t stride;                // distance between record slots; the trailing word ends the slot
    uint8_t* current_block;        // block new records are taken from
    int32_t used;                  // slots taken from the current block
    int32_t block_capacity;        // records the current block can hold (2^k - 1)
    int32_t* free_stack;           // released handles, entries 1 to free_top
    int32_t* previous_free_stack;  // replaced at the last growth, freed at the next
    int32_t free_top;
    int32_t free_capacity;
    int32_t reserved;
    uint8_t* blocks[list_block_table_size];  // every block made, the placeholder first
    int32_t block_count;
    std::atomic<uint8_t**> handle_table;  // handle -> record, live or released
    uint8_t** previous_handle_table;      // the table replaced at the last growth
    std::atomic<int32_t> highest_handle;  // largest handle issued, 0 = none
    int32_t handle_capacity;              // largest handle the table can hold
    std::mutex* add_lock;                 // null for a list without locks
    std::mutex* free_stack_lock;
};

// record_size: 0 to 1 GiB. Records are aligned for any fundamental type.
object_list* new_list(int32_t record_size);
object_list* new_locked_list(int32_t record_size);

// New handle (>= 1) of a zero-filled record; 0 when no memory could be had.
int32_t list_add(object_list* list);
// -1 when a live record was released, else 0.
int32_t list_remove(object_list* list, int32_t handle);
// The record, or null for 0, negative, never issued or released handles.
void* list_get(object_list* list, int32_t handle);
// The record's trailing word: its handle while live, 0 once released.
int32_t list_handle_of(object_list* list, const void* record);

// Frees the list and all its records; no other thread may be using it.
void delete_list(object_list* list);

// Locking helpers; both do nothing for a null mutex.
void list_wait(std::mutex* mutex);
void list_release(std::mutex* mutex);

// Where list_add gets its zero-filled blocks (calloc-like; null = failure).
// Replaceable so tests can make a block allocation fail.
using list_block_allocator = void* (*)(size_t count, size_t size);
void set_list_block_allocator(list_block_allocator allocator);  // null restores calloc

}  // namespace basic_runtime
