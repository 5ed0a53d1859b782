// sockets.h — TCP sockets for network connections: connecting with a time
// limit, listening, accepting without waiting, and the few queries the
// connection layer asks. Descriptors are non-blocking and close on exec, so
// the file layer's stream transfers (files.h) read and write them.
#pragma once

#include <cstdint>
#include <string>

namespace basic_runtime {

// A connected descriptor, or -1 when the host does not resolve, nobody
// listens or the connection is not made within time_limit_ms. Every address
// the host resolves to (IPv4 and IPv6) is tried in turn within the limit.
int socket_connect(const char* host, int32_t port, int32_t time_limit_ms);
// A listening descriptor on every local address (IPv6 and IPv4 when the
// system has both), or -1 (port in use, no permission). SO_REUSEADDR is set,
// so a port whose last connection is still closing can be listened on again.
int socket_listen(int32_t port);
// A client waiting at the listener, or -1 when none waits now.
int socket_accept(int listener);
// False once the other end has closed or the connection has failed.
bool socket_open_at_peer(int descriptor);
// Bytes received and not yet read (0 when unknown).
int64_t socket_bytes_waiting(int descriptor);
// The other end's address: four decimal numbers joined by "." for IPv4 (an
// IPv4-mapped IPv6 address included), the usual text form for IPv6, "" when
// unknown.
std::string socket_peer_address(int descriptor);
// A second descriptor for the same socket (-1 on failure).
int socket_duplicate(int descriptor);
void socket_close(int descriptor);

}  // namespace basic_runtime
