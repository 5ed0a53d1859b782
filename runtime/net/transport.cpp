// transport.cpp — the four transport operations over the platform's sockets,
// or none at all in a build without the transport.
#include "runtime/net/transport.h"

#include "runtime/platform/sockets.h"

namespace basic_runtime {

#ifdef BASIC_RUNTIME_NO_SOCKET_TRANSPORT

// Every operation gives null or 0, so opens and accepts give handle 0 without an error.
transport_object* net_listen(int32_t) { return nullptr; }
transport_object* net_connect(const std::string&, int32_t) { return nullptr; }
transport_object* net_accept(transport_object*) { return nullptr; }
int32_t net_connected(transport_object*) { return 0; }

#else

namespace {

transport_object* object_of(int descriptor, std::string host) {
    // A negative descriptor means the socket call failed. The object owns the descriptor until
    // net_release.
    if (descriptor < 0) return nullptr;
    return new transport_object{descriptor, std::move(host)};
}

}  // namespace

transport_object* net_listen(int32_t port) { return object_of(socket_listen(port), ""); }

transport_object* net_connect(const std::string& host, int32_t port) {
    // The host text is kept for connection_address to report.
    return object_of(socket_connect(host.c_str(), port, connect_time_limit_ms), host);
}

transport_object* net_accept(transport_object* listener) {
    return listener ? object_of(socket_accept(listener->descriptor), "") : nullptr;
}

int32_t net_connected(transport_object* connection) {
    // Answers 1, not BASIC's -1; connection_connected converts it.
    return connection && socket_open_at_peer(connection->descriptor) ? 1 : 0;
}

#endif

void net_release(transport_object* object) {
    // A null object is ignored. The socket is closed before the object is freed.
    if (!object) return;
    socket_close(object->descriptor);
    delete object;
}

}  // namespace basic_runtime
