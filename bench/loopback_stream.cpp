// loopback_stream.cpp — speed of a network connection through the file
// statements beside a plain socket pair.
//
// In one run, over loopback: transfers of 64 KB, each written with one
// PRINT # on a client connection and read back on the accepted one with
// INPUT$ until all 64 KB are there; beside it the same transfers with one
// send and recv calls until all arrived on a plain TCP connection. Times are
// the thread's CPU time, system time included, best of five rounds taken in
// turn. Printed: "loopback_stream: <bytes/s>", "plain_socket: <bytes/s>"
// and "loopback_stream_ratio" = runtime rate / plain rate.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "bench_rate.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/io/file_statements.h"
#include "runtime/runtime.h"

using namespace basic_runtime;

namespace {

constexpr int32_t transfer_size = 65536;
constexpr int transfers_per_round = 256;

double thread_seconds(const std::function<void()>& work) {
    const double start = thread_cpu_seconds();
    work();
    return thread_cpu_seconds() - start;
}

// A plain connected pair over loopback: {client, accepted}.
bool plain_pair(int& client, int& accepted) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        return false;
    client = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    accepted = accept(listener, nullptr, nullptr);
    close(listener);
    return accepted >= 0;
}

int32_t free_port() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    close(s);
    return ntohs(a.sin_port);
}

}  // namespace

void basic_runtime::main_routine() {}

int main() {
    init_string_storage();
    init_low_string_area();
    init_file_statements();

    const std::string port = std::to_string(free_port());
    const int32_t listener = open_host(temporary_text("TCP/IP:" + port));
    const int32_t client = open_client(temporary_text("TCP/IP:" + port + ":127.0.0.1"));
    int32_t server = 0;
    for (int i = 0; i < 1000 && server == 0; ++i) {
        server = accept_connection(listener);
        if (server == 0) usleep(1000);
    }
    int plain_client = -1, plain_server = -1;
    if (listener == 0 || client == 0 || server == 0 || !plain_pair(plain_client, plain_server)) {
        std::fprintf(stderr, "loopback_stream: no loopback connection\n");
        return 1;
    }

    const std::string block(transfer_size, 'x');
    rt_string* text = string_assign(string_new(0, 0), temporary_text(block));
    bool intact = true;
    const auto ours = [&] {
        for (int t = 0; t < transfers_per_round; ++t) {
            file_print(client, text, 0);
            int32_t got = 0;
            while (got < transfer_size && intact) {
                rt_string* part = input_chars(transfer_size - got, server, 1);
                if (part->length == 0) intact = false;
                got += part->length;
                string_free(part);
            }
        }
    };
    std::string buffer(transfer_size, '\0');
    const auto plain = [&] {
        for (int t = 0; t < transfers_per_round; ++t) {
            for (int32_t sent = 0; sent < transfer_size;) {
                const ssize_t n = send(plain_client, block.data() + sent,
                                       static_cast<size_t>(transfer_size - sent), 0);
                if (n <= 0) return;
                sent += static_cast<int32_t>(n);
            }
            for (int32_t got = 0; got < transfer_size;) {
                const ssize_t n = recv(plain_server, buffer.data() + got,
                                       static_cast<size_t>(transfer_size - got), 0);
                if (n <= 0) return;
                got += static_cast<int32_t>(n);
            }
        }
    };
    double best_ours = 1e30, best_plain = 1e30;
    for (int round = 0; round < 5; ++round) {
        best_ours = std::min(best_ours, thread_seconds(ours));
        best_plain = std::min(best_plain, thread_seconds(plain));
    }
    if (!intact) {
        std::fprintf(stderr, "loopback_stream: the connection ended early\n");
        return 1;
    }
    const double bytes = static_cast<double>(transfer_size) * transfers_per_round;
    std::printf("loopback_stream: %.4g bytes/s\n", bytes / best_ours);
    std::printf("plain_socket: %.4g bytes/s\n", bytes / best_plain);
    std::printf("loopback_stream_ratio: %.3f\n", best_plain / best_ours);
    file_close_all();
    close(plain_client);
    close(plain_server);
    return 0;
}
