// network.h — TCP connections by descriptor: clients, listeners, accepting,
// a connection's address and state, and the machine's address as seen from
// outside. Handles are negative numbers; the file statements (files.h) read,
// write and close them as file numbers.
#pragma once

#include <cstdint>

#include "runtime/api/types.h"

namespace basic_runtime {

// A client connection to "TCP/IP:" port ":" host: its handle, or 0 when no
// connection was made (host unknown, nobody listening, no answer in 5 s).
// Frees a temporary argument; error 5 for another descriptor.
int32_t open_client(rt_string* descriptor);
// A listener on "TCP/IP:" port: its handle, or 0 when the port cannot be
// listened on (in use, no permission). Frees a temporary argument; error 5
// for another descriptor.
int32_t open_host(rt_string* descriptor);
// The next client waiting at a listener, without waiting: its handle, or 0
// when none waits. Error 258 when the handle is not a listener.
int32_t accept_connection(int32_t listener);
// "TCP/IP:" port ":" then the host a client was opened with, the address an
// accepted client came from, or a listener's external address ("127.0.0.1"
// when there is none). Error 52 for an unknown handle.
rt_string* connection_address(int32_t handle);
// -1 for a listener and for a connection whose other end has not closed,
// else 0. Error 52 for an unknown handle.
int32_t connection_connected(int32_t handle);
// Releases the records and the socket of handle ~index; what CLOSE does
// after the file statements' own part (nothing for an unknown index).
void close_special_handle(int32_t index);
// The machine's address as a web server given by the environment variable
// BASIC_RUNTIME_ADDRESS_HOST ("host" or "host:port", port 80 by default)
// sees it, or "" (at once when the variable is not set; otherwise once the
// server has answered or closed, after at most 5 s of waiting).
rt_string* external_address_lookup();

}  // namespace basic_runtime
