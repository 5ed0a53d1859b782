// sockets_posix.cpp — TCP sockets through getaddrinfo, non-blocking connect
// with poll, and accept4.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "runtime/platform/sockets.h"

namespace basic_runtime {

namespace {

using std::chrono::steady_clock;

// Waits until the connect in progress ends or the deadline passes.
bool connect_finished(int descriptor, steady_clock::time_point deadline) {
    // Loops only to restart a poll interrupted by a signal; each pass recomputes the milliseconds
    // left, so a restarted wait never runs past the deadline.
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now())
                .count();
        if (left <= 0) return false;
        pollfd p{descriptor, POLLOUT, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        int error = 0;
        socklen_t size = sizeof error;
        // Writability alone does not mean success, because a refused or unreachable connect also
        // wakes poll; SO_ERROR holds the connect's outcome, 0 only when the connection was made.
        return getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
}

// Returns a connected non-blocking descriptor for one resolved address, or -1 with nothing left
// open.
int connect_to(const addrinfo& address, steady_clock::time_point deadline) {
    const int descriptor = ::socket(
        address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (descriptor < 0) return -1;
    // A connect that succeeds at once is taken without looking at the deadline; any errno other
    // than EINPROGRESS is a plain failure.
    if (::connect(descriptor, address.ai_addr, address.ai_addrlen) == 0 ||
        (errno == EINPROGRESS && connect_finished(descriptor, deadline)))
        return descriptor;
    ::close(descriptor);
    return -1;
}

// Returns a non-blocking listening descriptor bound to every local address of the family, or -1;
// port 0 lets the system choose the port.
int listen_on(int family, int32_t port) {
    const int descriptor = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return -1;
    const int on = 1, off = 0;
    setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage storage{};
    socklen_t size = 0;
    if (family == AF_INET6) {
        // Both families on one socket where the system allows it.
        setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        auto& a = reinterpret_cast<sockaddr_in6&>(storage);
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_any;
        a.sin6_port = htons(static_cast<uint16_t>(port));
        size = sizeof a;
    } else {
        auto& a = reinterpret_cast<sockaddr_in&>(storage);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(static_cast<uint16_t>(port));
        size = sizeof a;
    }
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&storage), size) == 0 &&
        ::listen(descriptor, SOMAXCONN) == 0)
        return descriptor;
    ::close(descriptor);
    return -1;
}

}  // namespace

// Tries each address the host resolves to, in getaddrinfo's order, until one connects; all
// attempts share one deadline, so the time limit covers the whole call, not each address.
int socket_connect(const char* host, int32_t port, int32_t time_limit_ms) {
    if (port < 0 || port > 65535) return -1;
    // A time limit of zero or less puts the deadline in the past, so the loop below breaks before
    // any attempt and -1 comes back.
    const auto deadline = steady_clock::now() + std::chrono::milliseconds(time_limit_ms);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    char service[16];
    std::snprintf(service, sizeof service, "%d", static_cast<int>(port));
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, service, &hints, &found) != 0) return -1;
    int descriptor = -1;
    for (const addrinfo* a = found; a && descriptor < 0; a = a->ai_next) {
        if (steady_clock::now() >= deadline) break;
        descriptor = connect_to(*a, deadline);
    }
    ::freeaddrinfo(found);
    return descriptor;
}

int socket_listen(int32_t port) {
    if (port < 0 || port > 65535) return -1;
    const int both = listen_on(AF_INET6, port);
    if (both >= 0) return both;
    // No IPv6 here, or it is in use: IPv4 alone (an in-use port fails again).
    return listen_on(AF_INET, port);
}

// Restarts only when a signal interrupted the call; otherwise returns the new connection,
// non-blocking and close-on-exec, or -1 with errno set, EAGAIN when nothing waits since the
// listener is non-blocking.
int socket_accept(int listener) {
    for (;;) {
        const int descriptor = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor >= 0 || errno != EINTR) return descriptor;
    }
}

// True while the peer has not closed its side, found without waiting: a zero-timeout poll, then a
// one-byte peek that leaves the data in place.
bool socket_open_at_peer(int descriptor) {
    pollfd p{descriptor, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0) return false;
    if (p.revents & (POLLERR | POLLNVAL)) return false;
    if (!(p.revents & (POLLIN | POLLHUP))) return true;
    char byte = 0;
    const ssize_t n = ::recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) return true;
    // A peek of 0 bytes is an orderly shutdown by the peer; a would-block or interrupted peek
    // means the connection is still open, any other error that it is not.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

int64_t socket_bytes_waiting(int descriptor) {
    int waiting = 0;
    if (::ioctl(descriptor, FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

std::string socket_peer_address(int descriptor) {
    sockaddr_storage storage{};
    socklen_t size = sizeof storage;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr*>(&storage), &size) != 0) return "";
    const uint8_t* bytes = nullptr;
    if (storage.ss_family == AF_INET) {
        bytes = reinterpret_cast<const uint8_t*>(
            &reinterpret_cast<const sockaddr_in&>(storage).sin_addr);
    } else if (storage.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(storage).sin6_addr;
        if (!IN6_IS_ADDR_V4MAPPED(&a)) {
            char text[INET6_ADDRSTRLEN] = {};
            return ::inet_ntop(AF_INET6, &a, text, sizeof text) ? text : "";
        }
        bytes = reinterpret_cast<const uint8_t*>(&a) + 12;
    } else {
        return "";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
    return text;
}

// The copy gets the lowest free descriptor number, with close-on-exec set; -1 on failure.
int socket_duplicate(int descriptor) { return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0); }

void socket_close(int descriptor) {
    if (descriptor >= 0) ::close(descriptor);
}

}  // namespace basic_runtime
