// string_store.cpp — descriptor pool, main heap, low string area, index lists
// and temporary list: creation, freeing and compaction of strings.
#include "runtime/core/strings/string_store.h"
#include "runtime/api/errors.h"
#include "runtime/api/strings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/core/strings/string_internal.h"
#include "runtime/legacy/low_memory.h"
#include "runtime/platform/memory_pages.h"

namespace basic_runtime {

// Both are set by init_low_string_area and reset to null by init_string_storage.
rt_string* shared_empty_string = nullptr;
rt_string* space_string = nullptr;

// string_free calls the unbind handler for a string with field_link set; LSET and RSET call the
// store handler after writing.
void (*field_unbind_handler)(rt_string* variable) = nullptr;
void (*field_store_handler)(rt_string* variable) = nullptr;

namespace strings_internal {

// These start zeroed and are filled by init_string_storage.
string_list main_list{};
string_list low_list{};
string_list temp_list{};
main_heap_state main_heap{};
low_area_state low_area{};
compaction_counts compactions{};

// If raise_error returns, std::abort still ends the process, which keeps the [[noreturn]]
// declaration true.
void out_of_memory(error_code number) {
    raise_error(number);  // critical: shows its box and ends the process
    std::abort();
}

}  // namespace strings_internal

using namespace strings_internal;

namespace {

constexpr int32_t block_descriptors = 65536;
constexpr int32_t initial_free_stack = 65536;
// Each list's slot array therefore holds 65536 entries.
constexpr int32_t initial_list_capacity = 65535;  // entries = capacity + 1
constexpr int64_t initial_heap_size = 1048576;
constexpr int32_t low_area_initial_top = 65528;

// Critical error numbers of the engine's allocation sites.
constexpr error_code error_free_stack = error_code::string_free_stack_memory;
constexpr error_code error_low_list = error_code::low_string_list_memory;
constexpr error_code error_main_list = error_code::main_string_list_memory;
constexpr error_code error_temp_list = error_code::temporary_list_memory;
constexpr error_code error_main_heap = error_code::main_string_heap_memory;
constexpr error_code error_low_descriptor = error_code::low_descriptor_room;
constexpr error_code error_fixed_low_descriptor = error_code::fixed_low_descriptor_room;

// Descriptors come from zero-filled blocks that never move; freed ones are
// reused first, from the free stack.
struct descriptor_pool {
    // Each block holds block_descriptors descriptors; only the last block is partly handed out.
    rt_string** blocks;
    int32_t block_count;
    int32_t next_in_block;  // in the last block
    // Freed descriptors, handed out again last-in first-out before any new block slot is used.
    rt_string** free_stack;
    int32_t free_count;
    int32_t free_capacity;
};

descriptor_pool pool{};

template <typename T>
T* reallocate(T* block, int64_t count, error_code error) {
    // realloc of null acts as malloc; a failure ends in the critical error passed in.
    void* p = std::realloc(block, static_cast<std::size_t>(count) * sizeof(T));
    if (!p) out_of_memory(error);
    return static_cast<T*>(p);
}

rt_string* new_block() {
    // calloc zero-fills, so a fresh descriptor starts with every flag clear and temp_index 0.
    void* block = std::calloc(block_descriptors, sizeof(rt_string));
    if (!block) out_of_memory(error_free_stack);
    return static_cast<rt_string*>(block);
}

void reset_list(string_list& list, error_code error) {
    list.capacity = initial_list_capacity;
    // One slot more than capacity: append_to_list compacts only once count exceeds capacity, so
    // the slot at index capacity is written when count equals capacity.
    list.slots = reallocate(list.slots, int64_t{list.capacity} + 1, error);
    list.count = 0;
}

// Doubles a list's capacity; the new slots are written before they are read.
void double_list(string_list& list, error_code error) {
    // The size is doubled in 64 bits and checked before allocating, so 65535 becomes 131070.
    const int64_t capacity = int64_t{list.capacity} * 2;
    if (capacity >= INT32_MAX) out_of_memory(error);
    list.slots = reallocate(list.slots, capacity + 1, error);
    list.capacity = static_cast<int32_t>(capacity);
}

// Packs the live slots to the front in order; doubles the list when at least
// half of it is still in use.
void compact_list(string_list& list) {
    // Any list other than main_list counts, and reports its errors, as the low list.
    const bool main = &list == &main_list;
    ++(main ? compactions.main_list : compactions.low_list);
    int32_t live = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        rt_string* s = list.slots[i];
        if (s == dead_slot()) continue;
        // Each string's list_index is updated so that string_free and grow still find its slot.
        s->list_index = live;
        list.slots[live++] = s;
    }
    list.count = live;
    // With capacity 65535, 40000 live slots double the list (80000 >= 65535), while 1000 live
    // slots do not.
    if (int64_t{live} * 2 >= list.capacity)
        double_list(list, main ? error_main_list : error_low_list);
}

// Gives a permanent string (or a fixed string inside the segment) its
// {length, offset} words below the top of the low area.
void attach_low_descriptor(rt_string* s, error_code error) {
    // Descriptors take 4 bytes each, going down from top, and must not cross into the strings
    // growing up to used.
    if (low_area.top - 4 < low_area.used) {
        // Dead strings may be holding the room; pack before giving up.
        compact_low_area(0);
        if (low_area.top - 4 < low_area.used) out_of_memory(error);
    }
    low_area.top -= 4;
    s->low_descriptor = low_area.base + low_area.top;
    // The offset is kept in 16 bits alongside the pointer.
    s->low_descriptor_offset = static_cast<uint16_t>(low_area.top);
    write_low_descriptor(s);
}

// The caller's bytes are not copied. Null bytes give length 0. As a temporary, it is released with
// the others, and freeing it recycles only the descriptor.
rt_string* new_external(const void* bytes, int32_t length) {
    rt_string* s = new_descriptor();
    s->characters = static_cast<uint8_t*>(const_cast<void*>(bytes));
    s->length = bytes ? std::max(length, 0) : 0;
    s->external = 1;
    register_temporary(s);
    return s;
}

// The initialiser runs init_string_storage during static initialisation of this translation unit.
const bool storage_ready = (init_string_storage(), true);

}  // namespace

namespace strings_internal {

rt_string* new_descriptor() {
    rt_string* s;
    if (pool.free_count > 0) {
        // A recycled descriptor still holds its old string's fields, so it is reset. Fresh ones
        // are already zero from calloc.
        s = pool.free_stack[--pool.free_count];
        *s = rt_string{};
        return s;
    }
    // When the last block is full, a new block is added. Blocks never move, so descriptor pointers
    // stay valid.
    if (pool.next_in_block == block_descriptors) {
        pool.blocks = reallocate(pool.blocks, int64_t{pool.block_count} + 1, error_free_stack);
        pool.blocks[pool.block_count++] = new_block();
        pool.next_in_block = 0;
    }
    return &pool.blocks[pool.block_count - 1][pool.next_in_block++];
}

void recycle_descriptor(rt_string* s) {
    // The free stack doubles when full.
    if (pool.free_count == pool.free_capacity) {
        pool.free_stack =
            reallocate(pool.free_stack, int64_t{pool.free_capacity} * 2, error_free_stack);
        pool.free_capacity *= 2;
    }
    pool.free_stack[pool.free_count++] = s;
}

void register_temporary(rt_string* s) {
    // temp_list is never compacted, only doubled, using its spare slot when count exceeds
    // capacity.
    if (temp_list.count > temp_list.capacity) double_list(temp_list, error_temp_list);
    temp_list.slots[temp_list.count] = s;
    // temp_index is never 0, because count starts at 1 past the sentinel. string_make_temp and
    // string_free read 0 as not registered.
    s->temp_index = temp_list.count++;
    s->temporary = 1;
}

void append_to_list(string_list& list, rt_string* s) {
    // Compaction rewrites the other strings' indexes before the new entry takes the slot at count.
    if (list.count > list.capacity) compact_list(list);
    list.slots[list.count] = s;
    s->list_index = list.count++;
}

void compact_main_heap(int64_t need) {
    ++compactions.main_heap;
    // Strings at most spare_bytes away from their packed place stay put:
    // small gaps are not worth moving everything above them.
    uint8_t* write = main_heap.start;
    // Strings are visited in list order, which is address order, so write never passes a string
    // still to be read.
    for (int32_t i = 0; i < main_list.count; ++i) {
        rt_string* s = main_list.slots[i];
        if (s == dead_slot()) continue;
        // A string whose gap exceeds spare_bytes is moved. If its packed place is 80 and it sits
        // at 100, the gap of 20 leaves it there.
        if (s->characters - write > spare_bytes) {
            std::memmove(write, s->characters, static_cast<std::size_t>(s->length));
            s->characters = write;
        }
        // write follows each string's actual end, so a gap that was kept stays in place.
        write = s->characters + s->length;
    }
    main_heap.used = write - main_heap.start;

    // With size 1048576, need 1000 and used 400000, 801032 is under size and the heap keeps its
    // block. With used 600000 it grows.
    if (main_heap.used * 2 + need + spare_bytes < main_heap.size) return;
    // Grow into a new block: only the packed bytes are copied.
    const int64_t size = main_heap.size * 2 + need;
    auto* start = static_cast<uint8_t*>(std::malloc(static_cast<std::size_t>(size)));
    if (!start) out_of_memory(error_main_heap);
    std::memcpy(start, main_heap.start, static_cast<std::size_t>(main_heap.used));
    for (int32_t i = 0; i < main_list.count; ++i) {
        rt_string* s = main_list.slots[i];
        if (s != dead_slot()) s->characters = start + (s->characters - main_heap.start);
    }
    std::free(main_heap.start);
    main_heap.start = start;
    main_heap.size = size;
}

void compact_low_area(int64_t need) {
    ++compactions.low_area;
    // Low strings are packed from low_area_bottom with no slack.
    uint8_t* write = low_area.base + low_area_bottom;
    for (int32_t i = 0; i < low_list.count; ++i) {
        rt_string* s = low_list.slots[i];
        if (s == dead_slot()) continue;
        if (s->characters != write) {
            std::memmove(write, s->characters, static_cast<std::size_t>(s->length));
            s->characters = write;
            // A moved string's segment offset changed, so its low descriptor words are rewritten.
            if (s->low_descriptor) write_low_descriptor(s);
        }
        write += s->length;
    }
    low_area.used = static_cast<int32_t>(write - low_area.base);
    // After packing, need bytes must fit below top, or the process ends with a critical error.
    if (low_area.used + need > low_area.top) out_of_memory(error_code::low_string_area_full);
}

void write_low_descriptor(rt_string* s) {
    // Length and offset are written as 16-bit little-endian words. The offset is measured from the
    // default data segment.
    const auto length = static_cast<uint16_t>(s->length);
    const auto offset = static_cast<uint16_t>(s->characters - default_data_segment());
    uint8_t* d = s->low_descriptor;
    d[0] = static_cast<uint8_t>(length);
    d[1] = static_cast<uint8_t>(length >> 8);
    d[2] = static_cast<uint8_t>(offset);
    d[3] = static_cast<uint8_t>(offset >> 8);
}

}  // namespace strings_internal

void init_string_storage() {
    // On a repeat call, every block but the first is freed, and the first is zeroed and reused.
    for (int32_t i = 1; i < pool.block_count; ++i) std::free(pool.blocks[i]);
    if (pool.block_count == 0) {
        pool.blocks = reallocate(pool.blocks, 1, error_free_stack);
        pool.blocks[0] = new_block();
    } else {
        std::memset(static_cast<void*>(pool.blocks[0]), 0, sizeof(rt_string) * block_descriptors);
    }
    pool.block_count = 1;
    pool.next_in_block = 0;
    pool.free_capacity = initial_free_stack;
    pool.free_stack = reallocate(pool.free_stack, pool.free_capacity, error_free_stack);
    pool.free_count = 0;

    // Freeing null is harmless on the first call.
    std::free(main_heap.start);
    main_heap.start = reallocate<uint8_t>(nullptr, initial_heap_size, error_main_heap);
    main_heap.size = initial_heap_size;
    main_heap.used = 0;

    reset_list(main_list, error_main_list);
    reset_list(low_list, error_low_list);
    reset_list(temp_list, error_temp_list);
    // Every temp slot is zeroed, so slot 0 holds the null sentinel.
    zero_memory_pages(temp_list.slots,
                      sizeof(rt_string*) * (std::size_t{initial_list_capacity} + 1));
    temp_list.count = 1;  // slot 0 is the sentinel

    // The low area proper is set up at start-up; until then it spans the
    // whole segment above its bottom.
    low_area = {default_data_segment(), static_cast<int32_t>(segment_size), low_area_bottom};
    shared_empty_string = nullptr;
    space_string = nullptr;
    compactions = {};
}

void init_low_string_area() {
    low_area.base = default_data_segment();
    low_area.top = low_area_initial_top;
    // Zeroes the 8 bytes starting at top.
    std::memset(low_area.base + low_area.top, 0, 8);
    low_area.used = low_area_bottom;

    // Both are permanent low strings, so each gets a low descriptor.
    shared_empty_string = string_new_low(0, 0);
    space_string = string_new_low(1, 0);
    space_string->characters[0] = ' ';
}

rt_string* string_new(int32_t length, int32_t temporary) {
    const int64_t n = std::max(length, 0);
    // Each new string reserves spare_bytes after itself. With used 100 and length 10, characters
    // start at offset 100 and used becomes 142.
    if (main_heap.used + n + spare_bytes > main_heap.size) compact_main_heap(n + spare_bytes);
    rt_string* s = new_descriptor();
    s->characters = main_heap.start + main_heap.used;
    s->length = static_cast<int32_t>(n);
    main_heap.used += n + spare_bytes;
    append_to_list(main_list, s);
    if (temporary) register_temporary(s);
    return s;
}

rt_string* string_new_low(int32_t length, int32_t temporary) {
    const int64_t n = std::max(length, 0);
    // A permanent string also needs 4 bytes for its low descriptor.
    const int64_t room = n + (temporary ? 0 : 4);
    if (low_area.used + room > low_area.top) compact_low_area(n);
    rt_string* s = new_descriptor();
    s->characters = low_area.base + low_area.used;
    s->length = static_cast<int32_t>(n);
    s->in_low_area = 1;
    // Low strings get no spare bytes after them.
    low_area.used += static_cast<int32_t>(n);
    append_to_list(low_list, s);
    if (temporary)
        register_temporary(s);
    else
        attach_low_descriptor(s, error_low_descriptor);
    return s;
}

rt_string* temporary_text(std::string_view text) {
    // For empty text nothing is copied, since its data pointer may be null.
    rt_string* s = string_new(static_cast<int32_t>(text.size()), 1);
    if (!text.empty()) std::memcpy(s->characters, text.data(), text.size());
    return s;
}

rt_string* string_from_text(const char* text) {
    // Null text gives an empty external string.
    return new_external(text, text ? static_cast<int32_t>(std::strlen(text)) : 0);
}

rt_string* string_from_bytes(const void* bytes, int32_t length) {
    return new_external(bytes, length);
}

rt_string* string_wrap_fixed(void* storage, int32_t length, int32_t temporary) {
    rt_string* s = new_descriptor();
    s->characters = static_cast<uint8_t*>(storage);
    s->length = std::max(length, 0);
    s->fixed = 1;
    if (temporary) {
        register_temporary(s);
        return s;
    }
    // Only storage strictly inside the default data segment gets a low descriptor.
    const auto p = reinterpret_cast<std::uintptr_t>(storage);
    const auto segment = reinterpret_cast<std::uintptr_t>(default_data_segment());
    if (p > segment && p < segment + segment_size)
        attach_low_descriptor(s, error_fixed_low_descriptor);
    return s;
}

rt_string* string_make_temp(rt_string* s) {
    // A temp_index of 0 means not registered, so a registered string is not added twice.
    if (!s->temp_index) register_temporary(s);
    return s;
}

void string_free(rt_string* s) {
    if (!s) return;
    if (s->field_link && field_unbind_handler) field_unbind_handler(s);

    if (s->temp_index) {
        // Trailing dead slots are trimmed. The loop stops at slot 0 because the null sentinel
        // differs from dead_slot.
        temp_list.slots[s->temp_index] = dead_slot();
        while (temp_list.slots[temp_list.count - 1] == dead_slot()) --temp_list.count;
    }

    // For fixed and external strings only the descriptor is recycled; the caller's bytes are left
    // alone.
    if (s->fixed || s->external) {
        recycle_descriptor(s);
        return;
    }

    if (s->in_low_area) {
        low_list.slots[s->list_index] = dead_slot();
        // The low list gives back only its last slot, and the low area's used mark is not lowered
        // here.
        if (s->list_index == low_list.count - 1) --low_list.count;
    } else {
        // Trailing dead slots are trimmed and used is reset to the last live string's end plus
        // spare_bytes, capped at size. For a last string at offset 500 with length 20, used
        // becomes 552.
        main_list.slots[s->list_index] = dead_slot();
        while (main_list.count > 0 && main_list.slots[main_list.count - 1] == dead_slot())
            --main_list.count;
        if (main_list.count == 0) {
            main_heap.used = 0;
        } else {
            const rt_string* last = main_list.slots[main_list.count - 1];
            const int64_t end = last->characters - main_heap.start + last->length;
            main_heap.used = std::min(end + spare_bytes, main_heap.size);
        }
    }
    recycle_descriptor(s);
}

// The mark is the current temp_list count, for a later release_temporaries.
int32_t temp_mark() { return temp_list.count; }

int32_t release_temporaries(int32_t mark, int32_t value) {
    // Temporaries registered after mark are freed newest first, skipping dead and null slots.
    // value is passed back unchanged.
    mark = std::max(mark, 1);  // never below the sentinel
    while (temp_list.count > mark) {
        rt_string* s = temp_list.slots[--temp_list.count];
        if (s != dead_slot() && s != nullptr) string_free(s);
    }
    return value;
}

}  // namespace basic_runtime
