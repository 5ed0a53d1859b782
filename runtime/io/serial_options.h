// serial_options.h — the COMn: device names and their option strings.
#pragma once

#include <cstdint>
#include <string_view>

namespace basic_runtime {

// Options of a serial port as OPEN "COMn:options" gives them.
struct serial_options {
    int32_t port = 0;     // 1-255
    int32_t speed = 300;  // bits per second
    uint8_t parity = 1;   // 0 N, 1 E, 2 O, 3 S, 4 M, 5 PE
    uint8_t data_bits = 7;
    uint8_t stop_bits = 10;         // x 10: 10, 15 or 20
    bool ascii = false;             // ASC given (else binary)
    bool line_feed = false;         // LF given (only with ASC)
    bool rts_off = false;           // RS given: RTS is not used
    int32_t carrier_detect = 0;     // CD, ms
    int32_t clear_to_send = 1000;   // CS, ms: the write timeout
    int32_t data_set_ready = 1000;  // DS, ms: the read timeout
    int32_t open_time = 10000;      // OP, ms
};

enum class serial_name { not_serial, bad_options, serial };

// Whether the name is a serial port's, and its options when it is one.
serial_name parse_serial_name(std::string_view name, serial_options& options);

}  // namespace basic_runtime
