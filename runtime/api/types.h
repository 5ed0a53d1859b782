// types.h — the types the public headers share: strings, lock records and the
// switch of event sources.
#pragma once

#include <cstdint>

namespace basic_runtime {

// A string value. The runtime owns its characters unless `fixed` or
// `external` says otherwise; compiled code passes and keeps pointers to it.
struct rt_string {
    uint8_t* characters;  // first byte of the text, no terminator
    int32_t length;
    uint8_t in_low_area;  // characters live in the low string area
    uint8_t temporary;
    uint8_t fixed;            // fixed-length: storage belongs to the caller
    uint8_t external;         // characters belong to someone else
    uint8_t* low_descriptor;  // {length, offset} words in the default data segment, or null
    uint16_t low_descriptor_offset;
    int32_t list_index;  // slot in the main or low string list
    int32_t temp_index;  // slot in the temporary list, 0 = not registered
    void* field_link;    // FIELD binding, or null
};

// A record of the lock pool: its 64-bit id changes on every reuse, so a
// holder of a stale id can tell that what it guarded is gone.
struct lock_record {
    int64_t id;     // 0 = free
    int32_t type;   // a lock_kind
    void* pointer;  // the guarded block
};

// What a lock record guards. A compiled routine guards its variables'
// memory blocks with a scope lock.
enum lock_kind : int32_t {
    lock_guards_nothing = 0,
    lock_owns_area = 1,  // the area at `pointer`, freed with the record
    lock_guards_image = 2,
    lock_guards_scope = 3,
};

// How a statement switches an event source (key, device, timer): ON, OFF,
// STOP, and for a timer slot the release of the slot.
enum event_action : int32_t { event_on = 1, event_off = 2, event_stop = 3, event_free = 4 };

}  // namespace basic_runtime
