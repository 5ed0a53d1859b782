// serial_port.h — serial ports: opening a port's device exclusively and
// setting its line, and transfers that wait at most a given time.
#pragma once

#include <cstdint>
#include <string>

#include "runtime/platform/files.h"

namespace basic_runtime {

struct serial_settings {
    int32_t port;       // 1-255
    int32_t speed;      // bits per second
    int32_t parity;     // 0 none, 1 even, 2 odd, 3 space, 4 mark
    int32_t data_bits;  // 5-8
    int32_t stop_bits;  // x 10: 10, 15 or 20
    bool rts_off;       // RS given: RTS stays low
    bool binary;        // no end-of-file character (the line is raw either way)
};

// The device file of a port: BASIC_RUNTIME_COM<n> when that is set (a USB
// adapter, a pseudo-terminal in tests) and not empty, else /dev/ttyS<n-1>.
std::string serial_device_path(int32_t port);

// Opens the port's device for the access asked, exclusively, and sets its
// line; a descriptor, or -1 (the device is missing, busy or refuses the
// settings).
int open_serial_port(const serial_settings& settings, bool read, bool write);
// Gives the port up for other opens again and closes the descriptor.
void close_serial_port(int descriptor);

// Reads up to count bytes, answering as soon as some have come: the first
// byte is waited for at most timeout_ms (0: what is there already), and then
// what has arrived is taken. Answers the bytes read or -1 with the failure.
// Waits end early when the program is stopping (set_wait_cancel).
int64_t read_serial_some(int descriptor, void* buffer, int64_t count, int32_t timeout_ms,
                         file_failure& failure);
// Writes the bytes, waiting at most timeout_ms in all for the line to take
// them (0: as long as it takes); answers the bytes written (fewer on a
// timeout) or -1.
int64_t write_serial(int descriptor, const void* buffer, int64_t count, int32_t timeout_ms,
                     file_failure& failure);
// Bytes waiting in the input queue, or -1 when that cannot be asked.
int64_t serial_input_waiting(int descriptor);

}  // namespace basic_runtime
