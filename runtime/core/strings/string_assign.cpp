// string_assign.cpp — assignment (stealing a temporary's characters, copying
// in place, growing in place or relocating) and swapping.
#include <algorithm>
#include <cstring>

#include "runtime/api/strings.h"
#include "runtime/core/strings/string_internal.h"
#include "runtime/core/strings/string_store.h"

namespace basic_runtime {

using namespace strings_internal;

namespace {

// The store a non-fixed, engine-owned string lives in, seen uniformly.
struct store_view {
    string_list& list;
    uint8_t* start;
    int64_t end;  // offset where the store's room ends
    int64_t used;

    explicit store_view(const rt_string* s)
        : list(s->in_low_area ? low_list : main_list),
          start(s->in_low_area ? low_area.base : main_heap.start),
          end(s->in_low_area ? low_area.top : main_heap.size),
          used(s->in_low_area ? low_area.used : main_heap.used) {}
};

void set_used(const rt_string* s, int64_t used) {
    if (s->in_low_area)
        low_area.used = static_cast<int32_t>(used);
    else
        main_heap.used = used;
}

void copy_into(rt_string* dest, const rt_string* src) {
    std::memmove(dest->characters, src->characters, static_cast<std::size_t>(src->length));
    dest->length = src->length;
}

// Copies in place and makes dest's new end the store's used mark.
void copy_as_last(rt_string* dest, const rt_string* src, const store_view& store) {
    copy_into(dest, src);
    set_used(dest, dest->characters - store.start + dest->length);
}

// Moves dest to fresh room at the end of its store (compacting it if needed)
// and copies src there.
void relocate(rt_string* dest, const rt_string* src) {
    const int64_t n = src->length;
    {
        store_view store(dest);
        store.list.slots[dest->list_index] = dead_slot();
        if (store.used + n > store.end) {
            if (dest->in_low_area)
                compact_low_area(n);
            else
                compact_main_heap(n);
        }
    }
    store_view store(dest);  // compaction may have moved or grown the store
    append_to_list(store.list, dest);
    dest->characters = store.start + store.used;
    set_used(dest, store.used + n);
    copy_into(dest, src);
}

// dest is shorter than src: make room in dest's own store.
void grow(rt_string* dest, rt_string* src) {
    store_view store(dest);
    const int64_t n = src->length;
    const int32_t index = dest->list_index;
    const auto fits_before_end = [&] { return dest->characters - store.start + n <= store.end; };

    if (index == store.list.count - 1) {
        if (fits_before_end())
            copy_as_last(dest, src, store);
        else
            relocate(dest, src);
        return;
    }

    // The next live string bounds the room after dest.
    for (int32_t i = index + 1; i < store.list.count; ++i) {
        const rt_string* next = store.list.slots[i];
        if (next == dead_slot() || (next == src && src->temporary)) continue;
        if (next->characters >= dest->characters + n)
            copy_into(dest, src);
        else
            relocate(dest, src);
        return;
    }

    // Only dead slots follow: dest becomes the last string of its store.
    store.list.count = index + 1;
    if (fits_before_end())
        copy_as_last(dest, src, store);
    else
        relocate(dest, src);
}

}  // namespace

rt_string* string_assign(rt_string* dest, rt_string* src) {
    if (error_pending() || dest == src) return dest;

    if (dest->fixed) {
        const int32_t n = std::min(dest->length, src->length);
        std::memmove(dest->characters, src->characters, static_cast<std::size_t>(n));
        std::memset(dest->characters + n, ' ', static_cast<std::size_t>(dest->length - n));
    } else if (src->temporary && !src->fixed && !src->external &&
               src->in_low_area == dest->in_low_area) {
        // Take over the temporary's characters and its list slot.
        string_list& list = dest->in_low_area ? low_list : main_list;
        list.slots[dest->list_index] = dead_slot();
        list.slots[src->list_index] = dest;
        dest->list_index = src->list_index;
        temp_list.slots[src->temp_index] = dead_slot();
        if (src->temp_index == temp_list.count - 1) --temp_list.count;
        dest->characters = src->characters;
        dest->length = src->length;
        recycle_descriptor(src);
        if (dest->low_descriptor) write_low_descriptor(dest);
        return dest;
    } else if (src->length <= dest->length) {
        copy_into(dest, src);
    } else {
        grow(dest, src);
    }

    if (src->temporary) string_free(src);
    if (dest->low_descriptor) write_low_descriptor(dest);
    return dest;
}

void string_swap(rt_string* a, rt_string* b) {
    if (error_pending() || a == b) return;
    rt_string* copy = string_new(a->length, 0);
    std::memcpy(copy->characters, a->characters, static_cast<std::size_t>(a->length));
    string_assign(a, b);
    string_assign(b, copy);
    string_free(copy);
}

}  // namespace basic_runtime
