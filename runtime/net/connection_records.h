// connection_records.h — the records behind connection handles: three
// object lists linked by pointers. A handle is the bitwise complement of its
// special-handle record's index, so handles are negative (the first is -2)
// and never collide with file numbers.
#pragma once

#include <cstdint>

#include "runtime/core/object_list.h"
#include "runtime/net/transport.h"

namespace basic_runtime {

enum special_handle_kind : uint8_t { special_stream = 1, special_listener = 2 };
enum connection_kind : uint8_t {
    connection_outgoing = 1,
    connection_listener = 2,
    connection_accepted = 3,
};

struct connection_record {
    uint8_t active;  // 1 while the transport object is held
    uint8_t kind;    // connection_kind
    transport_object* transport;
    int32_t port;
};

struct stream_record {
    // The file layer's entry that reads and writes the stream, plus 1 (0:
    // none yet); the file statements make it on first use.
    int32_t file_entry;
    int32_t unused[2];
    uint8_t stream_kind;  // 1: network connection
    connection_record* connection;
};

struct special_handle_record {
    uint8_t kind;  // special_handle_kind
    void* target;  // stream_record (stream) or connection_record (listener)
};

// The three lists (program thread only), made on first use.
struct network_state {
    object_list* special_handles = nullptr;
    object_list* streams = nullptr;
    object_list* connections = nullptr;
};
extern network_state network;

// Makes the lists when they are not there yet; false when out of memory.
bool network_lists_ready();

// The record behind a handle (negative), or null.
special_handle_record* special_handle_of(int32_t handle);
// The stream behind a handle, or null for a listener or an unknown handle.
stream_record* connection_stream_of(int32_t handle);

// New records for a connection or a listener over the transport object; the
// handle, or 0 (the object released) when out of memory.
int32_t add_stream_handle(transport_object* transport, uint8_t kind, int32_t port);
int32_t add_listener_handle(transport_object* transport, int32_t port);

// Every live handle, for closing them all (ascending order).
int32_t highest_special_index();

// Tests: every connection closed and the lists emptied.
void reset_network();

}  // namespace basic_runtime
