// external_address.cpp — the machine's address as a web server sees it.
#include <string>

#include "runtime/api/network.h"
#include "runtime/api/timing.h"
#include "runtime/core/strings/string_internal.h"
#include "runtime/core/strings/string_store.h"
#include "runtime/frame/error_codes.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/net/connection_records.h"
#include "runtime/net/dotted_address.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/files.h"
#include "runtime/platform/process.h"
#include "runtime/platform/sockets.h"

namespace basic_runtime {

std::string dotted_address_in(std::string_view text) {
    size_t start = 0;
    int dots = 0;
    bool open = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (!open) {
                open = true;
                start = i;
                dots = 0;
            }
        } else if (c == '.' && open) {
            ++dots;
        } else {
            if (open && dots == 3) return std::string(text.substr(start, i - start));
            open = false;
            dots = 0;
        }
    }
    return "";
}

namespace {

// The limit is for the whole lookup, measured from the first read wait.
constexpr int64_t lookup_time_limit_ms = 5000;
constexpr int lookup_poll_ms = 100;

// The lookup server: the setting's host, on port 80 unless the setting ends
// in ":port".
std::string lookup_descriptor(const std::string& setting) {
    // "h:8080" becomes "TCP/IP:8080:h". An empty or non-digit suffix keeps port 80, with the whole
    // setting as the host.
    const size_t colon = setting.rfind(':');
    if (colon != std::string::npos && colon + 1 < setting.size() &&
        setting.find_first_not_of("0123456789", colon + 1) == std::string::npos)
        return "TCP/IP:" + setting.substr(colon + 1) + ":" + setting.substr(0, colon);
    return "TCP/IP:80:" + setting;
}

std::string looked_up_address(const std::string& host) {
    const int32_t handle = open_client(temporary_text(lookup_descriptor(host)));
    // open_client frees the temporary; 0 means the connect failed or an error is pending.
    if (handle == 0) return "";
    // A handle from open_client is a stream, so the stream lookup cannot give null here.
    const int descriptor = connection_stream_of(handle)->connection->transport->descriptor;
    const std::string request = "GET /ip.php HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
    file_failure failure = file_failure::none;
    write_stream(descriptor, request.data(), static_cast<int64_t>(request.size()), failure);
    std::string received, address;
    const int64_t started = clock_ms();
    // Until an address is there, the server has closed, the time is up or
    // the program stops.
    bool server_open = true;
    while (address.empty() && server_open && clock_ms() - started <= lookup_time_limit_ms &&
           !lifecycle.stopping.load(std::memory_order_acquire)) {
        // Sleeping before each read gives the server time to answer.
        sleep_ms(lookup_poll_ms);
        char piece[4096];
        const int64_t n = read_stream(descriptor, piece, sizeof piece, false, failure);
        if (n > 0)
            received.append(piece, static_cast<size_t>(n));
        else
            server_open = socket_open_at_peer(descriptor);
        // The whole buffer is scanned again each time, as an address may be split across pieces.
        address = dotted_address_in(received);
    }
    // The complement turns the handle back into its list index.
    close_special_handle(~handle);
    return address;
}

}  // namespace

rt_string* external_address_lookup() {
    if (error_pending()) return strings_internal::empty_temporary();
    std::string host;
    // With no setting or an empty one, "" is returned without any network use.
    if (!environment_value("BASIC_RUNTIME_ADDRESS_HOST", host) || host.empty())
        return strings_internal::empty_temporary();
    return temporary_text(looked_up_address(host));
}

}  // namespace basic_runtime
