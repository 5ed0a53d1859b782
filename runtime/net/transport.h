// transport.h — the four operations connections are built on, over the
// platform's TCP sockets. A build configured with
// BASIC_RUNTIME_SOCKET_TRANSPORT=OFF has no transport: every operation
// answers 0, so every open and accept gives no connection.
#pragma once

#include <cstdint>
#include <string>

namespace basic_runtime {

// One socket: a listener, or a connection with the host text a client was
// opened with ("" for an accepted one).
struct transport_object {
    int descriptor;
    std::string host;
};

// How long net_connect waits for a connection to be made.
constexpr int32_t connect_time_limit_ms = 5000;

// A listener on the port, or null.
transport_object* net_listen(int32_t port);
// A connection to host:port within connect_time_limit_ms, or null.
transport_object* net_connect(const std::string& host, int32_t port);
// A client waiting at the listener, or null when none waits now.
transport_object* net_accept(transport_object* listener);
// 1 while the other end has not closed, else 0.
int32_t net_connected(transport_object* connection);
// Closes the socket and frees the object.
void net_release(transport_object* object);

}  // namespace basic_runtime
