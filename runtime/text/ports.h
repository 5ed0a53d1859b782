// ports.h — the emulated input ports behind INP and WAIT: the keyboard data
// port (0x60), the VGA palette data port (0x3C9) and the VGA status port
// (0x3DA). Every other port reads 0.
#pragma once

#include <cstdint>

namespace basic_runtime {

// The emulated ports' state (program thread only).
struct ports_state {
    // Palette entry and colour component (0 red, 1 green, 2 blue) the next read
    // of port 0x3C9 answers. Writing port 0x3C7 sets the index and phase 0.
    int32_t palette_read_index = 0;
    int32_t palette_read_phase = 0;
    // Set by read_port when the last port read is not emulated.
    int32_t port_unsupported = 0;
};
extern ports_state ports;

// A colour component (0-255) on the VGA DAC's 6-bit scale.
int32_t dac_component(uint32_t component);

}  // namespace basic_runtime
