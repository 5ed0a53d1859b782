// connection_records.cpp — the records of connections and listeners.
#include "runtime/net/connection_records.h"

#include "runtime/api/network.h"

namespace basic_runtime {

// All three lists start null and are made by network_lists_ready on first use.
network_state network;

bool network_lists_ready() {
    // Each list is made only when missing, so if one fails, the lists already made are kept and a
    // later call tries again.
    if (!network.special_handles) network.special_handles = new_list(sizeof(special_handle_record));
    if (!network.streams) network.streams = new_list(sizeof(stream_record));
    if (!network.connections) network.connections = new_list(sizeof(connection_record));
    return network.special_handles && network.streams && network.connections;
}

special_handle_record* special_handle_of(int32_t handle) {
    if (handle >= 0 || !network.special_handles) return nullptr;
    // File numbers are never negative, so they find nothing here. The complement turns a handle
    // back into an index: -2 gives 1.
    return static_cast<special_handle_record*>(list_get(network.special_handles, ~handle));
}

stream_record* connection_stream_of(int32_t handle) {
    special_handle_record* special = special_handle_of(handle);
    // A listener's target is a connection_record, not a stream, so the kind is checked before the
    // cast.
    if (!special || special->kind != special_stream) return nullptr;
    return static_cast<stream_record*>(special->target);
}

namespace {

connection_record* add_connection(transport_object* transport, uint8_t kind, int32_t port) {
    const int32_t h = list_add(network.connections);
    auto* c = static_cast<connection_record*>(list_get(network.connections, h));
    // The new record is marked active, holding the transport.
    if (c) *c = {1, kind, transport, port};
    return c;
}

int32_t add_special(uint8_t kind, void* target) {
    const int32_t index = list_add(network.special_handles);
    auto* s = static_cast<special_handle_record*>(list_get(network.special_handles, index));
    if (!s) return 0;
    *s = {kind, target};
    return ~index;
}

}  // namespace

// Builds the stream, then its connection, then the special handle. Each failure removes what was
// made before it, and the transport is always released on failure, so the caller never owns it
// after a 0.
int32_t add_stream_handle(transport_object* transport, uint8_t kind, int32_t port) {
    if (network_lists_ready()) {
        const int32_t h = list_add(network.streams);
        auto* stream = static_cast<stream_record*>(list_get(network.streams, h));
        if (stream) {
            if (connection_record* c = add_connection(transport, kind, port)) {
                *stream = {0, {0, 0}, 1, c};
                if (const int32_t handle = add_special(special_stream, stream)) return handle;
                list_remove(network.connections, list_handle_of(network.connections, c));
            }
            list_remove(network.streams, h);
        }
    }
    net_release(transport);
    return 0;
}

// A listener has no stream record: its special handle points straight at the connection.
int32_t add_listener_handle(transport_object* transport, int32_t port) {
    if (network_lists_ready()) {
        if (connection_record* c = add_connection(transport, connection_listener, port)) {
            if (const int32_t handle = add_special(special_listener, c)) return handle;
            list_remove(network.connections, list_handle_of(network.connections, c));
        }
    }
    net_release(transport);
    return 0;
}

// Takes a list index, not a handle; callers holding a handle pass ~handle.
void close_special_handle(int32_t index) {
    if (!network.special_handles) return;
    auto* special = static_cast<special_handle_record*>(list_get(network.special_handles, index));
    if (!special) return;
    if (special->kind == special_listener) {
        auto* c = static_cast<connection_record*>(special->target);
        if (c->active) net_release(c->transport);
        list_remove(network.connections, list_handle_of(network.connections, c));
    } else {
        auto* stream = static_cast<stream_record*>(special->target);
        // A stream's connection is released and removed only while it is active.
        if (connection_record* c = stream->connection; c && c->active) {
            net_release(c->transport);
            list_remove(network.connections, list_handle_of(network.connections, c));
        }
        list_remove(network.streams, list_handle_of(network.streams, stream));
    }
    // The special record is removed last, since its target pointer is read above.
    list_remove(network.special_handles, index);
}

int32_t highest_special_index() {
    return network.special_handles ? network.special_handles->highest_handle.load() : 0;
}

void reset_network() {
    // The bound is read again on each pass, and indexes run from 1 upward, which matches the first
    // handle, -2.
    for (int32_t index = 1; index <= highest_special_index(); ++index) close_special_handle(index);
}

}  // namespace basic_runtime
