// ports.cpp — INP and WAIT on the emulated ports. The keyboard port reads the
// scan codes the window thread stores, the status port the retrace flags the
// housekeeping loop keeps, the palette port the destination's palette.
#include "runtime/text/ports.h"
#include "runtime/api/errors.h"
#include "runtime/api/input.h"

#include <cmath>

#include "runtime/frame/error_codes.h"
#include "runtime/frame/housekeeping_flags.h"
#include "runtime/frame/lifecycle.h"
#include "runtime/image/image_ops.h"
#include "runtime/input/keyboard.h"
#include "runtime/platform/process.h"

namespace basic_runtime {

// Shared with the port writes: read_palette_port advances palette_read_index and
// palette_read_phase on each read, and read_port sets port_unsupported.
ports_state ports;

namespace {

constexpr int32_t keyboard_data_port = 0x60;
constexpr int32_t palette_data_port = 0x3C9;
constexpr int32_t vga_status_port = 0x3DA;
constexpr int32_t retrace_bit = 8;

// Ports from -65536 to 65535 are accepted and folded with port & 0xFFFF, so -64550 reads the
// status port 0x3DA (986).
bool port_in_range(int32_t port) { return port >= -65536 && port <= 65535; }
bool mask_in_range(int32_t mask) { return mask >= -32768 && mask <= 65535; }

// A null palette answers 0 without moving the read position. Otherwise the phase picks red (shift
// 16), green (8) or blue (0). After blue the phase returns to 0 and the index steps on, wrapping
// from 255 to 0.
int32_t read_palette_port() {
    const uint32_t* palette = image_table.destination_image->palette;
    if (palette == nullptr) return 0;
    const uint32_t entry = palette[ports.palette_read_index & 255];
    const int shift = 16 - 8 * ports.palette_read_phase;  // red, green, blue
    const int32_t value = dac_component((entry >> shift) & 0xFF);
    if (++ports.palette_read_phase > 2) {
        ports.palette_read_phase = 0;
        ports.palette_read_index = (ports.palette_read_index + 1) & 255;
    }
    return value;
}

int32_t read_status_port() {
    // The exchange clears the latch, so a retrace seen since the previous read is reported once
    // even when in_retrace is already 0 again.
    const bool latched =
        housekeeping_flags.retrace_latched.exchange(0, std::memory_order_relaxed) != 0;
    return latched || housekeeping_flags.in_retrace.load(std::memory_order_relaxed) != 0
               ? retrace_bit
               : 0;
}

}  // namespace

int32_t dac_component(uint32_t component) {
    // For example, 255 gives 63.99998 - 0.5, which rounds to 63, and 0 gives 0.
    return static_cast<int32_t>(
        std::nearbyint(static_cast<double>(component) / 3.984376 - 0.49999991059303284));
}

int32_t read_port(int32_t port) {
    if (error_pending()) return 0;
    // Reset on every call so that wait_port sees only the latest read's verdict.
    ports.port_unsupported = 0;
    if (!port_in_range(port)) {
        raise_error(error_code::overflow);
        return 0;
    }
    switch (port & 0xFFFF) {
        case keyboard_data_port: return keyboard_port_read();
        case palette_data_port: return read_palette_port();
        case vga_status_port: return read_status_port();
        default: ports.port_unsupported = 1; return 0;
    }
}

void wait_port(int32_t port, int32_t and_mask, int32_t xor_mask, int32_t xor_given) {
    if (error_pending()) return;
    if (!port_in_range(port) || !mask_in_range(and_mask) ||
        (xor_given && !mask_in_range(xor_mask))) {
        raise_error(error_code::overflow);
        return;
    }
    for (;;) {
        // The value is XORed and then ANDed with the masks' low bytes. For example, WAIT &H3DA, 8
        // returns once bit 8 is set, and adding an XOR mask of 8 waits for it to clear. An
        // unsupported port returns at once, because it would read 0 forever.
        int32_t v = read_port(port & 0xFFFF);
        if (xor_given) v ^= xor_mask & 255;
        v &= and_mask & 255;
        if (v != 0 || ports.port_unsupported || lifecycle.stopping.load(std::memory_order_relaxed))
            return;
        sleep_ms(1);
    }
}

}  // namespace basic_runtime
