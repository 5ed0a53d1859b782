// Network connections over loopback: descriptors, opening, accepting, the
// address texts, and lines both ways through the file statements.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>

#include "io/file_fixture.h"
#include "runtime/api/network.h"
#include "runtime/net/connection_descriptors.h"
#include "runtime/net/dotted_address.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/process.h"

using namespace basic_runtime;

namespace {

// A loopback port nobody listens on at the moment of asking.
int32_t free_port() {
    // Value-initialising a leaves sin_port zero, so bind lets the system choose a free loopback
    // port, and getsockname writes that choice back into a. Closing the socket releases the port
    // again.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    close(s);
    return ntohs(a.sin_port);
}

std::string port_text(int32_t port) { return std::to_string(port); }

}  // namespace

// Each case parses one descriptor text as a client or as a listener. For texts that fail to parse,
// only the return value is checked, and the fields of d are left unexamined.
TEST(ConnectionDescriptors, FieldsKindAndPort) {
    // client chooses the rule for the host field: a client must have exactly one, and a listener
    // must have none.
    struct descriptor_case {
        const char* text;
        bool client;
        bool valid;
        int32_t port;
        const char* host;
    } cases[] = {
        {"TCP/IP:80:example.org", true, true, 80, "example.org"},
        {"tcp/ip:80:example.org", true, true, 80, "example.org"},  // kind in any case
        {"TCP/IP:80", true, false, 0, ""},                         // a client needs a host
        {"TCP/IP:80:a:b", true, false, 0, ""},
        {"TCP/IP:8080", false, true, 8080, ""},
        {"TCP/IP:8080:host", false, false, 0, ""},  // a host has no host field
        {"UDP:80", false, false, 0, ""},
        {"TCP/IP", false, false, 0, ""},
        {"TCP/IP: 81x", false, true, 81, ""},  // the port as VAL reads it
        {"TCP/IP::", true, true, 0, ""},       // empty fields are kept
    };
    for (const descriptor_case& c : cases) {
        connection_descriptor d;
        EXPECT_EQ(parse_connection_descriptor(c.text, c.client, d), c.valid) << c.text;
        if (!c.valid) continue;
        EXPECT_EQ(d.port, c.port) << c.text;
        EXPECT_EQ(d.host, c.host) << c.text;
    }
}

TEST(DottedAddress, FoundInAReply) {
    EXPECT_EQ(dotted_address_in("HTTP/1.1 200 OK\r\n\r\n203.0.113.7\n"), "203.0.113.7");
    EXPECT_EQ(dotted_address_in("HTTP/1.1 200 OK\r\n\r\n203.0.113"), "");  // not ended yet
    EXPECT_EQ(dotted_address_in("1.2.3.4.5 and 10.0.0.1."), "");
    EXPECT_EQ(dotted_address_in("x10.0.0.1<"), "10.0.0.1");
}

// SetUp gives every test a fresh port. listen() and connect() build "TCP/IP:<port>" and
// "TCP/IP:<port>:<host>" from it, so both ends of a test always meet on that port.
class Connections : public FileFixture {
  protected:
    void SetUp() override {
        FileFixture::SetUp();
        port_ = free_port();
    }
    // A handle from an open is negative when a connection exists and 0 when there is none, so the
    // tests check success with ASSERT_LT(h, 0).
    int32_t listen() { return open_host(temp_of("TCP/IP:" + port_text(port_))); }
    int32_t connect(const std::string& host = "127.0.0.1") {
        return open_client(temp_of("TCP/IP:" + port_text(port_) + ":" + host));
    }
    // The client waiting at the listener, polled for a bounded while.
    static int32_t accept_waiting(int32_t listener) {
        // accept_connection gives 0 while nobody waits. This loop retries 500 times with 10 ms
        // between tries, which waits about 5 seconds before giving up with 0.
        for (int i = 0; i < 500; ++i) {
            if (const int32_t h = accept_connection(listener)) return h;
            sleep_ms(10);
        }
        return 0;
    }
    void print_line(int32_t h, const std::string& text) {
        // file_print_new_line adds the line end that line_input on the other side waits for. The
        // long-input test expects that end to be "\r\n".
        file_print(h, temp_of(text), file_print_new_line);
    }
    int32_t port_ = 0;
};

// Tests that need a live connection: a build without the socket transport has
// none, and every open there gives no connection.
class LiveConnections : public Connections {
  protected:
    void SetUp() override {
        Connections::SetUp();
#ifdef BASIC_RUNTIME_NO_SOCKET_TRANSPORT
        // Skipping in SetUp stops the test body from running, so no live test reaches a transport
        // that is not built in.
        GTEST_SKIP() << "built without the socket transport";
#endif
    }
};

#ifdef BASIC_RUNTIME_NO_SOCKET_TRANSPORT
// Without the transport, a failed open is not an error: the handle is 0 and no error is pending.
TEST_F(Connections, WithoutTheTransportEveryOpenGivesNoConnection) {
    EXPECT_EQ(listen(), 0);
    EXPECT_EQ(connect(), 0);
    EXPECT_EQ(take_error(), 0u);
}
#endif

// These texts fail the same rules as the parse table: the client text lacks a host, and the
// listener text has one. The open returns 0 and error 5 is left pending.
TEST_F(Connections, BadDescriptorsRaiseIllegalFunctionCall) {
    EXPECT_EQ(open_client(temp_of("TCP/IP:80")), 0);
    EXPECT_EQ(take_error(), 5u);
    EXPECT_EQ(open_host(temp_of("TCP/IP:80:host")), 0);
    EXPECT_EQ(take_error(), 5u);
}

// A refused connect gives handle 0 but raises no error, so a program can test the handle itself.
TEST_F(Connections, NothingListeningGivesNoConnection) {
    EXPECT_EQ(connect(), 0);
    EXPECT_EQ(take_error(), 0u);
}

// A listener with nobody waiting reports connected (-1) and accepts 0 without any error.
TEST_F(LiveConnections, AcceptWithNobodyWaitingGivesZero) {
    const int32_t listener = listen();
    ASSERT_LT(listener, 0);
    EXPECT_EQ(accept_connection(listener), 0);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(connection_connected(listener), -1);
    file_close(listener);
}

// Both a negative handle that is not open and a positive file number are rejected with the same
// error, because neither is a listener.
TEST_F(Connections, AcceptOnANonListenerIsAnInvalidHandle) {
    EXPECT_EQ(accept_connection(-2), 0);
    EXPECT_EQ(take_error(), 258u);
    EXPECT_EQ(accept_connection(5), 0);
    EXPECT_EQ(take_error(), 258u);
}

// The second listen on the same port gives 0 and no error. After file_close releases the port, a
// third listen succeeds again.
TEST_F(LiveConnections, APortInUseGivesNoListener) {
    const int32_t first = listen();
    ASSERT_LT(first, 0);
    EXPECT_EQ(listen(), 0);
    EXPECT_EQ(take_error(), 0u);
    file_close(first);
    // Once closed, the port can be listened on again.
    const int32_t again = listen();
    EXPECT_LT(again, 0);
    file_close(again);
}

// Error 52 is raised for the handle that was never opened and again for the client after
// file_close_all, so closing every file also invalidates connection handles.
TEST_F(LiveConnections, AddressTextsOfAllThreeKinds) {
    const int32_t listener = listen();
    ASSERT_LT(listener, 0);
    const int32_t client = connect();
    ASSERT_LT(client, 0);
    const int32_t accepted = accept_waiting(listener);
    ASSERT_LT(accepted, 0);
    const std::string prefix = "TCP/IP:" + port_text(port_) + ":";
    // No lookup host is set: a listener shows the loopback address.
    EXPECT_EQ(text_of(connection_address(listener)), prefix + "127.0.0.1");
    EXPECT_EQ(text_of(connection_address(client)), prefix + "127.0.0.1");
    EXPECT_EQ(text_of(connection_address(accepted)), prefix + "127.0.0.1");
    EXPECT_EQ(text_of(connection_address(-1000)), "");
    EXPECT_EQ(take_error(), 52u);
    EXPECT_EQ(connection_connected(-1000), 0);
    EXPECT_EQ(take_error(), 52u);
    file_close_all();
    EXPECT_EQ(text_of(connection_address(client)), "");
    EXPECT_EQ(take_error(), 52u);
}

// The client names "localhost" here, so a host name is resolved as well as a literal address.
TEST_F(LiveConnections, LinesBothWaysThroughTheFileStatements) {
    const int32_t listener = listen();
    ASSERT_LT(listener, 0);
    const int32_t client = connect("localhost");
    ASSERT_LT(client, 0);
    const int32_t server = accept_waiting(listener);
    ASSERT_LT(server, 0);
    EXPECT_EQ(connection_connected(client), -1);
    EXPECT_EQ(connection_connected(server), -1);

    print_line(client, "HELLO");
    print_line(client, "7,words,more");
    // input_field stops at each comma, and line_input then takes what is left of the line. For
    // "7,words,more" the reads give 7, then words, then more.
    EXPECT_EQ(line_input(server), "HELLO");
    EXPECT_EQ(input_field(server), "7");
    EXPECT_EQ(input_field(server), "words");
    EXPECT_EQ(line_input(server), "more");
    print_line(server, "REPLY");
    EXPECT_EQ(line_input(client), "REPLY");
    EXPECT_EQ(file_eof(client), 0);

    // INPUT$ and LOC: the bytes that wait.
    file_print(server, temp_of("ABCDEF"), 0);
    // Six bytes are waiting and two are read, so LOC reports the 2 + 4 split as 4 bytes left.
    EXPECT_EQ(text_of(input_chars(2, client, 1)), "AB");
    EXPECT_EQ(file_loc(client), 4);
    EXPECT_EQ(text_of(input_chars(4, client, 1)), "CDEF");

    // GET and PUT of binary values.
    const int32_t value = 0x01020304;
    // Record 0 with an explicit size moves the four raw bytes of value. file_get on the other end
    // reads back the same 0x01020304.
    file_put(client, 0, 0, &value, sizeof value);
    int32_t got = 0;
    file_get(server, 0, 0, &got, sizeof got);
    EXPECT_EQ(got, value);
    EXPECT_EQ(take_error(), 0u);

    file_close(client);
    file_close(server);
    file_close(listener);
    EXPECT_EQ(take_error(), 0u);
    // A closed handle is no file number any more.
    file_print(client, temp_of("x"), 0);
    EXPECT_EQ(take_error(), 52u);
}

// The server closes with "half a li" still unended. The client must return it as a final line, and
// only after that read does EOF turn -1 and connected turn 0.
TEST_F(LiveConnections, APeerClosingMidLineLosesNoByte) {
    const int32_t listener = listen();
    const int32_t client = connect();
    ASSERT_LT(client, 0);
    const int32_t server = accept_waiting(listener);
    ASSERT_LT(server, 0);
    print_line(server, "whole line");
    file_print(server, temp_of("half a li"), 0);
    file_close(server);
    EXPECT_EQ(line_input(client), "whole line");
    EXPECT_EQ(file_eof(client), 0);
    EXPECT_EQ(line_input(client), "half a li");
    EXPECT_EQ(file_eof(client), -1);
    EXPECT_EQ(connection_connected(client), 0);
    EXPECT_EQ(take_error(), 0u);
    // Reading past the end is the file statements' error.
    line_input(client);
    EXPECT_EQ(take_error(), 62u);
    file_close_all();
}

// total is 10 << 20, which is 10,485,760 'x' bytes with no line end. line_input must gather all of
// them into one line, which ends only when the peer closes.
TEST_F(LiveConnections, TenMegabytesWithoutLineEndsArriveWhole) {
    const int32_t listener = listen();
    ASSERT_LT(listener, 0);
    // The peer is a plain socket on a thread of its own: it sends while the
    // program thread reads, then closes.
    const size_t total = 10u << 20;
    std::thread peer([port = port_, total] {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            const std::string block(1 << 16, 'x');
            // send may accept fewer bytes than offered, so sent advances by n. std::min trims the
            // last block so exactly total bytes go out.
            for (size_t sent = 0; sent < total;) {
                const ssize_t n = send(s, block.data(), std::min(block.size(), total - sent), 0);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
        }
        close(s);
    });
    const int32_t server = accept_waiting(listener);
    // If no client was accepted, closing the listener lets the peer's connect or send fail, so
    // join below cannot hang.
    if (server == 0) file_close(listener);  // the peer's send fails and it ends
    const std::string line = server != 0 ? line_input(server) : "";
    peer.join();
    // The ASSERT stays after join because leaving the test with a joinable std::thread would call
    // std::terminate.
    ASSERT_LT(server, 0);
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(line.size(), total);
    EXPECT_EQ(line.find_first_not_of('x'), std::string::npos);
    EXPECT_EQ(file_eof(server), -1);
    file_close_all();
}

TEST_F(LiveConnections, LongInputAndPrintKeepEveryByteInOrder) {
    const int32_t listener = listen();
    const int32_t client = connect();
    ASSERT_LT(client, 0);
    const int32_t server = accept_waiting(listener);
    ASSERT_LT(server, 0);
    std::string sent;
    // i * 7 % 251 cycles through 0 to 250 in a scrambled order; for example, i = 36 gives 1.
    // Because the bytes include 10 and 13, the data is read with input_chars rather than
    // line_input.
    for (int i = 0; i < 100000; ++i) sent += static_cast<char>(i * 7 % 251);
    // A short item gathered, a long one written as it stands, a line end.
    file_print(client, temp_of("<<"), 0);
    file_print(client, temp_of(sent), file_print_new_line);
    // The client closes before any read, so everything the server gets comes from data already
    // sent, followed by end of file.
    file_close(client);
    const std::string expected = "<<" + sent + "\r\n";
    // A short read fills the read-ahead; the long ones take it first, then
    // read the rest straight from the connection.
    std::string got = text_of(input_chars(1, server, 1));
    for (int i = 0; i < 1000 && got.size() < expected.size(); ++i) {
        const std::string part = text_of(input_chars(30000, server, 1));
        if (part.empty()) break;
        got += part;
    }
    EXPECT_EQ(take_error(), 0u);
    EXPECT_EQ(got.size(), expected.size());
    // EXPECT_TRUE compares the two 100,004-byte strings without printing them if they differ.
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(file_eof(server), -1);
    file_close_all();
}

// A lookup server on loopback that answers one request with `reply` and
// closes; it keeps the request it read.
class LookupServer {
  public:
    // It listens on a port of the system's choice, never one of a connection
    // just closed.
    explicit LookupServer(std::string reply) {
        // listening_ is true only when bind, listen and getsockname all succeed. Otherwise the
        // thread returns at once, and the test's ASSERT reports the failure.
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        listening_ = bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                     ::listen(listener_, 1) == 0 &&
                     getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) == 0;
        port_ = ntohs(a.sin_port);
        // The thread waits up to 20 seconds for one client. It reads until a blank line ends the
        // request or 100 receives have passed, then sends the reply unless it is empty.
        // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of SIGPIPE.
        thread_ = std::thread([this, reply = std::move(reply)] {
            pollfd p{listener_, POLLIN, 0};
            if (!listening_ || poll(&p, 1, 20000) != 1) return;
            const int s = accept(listener_, nullptr, nullptr);
            char piece[512];
            for (int i = 0; i < 100 && request_.find("\r\n\r\n") == std::string::npos; ++i) {
                const ssize_t n = recv(s, piece, sizeof piece, 0);
                if (n <= 0) break;
                request_.append(piece, static_cast<size_t>(n));
            }
            if (!reply.empty()) send(s, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(s);
        });
    }
    // join comes before close, because the thread may still be polling or accepting on listener_.
    ~LookupServer() {
        thread_.join();
        close(listener_);
    }
    bool listening() const { return listening_; }
    int32_t port() const { return port_; }
    const std::string& request() const { return request_; }

  private:
    int listener_ = -1;
    bool listening_ = false;
    int32_t port_ = 0;
    std::string request_;
    std::thread thread_;
};

TEST_F(LiveConnections, ExternalAddressAsTheLookupServerAnswers) {
    struct lookup_case {
        const char* what;
        const char* reply;
        const char* address;
    };
    const lookup_case cases[] = {
        {"no address before the close", "HTTP/1.1 404 Not Found\r\n\r\nnone", ""},
        {"a close without a reply", "", ""},
        {"an address in the reply", "HTTP/1.1 200 OK\r\n\r\n203.0.113.7\n", "203.0.113.7"},
    };
    for (const lookup_case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string setting, address, request;
        {
            LookupServer server(c.reply);
            ASSERT_TRUE(server.listening());
            setting = "127.0.0.1:" + port_text(server.port());
            set_environment_value("BASIC_RUNTIME_ADDRESS_HOST", setting);
            address = text_of(external_address_lookup());
            request = server.request();
        }
        EXPECT_EQ(address, c.address);
        // rfind with position 0 matches only at the start, so the request must begin with the GET
        // line and a Host header equal to the configured setting.
        EXPECT_EQ(request.rfind("GET /ip.php HTTP/1.1\r\nHost: " + setting + "\r\n", 0), 0u)
            << request;
    }
    // Clearing the setting leaves later tests with no lookup host.
    set_environment_value("BASIC_RUNTIME_ADDRESS_HOST", "");
    EXPECT_EQ(take_error(), 0u);
}

TEST_F(Connections, WithoutALookupHostTheExternalAddressIsEmpty) {
    set_environment_value("BASIC_RUNTIME_ADDRESS_HOST", "");
    EXPECT_EQ(text_of(external_address_lookup()), "");
    EXPECT_EQ(take_error(), 0u);
}

// The IPv4-style descriptor must also accept a client over IPv6 loopback. When that connect fails,
// the listener is closed before skipping.
TEST_F(LiveConnections, AListenerTakesIpv6ClientsToo) {
    const int32_t listener = listen();
    ASSERT_LT(listener, 0);
    const int peer = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    a.sin6_port = htons(static_cast<uint16_t>(port_));
    if (peer < 0 || ::connect(peer, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (peer >= 0) close(peer);
        file_close(listener);
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    const int32_t accepted = accept_waiting(listener);
    ASSERT_LT(accepted, 0);
    // The address text is the descriptor prefix followed by "::1", which gives the run of three
    // colons.
    EXPECT_EQ(text_of(connection_address(accepted)), "TCP/IP:" + port_text(port_) + ":::1");
    ASSERT_EQ(send(peer, "ipv6\r\n", 6, 0), 6);
    EXPECT_EQ(line_input(accepted), "ipv6");
    close(peer);
    file_close_all();
}
