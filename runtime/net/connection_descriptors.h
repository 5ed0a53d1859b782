// connection_descriptors.h — reading "TCP/IP:" port [":" host] descriptors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace basic_runtime {

struct connection_descriptor {
    int32_t port = 0;
    std::string host;  // clients only
};

// Fields split at every ":" (empty ones kept): the kind word "TCP/IP" in
// any case, the port as VAL reads it, and for a client exactly one more
// field, the host. False for anything else.
bool parse_connection_descriptor(std::string_view text, bool client, connection_descriptor& out);

}  // namespace basic_runtime
