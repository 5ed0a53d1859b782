// image_table.cpp — the table of image records, its free-slot stack, the
// screen page table and the three current images.
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/api/errors.h"
#include "runtime/api/memory.h"
#include "runtime/frame/display_lock.h"
#include "runtime/frame/error_codes.h"
#include "runtime/image/image_record.h"
#include "runtime/platform/memory_pages.h"

namespace basic_runtime {

namespace {
// The record table and the free-slot stack both grow by this many entries at a time.
constexpr int32_t growth = 4096;

// Records for slots 0 to capacity - 1. Slots from next_slot upward have never been handed out and
// stay zeroed.
image_record* table = nullptr;
int32_t capacity = 0;
int32_t next_slot = 0;

// A stack of released slots; the last slot released is the first reused.
int32_t* free_slots = nullptr;
int32_t free_capacity = 0;
int32_t free_count = 0;

// Called after the table moves, so that the cached pointers follow the new memory. The display
// pointer is published with release ordering for the frame producer thread.
void rederive_current_images() {
    image_table.destination_image = image_at(image_table.destination_slot);
    image_table.source_image = image_at(image_table.source_slot);
    image_table.display_image.store(image_at(image_table.display_slot), std::memory_order_release);
}

// Grows the table by one step; false when the memory cannot be had.
bool grow_table() {
    const size_t new_capacity = static_cast<size_t>(capacity) + growth;
    // The records move: the frame producer must not be reading the display image.
    const bool locked = begin_layout_change();
    // realloc may move the records. If it fails, the old table is still valid and the capacity is
    // unchanged.
    void* grown = std::realloc(static_cast<void*>(table), new_capacity * sizeof(image_record));
    if (grown == nullptr) {
        end_layout_change(locked);
        return false;
    }
    table = static_cast<image_record*>(grown);
    // The new records are zeroed, so in_use reads 0 for each of them.
    zero_memory_pages(table + capacity, growth * sizeof(image_record));
    capacity = static_cast<int32_t>(new_capacity);
    rederive_current_images();
    end_layout_change(locked);
    return true;
}

bool grow_free_slots() {
    const size_t new_capacity = static_cast<size_t>(free_capacity) + growth;
    void* grown = std::realloc(free_slots, new_capacity * sizeof(int32_t));
    if (grown == nullptr) return false;
    free_slots = static_cast<int32_t*>(grown);
    free_capacity = static_cast<int32_t>(new_capacity);
    return true;
}
}  // namespace

image_table_state image_table;

image_record* image_at(int32_t slot) {
    // A slot inside the capacity returns its record even when that record is not in use; callers
    // check in_use themselves.
    if (slot < 0 || slot >= capacity) return nullptr;
    return &table[slot];
}

int32_t next_unused_slot() { return next_slot; }

int32_t live_slot_of(int32_t handle) {
    // The negation is done in 64 bits, so INT32_MIN does not overflow. A positive handle gives a
    // negative slot and returns 0. Handles 0 and -1 name the reserved slots, which are never in
    // use.
    const int64_t slot = -static_cast<int64_t>(handle);
    if (slot < 0 || slot >= next_slot || !table[slot].in_use) return 0;
    return static_cast<int32_t>(slot);
}

void set_destination_slot(int32_t slot) {
    image_table.destination_slot = slot;
    // The cached pointer is refreshed again by rederive_current_images whenever the table grows.
    image_table.destination_image = image_at(slot);
}

void set_source_slot(int32_t slot) {
    image_table.source_slot = slot;
    image_table.source_image = image_at(slot);
}

void set_display_slot(int32_t slot) {
    image_table.display_slot = slot;
    image_table.display_image.store(image_at(slot), std::memory_order_release);
}

void init_image_table() {
    // Anything left from an earlier run is released first.
    for (int32_t slot = 0; slot < next_slot; ++slot) {
        if (table[slot].in_use) release_image(slot);
    }
    if (table == nullptr && !grow_table()) raise_error(error_code::image_table_memory);
    if (free_slots == nullptr && !grow_free_slots())
        raise_error(error_code::image_free_list_memory);
    zero_memory_pages(table, static_cast<size_t>(capacity) * sizeof(image_record));
    free_count = 0;
    next_slot = 0;
    // Slots 0 and 1 are taken and left out of use, so no handle ever names them.
    table[alloc_slot()].in_use = 0;
    table[alloc_slot()].in_use = 0;
    image_table.page_table.assign(1, 0);
    set_destination_slot(0);
    set_source_slot(0);
    set_display_slot(0);
}

int32_t alloc_slot() {
    int32_t slot;
    // A released slot is reused before next_slot advances. The table grows only when no released
    // slot is left and every slot up to capacity has been handed out.
    if (free_count > 0) {
        slot = free_slots[--free_count];
    } else {
        if (next_slot >= capacity && !grow_table()) raise_error(error_code::image_table_memory);
        slot = next_slot++;
    }
    table[slot].in_use = 1;
    return slot;
}

bool release_slot(int32_t slot) {
    // An out-of-range or unused slot returns false and changes nothing, so releasing a slot twice
    // does nothing the second time.
    if (slot < 0 || slot >= capacity || !table[slot].in_use) return false;
    if (free_count >= free_capacity - 1 && !grow_free_slots())
        raise_error(error_code::image_free_list_memory);
    image_record& record = table[slot];
    // The lock goes before the memset, because zeroing the record would lose the lock pointer.
    release_image_lock(record);
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    free_slots[free_count++] = slot;
    return true;
}

void release_image_lock(image_record& record) {
    // Both fields are cleared even when no lock was ever made.
    if (record.image_lock_id != 0 && record.image_lock != nullptr) free_lock(record.image_lock);
    record.image_lock = nullptr;
    record.image_lock_id = 0;
}

void release_image(int32_t slot) {
    image_record* record = image_at(slot);
    if (record == nullptr || !record->in_use) return;
    // Buffers are freed only when the record owns them, so a record over borrowed pixels leaves
    // them alone.
    if (record->ownership_flags & owns_pixels) std::free(record->pixels);
    if (record->ownership_flags & owns_palette) std::free(record->palette);
    record->pixels = nullptr;
    record->palette = nullptr;
    record->ownership_flags = 0;
    release_slot(slot);
}

int32_t resolve_handle(int32_t handle) {
    // A negative handle is a negated slot and raises invalid handle when it is not live. Zero or
    // above is a page number.
    if (handle < 0) {
        const int32_t slot = live_slot_of(handle);
        if (slot == 0) raise_error(error_code::invalid_handle);
        return slot;
    }
    const int32_t slot = page_image(handle);
    // A page that cannot be created is refused like a bad argument.
    if (slot == 0) raise_error(error_code::illegal_function_call);
    return slot;
}

}  // namespace basic_runtime
