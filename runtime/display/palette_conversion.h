// palette_conversion.h — indexed pixels to 32-bit colours through a palette,
// the frame producer's inner loop. Pages of up to 16 colours take a vector
// path where the processor has one (chosen once, at the first call); the
// plain loop serves 256-colour pages and stays the reference.
#pragma once

#include <cstddef>
#include <cstdint>

namespace basic_runtime {

// out[i] = palette[in[i]] and copy[i] = in[i] for i < n, reading each input
// byte once. The palette has 256 entries; with `small_palette` the page's
// bytes are expected below 16, and any block holding a larger one is still
// converted through all 256 entries.
void convert_indexed(const uint8_t* in, uint8_t* copy, uint32_t* out, size_t n,
                     const uint32_t* palette, bool small_palette);

// The plain loop, for tests and benchmarks to compare with.
void convert_indexed_plain(const uint8_t* in, uint8_t* copy, uint32_t* out, size_t n,
                           const uint32_t* palette);

}  // namespace basic_runtime
