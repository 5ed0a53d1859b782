// string_internal.h — state and helpers shared by the string engine's sources.
//
// Three stores hold characters: the main heap (bump-allocated, compacted and
// grown), the low string area inside the default data segment (compacted,
// never grown) and caller storage (fixed and external strings). Each of the
// two engine stores keeps an index list of its descriptors in address order,
// which compaction relies on. Temporaries are also registered in temp_list.
#pragma once

#include <cstdint>

#include "runtime/api/strings.h"
#include "runtime/frame/error_codes.h"

namespace basic_runtime {

namespace strings_internal {

// Marker of a dead slot in the string lists and in temp_list. Slot 0 of
// temp_list holds null as a sentinel, which must differ from a dead slot.
inline rt_string* dead_slot() { return reinterpret_cast<rt_string*>(~std::uintptr_t{0}); }

// An index list: `slots` has capacity + 1 entries; the list is compacted (and
// doubled when still half full) once count exceeds capacity.
struct string_list {
    rt_string** slots;
    int32_t count;
    int32_t capacity;
};

struct main_heap_state {
    uint8_t* start;
    int64_t size;
    int64_t used;  // offset of the next free byte
};

// Offsets are from the segment start: strings grow up from `used`,
// low descriptors grow down from `top`.
struct low_area_state {
    uint8_t* base;
    int32_t top;
    int32_t used;
};

// How often each kind of compaction ran since the stores were initialised.
struct compaction_counts {
    int64_t main_heap;
    int64_t low_area;
    int64_t main_list;
    int64_t low_list;
};

constexpr int32_t low_area_bottom = 256;
constexpr int32_t spare_bytes = 32;  // reserved after each new main-heap string

extern string_list main_list;
extern string_list low_list;
extern string_list temp_list;
extern main_heap_state main_heap;
extern low_area_state low_area;
extern compaction_counts compactions;

// Temporary, engine-owned and in the main heap: built-ins may change it in place.
inline bool plain_temporary(const rt_string* s) {
    return s->temporary && !s->fixed && !s->external && !s->in_low_area;
}

inline void free_if_temporary(rt_string* s) {
    if (s->temporary) string_free(s);
}

inline rt_string* empty_temporary() { return string_new(0, 1); }

// Descriptor pool.
rt_string* new_descriptor();
void recycle_descriptor(rt_string* s);

void register_temporary(rt_string* s);
// Appends s to a main or low list, compacting the list first when it is full.
void append_to_list(string_list& list, rt_string* s);
// Packs the main heap (growing it when less than half would be free) so that
// `need` more bytes fit.
void compact_main_heap(int64_t need);
// Packs the low area from its bottom; critical error 513 when `need` bytes
// still do not fit below the top.
void compact_low_area(int64_t need);
// Rewrites s's {length, offset} words in the default data segment.
void write_low_descriptor(rt_string* s);

// Raises a critical error; does not return.
[[noreturn]] void out_of_memory(error_code number);

}  // namespace strings_internal

}  // namespace basic_runtime
