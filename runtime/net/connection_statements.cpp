// connection_statements.cpp — opening clients and listeners, accepting, and
// a connection's address and state.
#include <string>

#include "runtime/api/network.h"
#include "runtime/core/strings/string_internal.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "runtime/net/connection_descriptors.h"
#include "runtime/net/connection_records.h"
#include "runtime/platform/sockets.h"

namespace basic_runtime {

using strings_internal::empty_temporary;
using strings_internal::free_if_temporary;

namespace {

// The descriptor read from a string argument (freed when temporary); error
// 5 when it is not one.
bool descriptor_argument(rt_string* text, bool client, connection_descriptor& out) {
    // The text is parsed before the argument is freed. Parse failure raises error 5 (illegal
    // function call).
    const bool ok = parse_connection_descriptor(text_of_string(text), client, out);
    free_if_temporary(text);
    if (!ok) raise_error(error_code::illegal_function_call);
    return ok;
}

}  // namespace

namespace {

// A client (with a host) or a listener by its descriptor: the handle, or 0.
int32_t open_by_descriptor(rt_string* descriptor, bool client) {
    // With an error already pending, the argument is still freed so that a temporary is not left
    // behind, and nothing is opened.
    if (error_pending()) {
        free_if_temporary(descriptor);
        return 0;
    }
    connection_descriptor d;
    if (!descriptor_argument(descriptor, client, d)) return 0;
    // A listener uses only the port. An out-of-range port reaches net_listen as -1.
    if (!client) {
        transport_object* listener = net_listen(d.port);
        return listener ? add_listener_handle(listener, d.port) : 0;
    }
    transport_object* transport = net_connect(d.host, d.port);
    // A failed connect gives handle 0 without raising an error.
    return transport ? add_stream_handle(transport, connection_outgoing, d.port) : 0;
}

}  // namespace

int32_t open_client(rt_string* descriptor) { return open_by_descriptor(descriptor, true); }

int32_t open_host(rt_string* descriptor) { return open_by_descriptor(descriptor, false); }

int32_t accept_connection(int32_t listener) {
    if (error_pending()) return 0;
    special_handle_record* special = special_handle_of(listener);
    // A stream handle or an unknown handle raises invalid_handle. A 0 result with no error means
    // no client is waiting now.
    if (!special || special->kind != special_listener) {
        raise_error(error_code::invalid_handle);
        return 0;
    }
    auto* c = static_cast<connection_record*>(special->target);
    transport_object* transport = net_accept(c->transport);
    // An accepted connection records its listener's port.
    return transport ? add_stream_handle(transport, connection_accepted, c->port) : 0;
}

rt_string* connection_address(int32_t handle) {
    if (error_pending()) return empty_temporary();
    special_handle_record* special = special_handle_of(handle);
    if (!special) {
        raise_error(error_code::bad_file_name_or_number);
        return empty_temporary();
    }
    // A listener's target is the connection itself; a stream reaches it through its record.
    const connection_record* c = special->kind == special_listener
                                     ? static_cast<connection_record*>(special->target)
                                     : static_cast<stream_record*>(special->target)->connection;
    // Port 80 gives "TCP/IP:80:", followed by the address.
    std::string text = "TCP/IP:" + std::to_string(c->port) + ":";
    if (c->kind == connection_listener) {
        rt_string* outside = external_address_lookup();
        const std::string address = text_of_string(outside);
        free_if_temporary(outside);
        text += address.empty() ? "127.0.0.1" : address;
    } else if (c->kind == connection_outgoing) {
        text += c->transport->host;
    } else {
        // An accepted connection has no host text, so the peer's address is asked of the socket.
        text += socket_peer_address(c->transport->descriptor);
    }
    return temporary_text(text);
}

int32_t connection_connected(int32_t handle) {
    if (error_pending()) return 0;
    special_handle_record* special = special_handle_of(handle);
    if (!special) {
        raise_error(error_code::bad_file_name_or_number);
        return 0;
    }
    // A listener always reports -1 (true).
    if (special->kind == special_listener) return -1;
    const connection_record* c = static_cast<stream_record*>(special->target)->connection;
    // An inactive connection reports 0 without asking the transport.
    return c->active && net_connected(c->transport) ? -1 : 0;
}

}  // namespace basic_runtime
