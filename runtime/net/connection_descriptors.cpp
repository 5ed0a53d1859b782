// connection_descriptors.cpp — descriptor parsing for clients and listeners.
#include "runtime/net/connection_descriptors.h"

#include <cmath>
#include <vector>

#include "runtime/api/numbers.h"
#include "runtime/core/strings/string_store.h"

namespace basic_runtime {

bool parse_connection_descriptor(std::string_view text, bool client, connection_descriptor& out) {
    std::vector<std::string_view> fields;
    for (size_t start = 0;;) {
        const size_t colon = text.find(':', start);
        fields.push_back(
            text.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (fields.size() != (client ? 3u : 2u)) return false;
    std::string kind(fields[0]);
    for (char& c : kind)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (kind != "TCP/IP") return false;
    const long double port = text_to_number(temporary_text(fields[1]));
    // Out of the 32-bit range is no port any transport takes: it stays
    // invalid (-1) rather than wrapping onto a real one.
    out.port =
        std::isfinite(port) && port >= 0 && port <= 2147483647.0L ? static_cast<int32_t>(port) : -1;
    out.host = client ? std::string(fields[2]) : std::string();
    return true;
}

}  // namespace basic_runtime
